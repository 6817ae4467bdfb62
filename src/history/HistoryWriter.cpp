// SPDX-License-Identifier: GPL-3.0-or-later
// The history's writing thread: a queue of finished games, stored one by one.
#include "history/HistoryWriter.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <exception>
#include <sys/resource.h>
#include <unistd.h>

namespace vantorel {
namespace {
HistoryStore::Options writeOptions()
{
    HistoryStore::Options options;
    options.busyTimeoutMs = HistoryWriter::kWriteBusyTimeoutMs;
    return options;
}
}  // namespace

HistoryWriter::HistoryWriter(const QString& path, QObject* parent) : HistoryWriter(path, writeOptions(), parent) {}

HistoryWriter::HistoryWriter(const QString& path, HistoryStore::Options options, QObject* parent)
    : QObject(parent), path_(path), store_(path, options), worker_([this] { work(); })
{
}

void HistoryWriter::setStoreOptions(HistoryStore::Options options)
{
    std::lock_guard lock(mutex_);
    store_ = HistoryStore(path_, options);
}

HistoryWriter::~HistoryWriter()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void HistoryWriter::submit(GameRecord record) noexcept
{
    try {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(record));
        }
        wake_.notify_one();
    } catch (const std::exception&) {
        // Out of memory for one more record: that game goes unrecorded, the game plays on.
        finished(0, {false, QStringLiteral("%1 に成績を書き込めません: ﾒﾓﾘが足りません").arg(path())});
    }
}

void HistoryWriter::work()
{
    // Below the game's priority: on a machine with few processors, the checks and the
    // transaction of a long history (tens of milliseconds of work) give way to the game's frames.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, and everything handed over is stored
        GameRecord record = std::move(queue_.front());
        queue_.pop_front();
        storing_ = true;
        const HistoryStore store = store_;
        lock.unlock();

        const HistoryStatus status = store.append(record);
        const qint64 id = status.ok ? record.id : 0;
        // Reported on the writer's own thread; dropped if the writer is gone by then.
        QMetaObject::invokeMethod(
            this, [this, id, status] { finished(id, status); }, Qt::QueuedConnection);

        lock.lock();
        storing_ = false;
        if (queue_.empty()) {
            // Let go of the lock before waking a waiter: a hand-over never waits on this thread.
            lock.unlock();
            idle_.notify_all();
            lock.lock();
        }
    }
}

void HistoryWriter::finished(qint64 id, const HistoryStatus& status)
{
    // A plain success after a notice (a damaged file set aside) keeps the notice for the results
    // window; a failure, or a success after one, replaces what was there.
    if (!(status.ok && status.message.isEmpty() && lastStatus_.ok)) lastStatus_ = status;
    emit written(id, status);
}

void HistoryWriter::waitUntilWritten()
{
    {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return queue_.empty() && !storing_; });
    }
    // The reports of those stores are queued for this thread: deliver them now.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

}  // namespace vantorel
