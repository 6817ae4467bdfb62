// The standard window timer: Enabled, Interval and OnTimer over a QTimer.
#pragma once

#include <QObject>
#include <functional>

class QTimer;

namespace vantorel {

class TTimer : public QObject {
    Q_OBJECT
public:
    explicit TTimer(QObject* owner = nullptr);

    std::function<void()> OnTimer;

    bool Enabled() const { return enabled_; }
    // Enabling starts the interval afresh: the first tick comes one interval later.
    void setEnabled(bool enabled);
    int Interval() const { return interval_; }
    void setInterval(int milliseconds);

    // One tick as the timer would fire it: runs OnTimer (through the error report) if enabled.
    void trigger();

private:
    void rearm();
    QTimer* timer_;
    bool enabled_ = false;
    int interval_ = 1000;
};

} // namespace vantorel
