// SPDX-License-Identifier: GPL-3.0-or-later
// The interval timer over a QTimer; it stays silent while the timers are stepped by hand.
#include "platform/IntervalTimer.h"

#include "platform/Application.h"

#include <QTimer>

namespace vantorel {

IntervalTimer::IntervalTimer(QObject* owner) : QObject(owner), timer_(new QTimer(this))
{
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, [this] { trigger(); });
}

void IntervalTimer::setEnabled(bool enabled)
{
    enabled_ = enabled;
    rearm();
}

void IntervalTimer::setInterval(int milliseconds)
{
    interval_ = milliseconds;
    rearm();
}

void IntervalTimer::trigger()
{
    if (enabled_ && onTick) application().guard(onTick);
}

void IntervalTimer::rearm()
{
    timer_->stop();
    if (enabled_ && interval_ > 0 && !application().steppedByHand) timer_->start(interval_);
}

}  // namespace vantorel
