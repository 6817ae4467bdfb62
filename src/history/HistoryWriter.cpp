// SPDX-License-Identifier: GPL-3.0-or-later
// The history's writing thread: a queue of finished games, stored one by one.
#include "history/HistoryWriter.h"

#include "platform/Application.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <chrono>
#include <exception>
#include <pthread.h>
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
    : QObject(parent), path_(path), shared_(std::make_shared<Shared>(HistoryStore(path), this))
{
    shared_->store = HistoryStore(path, withStop(std::move(options)));
    worker_ = std::thread(work, shared_);
}

HistoryStore::Options HistoryWriter::withStop(HistoryStore::Options options) const
{
    options.stop = shared_->stop;
    return options;
}

void HistoryWriter::setStoreOptions(HistoryStore::Options options)
{
    std::lock_guard lock(shared_->mutex);
    shared_->store = HistoryStore(path_, withStop(std::move(options)));
}

HistoryWriter::~HistoryWriter()
{
    const bool bySignal = application().endingBySignal;
    {
        std::unique_lock lock(shared_->mutex);
        shared_->stopping = true;
        if (bySignal) shared_->stop->store(true);
        shared_->wake.notify_all();
        if (bySignal && !shared_->idle.wait_for(lock, std::chrono::milliseconds(kEndingBySignalWaitMs),
                                                [this] { return shared_->queue.empty() && !shared_->storing; })) {
            // A store that does not come back: the thread is left behind with what it shares,
            // and reports to nobody.
            shared_->owner = nullptr;
            lock.unlock();
            worker_.detach();
            return;
        }
        shared_->owner = nullptr;
    }
    worker_.join();
}

void HistoryWriter::submit(GameRecord record) noexcept
{
    try {
        {
            std::lock_guard lock(shared_->mutex);
            shared_->queue.push_back(std::move(record));
        }
        shared_->wake.notify_one();
    } catch (const std::exception&) {
        // Out of memory for one more record: that game goes unrecorded, the game plays on.
        finished(0, {false,
                     QCoreApplication::translate("History", "%1 に成績を書き込めません: ﾒﾓﾘが足りません").arg(path())});
    }
}

void HistoryWriter::work(std::shared_ptr<Shared> shared)
{
    // Below the game's priority: on a machine with few processors, the checks and the
    // transaction of a long history give way to the game's frames.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
    // Named, to be told apart from the libraries' unnamed threads (in a debugger, and by the sound
    // start, which raises those OpenAL starts).
    ::pthread_setname_np(::pthread_self(), "history-write");
    std::unique_lock lock(shared->mutex);
    for (;;) {
        shared->wake.wait(lock, [&] { return shared->stopping || !shared->queue.empty(); });
        if (shared->queue.empty()) return;  // stopping, and everything handed over is stored
        GameRecord record = std::move(shared->queue.front());
        shared->queue.pop_front();
        shared->storing = true;
        const HistoryStore store = shared->store;
        lock.unlock();

        const HistoryStatus status = store.append(record);
        const qint64 id = status.ok ? record.id : 0;

        lock.lock();
        // Reported on the writer's own thread; dropped if the writer is gone by then (posted
        // under the lock, so the writer cannot go meanwhile).
        if (HistoryWriter* owner = shared->owner)
            QMetaObject::invokeMethod(
                owner, [owner, id, status] { owner->finished(id, status); }, Qt::QueuedConnection);
        shared->storing = false;
        if (shared->queue.empty()) {
            // Let go of the lock before waking a waiter: a hand-over never waits on this thread.
            lock.unlock();
            shared->idle.notify_all();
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
        std::unique_lock lock(shared_->mutex);
        shared_->idle.wait(lock, [this] { return shared_->queue.empty() && !shared_->storing; });
    }
    // The reports of those stores are queued for this thread: deliver them now.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

}  // namespace vantorel
