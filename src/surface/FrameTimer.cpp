// SPDX-License-Identifier: GPL-3.0-or-later
// The frame timer: a single-shot precise timer re-armed to absolute 60 fps deadlines.
#include "surface/FrameTimer.h"

#include "platform/Application.h"
#include "surface/DrawingSurface.h"
#include "surface/FrameStats.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <algorithm>

namespace vantorel {

namespace {

int64_t toNs(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel: return true;
    default: return false;
    }
}

}  // namespace

FrameTimer::FrameTimer(QObject* owner) : QObject(owner), timer_(new QTimer(this))
{
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, [this] { onWake(); });
    // Input may change the picture soon: it ends a batched wait.
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

void FrameTimer::setEnabled(bool enabled)
{
    if (enabled == enabled_) return;
    enabled_ = enabled;
    ++generation_;
    timer_->stop();
    batchArmed_ = false;
    batchCut_ = false;
    quietFrames_ = 0;
    if (enabled_) restartSchedule();
}

void FrameTimer::restartSchedule()
{
    // Starting resets the time base: the first frame comes one period from now.
    pacer_.reset(toNs(std::chrono::steady_clock::now()));
    if (FrameStats* stats = FrameStats::instance()) stats->timerRestarted();
    scheduleNext();
}

void FrameTimer::scheduleNext()
{
    batchArmed_ = false;
    if (!enabled_ || application().steppedByHand) return;
    const bool idle = idleBatching && quietFrames_ >= FramePacer::kQuietFramesBeforeBatch;
    const int ahead = idle ? FramePacer::kIdleBatch - 1 : 0;
    batchArmed_ = ahead > 0;
    timer_->start(pacer_.armMilliseconds(toNs(std::chrono::steady_clock::now()), ahead));
}

void FrameTimer::onWake()
{
    const int batch = batchArmed_ || batchCut_ ? FramePacer::kIdleBatch : 1;
    batchArmed_ = false;
    batchCut_ = false;
    if (!enabled_ || application().steppedByHand) return;
    const uint64_t generation = generation_;
    const uint64_t presentsBefore = DrawingSurface::presentSerial();
    const int due = pacer_.wake(toNs(std::chrono::steady_clock::now()), batch);
    int ran = 0;
    for (; ran < due && enabled_ && generation == generation_; ++ran) trigger();
    if (FrameStats* stats = FrameStats::instance()) {
        stats->wokeUp();
        stats->writeIfDue(toNs(std::chrono::steady_clock::now()));
    }
    // A handler that stopped or restarted the timer has already dealt with the schedule.
    if (!enabled_ || generation != generation_) return;
    quietFrames_ = DrawingSurface::presentSerial() == presentsBefore ? quietFrames_ + ran : 0;
    scheduleNext();
}

void FrameTimer::runNextFrameNow()
{
    if (!enabled_ || application().steppedByHand) return;
    if (!pacer_.takeNextNow(toNs(std::chrono::steady_clock::now()))) return;
    const uint64_t generation = generation_;
    timer_->stop();
    trigger();
    // A handler that stopped or restarted the timer has already dealt with the schedule.
    if (!enabled_ || generation != generation_) return;
    quietFrames_ = 0;
    scheduleNext();
}

bool FrameTimer::eventFilter(QObject* watched, QEvent* event)
{
    if (batchArmed_ && isInput(event->type())) {
        // Back to one frame per wake-up; frames already due run at once.
        quietFrames_ = 0;
        batchCut_ = true;
        scheduleNext();
    }
    return QObject::eventFilter(watched, event);
}

void FrameTimer::trigger()
{
    if (!enabled_) return;
    const auto now = std::chrono::steady_clock::now();
    if (FrameStats* stats = FrameStats::instance()) {
        stats->frameFired(toNs(now));
        if (application().steppedByHand) stats->writeIfDue(toNs(now));
    }
    if (onFrame) application().guard([&] { onFrame(); });
}

}  // namespace vantorel
