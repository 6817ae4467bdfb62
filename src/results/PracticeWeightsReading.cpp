// SPDX-License-Identifier: GPL-3.0-or-later
// The practice game's read of the history, on a thread of its own.
#include "results/PracticeWeightsReading.h"

#include "history/HistoryReader.h"
#include "platform/GameClock.h"
#include "results/ResultsFigures.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

namespace vantorel {

PracticeWeightsReading::PracticeWeightsReading(QString path, QObject* receiver, Deliver deliver)
    : path_(std::move(path)), receiver_(receiver), deliver_(std::move(deliver)), worker_([this] { work(); })
{
}

PracticeWeightsReading::~PracticeWeightsReading()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        cancel_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void PracticeWeightsReading::ask(int arming)
{
    {
        std::lock_guard lock(mutex_);
        pending_ = arming;
    }
    wake_.notify_one();
}

void PracticeWeightsReading::waitUntilRead()
{
    {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return !pending_ && !reading_; });
    }
    QCoreApplication::sendPostedEvents(receiver_, QEvent::MetaCall);
}

void PracticeWeightsReading::work()
{
    // Below the game's priority, as the results window's reads: the game's frames come first.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
    ::pthread_setname_np(::pthread_self(), "practice-read");
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || pending_; });
        if (stopping_) return;
        const int arming = *pending_;
        pending_.reset();
        reading_ = true;
        lock.unlock();

        HistoryReader::Request request;
        request.typingLettersOnly = true;
        request.now = wallClockNow();
        const LetterWeights weights = practiceWeightsOf(HistoryReader(path_).read(request, &cancel_));
        QMetaObject::invokeMethod(
            receiver_, [deliver = deliver_, arming, weights] { deliver(arming, weights); }, Qt::QueuedConnection);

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
