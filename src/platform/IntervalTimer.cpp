// The standard window timer; it stays silent while the application is stepped by hand.
#include "platform/IntervalTimer.h"

#include "platform/Application.h"

#include <QTimer>

namespace vantorel {

TTimer::TTimer(QObject* owner) : QObject(owner), timer_(new QTimer(this))
{
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, [this] { trigger(); });
}

void TTimer::setEnabled(bool enabled)
{
    enabled_ = enabled;
    rearm();
}

void TTimer::setInterval(int milliseconds)
{
    interval_ = milliseconds;
    rearm();
}

void TTimer::trigger()
{
    if (enabled_ && OnTimer)
        Application.guard(OnTimer);
}

void TTimer::rearm()
{
    timer_->stop();
    if (enabled_ && interval_ > 0 && !Application.steppedByHand)
        timer_->start(interval_);
}

} // namespace vantorel
