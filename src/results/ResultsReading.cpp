// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/ResultsReading.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace vantorel {

ResultsReading::ResultsReading(QString path, QObject* receiver, Deliver deliver)
    : path_(std::move(path)), receiver_(receiver), deliver_(std::move(deliver)), worker_([this] { work(); })
{
}

ResultsReading::~ResultsReading()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        cancel_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void ResultsReading::ask(const HistoryReader::Request& request)
{
    {
        std::lock_guard lock(mutex_);
        pending_ = request;
    }
    wake_.notify_one();
}

void ResultsReading::waitUntilRead()
{
    {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return !pending_ && !reading_; });
    }
    QCoreApplication::sendPostedEvents(receiver_, QEvent::MetaCall);
}

void ResultsReading::work()
{
    // Below the game's priority, as the writer's thread: the game's frames come first.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
    // Named, to be told apart from the libraries' unnamed threads (in a debugger, and by the
    // sound start, which raises those OpenAL starts).
    ::pthread_setname_np(::pthread_self(), "results-read");
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || pending_; });
        if (stopping_) return;
        const HistoryReader::Request request = *pending_;
        pending_.reset();
        reading_ = true;
        lock.unlock();

        const HistorySummary summary = HistoryReader(path_).read(request, &cancel_);
        QMetaObject::invokeMethod(
            receiver_, [deliver = deliver_, summary] { deliver(summary); }, Qt::QueuedConnection);

        lock.lock();
        reading_ = false;
        if (!pending_) {
            lock.unlock();
            idle_.notify_all();
            lock.lock();
        }
    }
}

}  // namespace vantorel
