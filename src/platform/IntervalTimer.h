// SPDX-License-Identifier: GPL-3.0-or-later
// A timer that ticks once every interval while enabled; it stays silent while the timers are stepped by hand.
#pragma once

#include <QObject>
#include <functional>

class QTimer;

namespace vantorel {

class IntervalTimer : public QObject {
    Q_OBJECT
public:
    explicit IntervalTimer(QObject* owner = nullptr);

    std::function<void()> onTick;

    bool isEnabled() const { return enabled_; }
    // Enabling starts the interval afresh: the first tick comes one interval later.
    void setEnabled(bool enabled);
    int interval() const { return interval_; }
    void setInterval(int milliseconds);

    // One tick as the timer would fire it: runs onTick (through the error report) if enabled.
    void trigger();

private:
    void rearm();
    QTimer* timer_;
    bool enabled_ = false;
    int interval_ = 1000;
};

}  // namespace vantorel
