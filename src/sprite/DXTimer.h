// The frame timer: fires OnTimer at 60 frames per second from a drift-free deadline schedule.
#pragma once

#include <QObject>
#include <chrono>
#include <cstdint>
#include <functional>

class QTimer;

namespace vantorel {

class TDXTimer : public QObject {
    Q_OBJECT
public:
    explicit TDXTimer(QObject* owner = nullptr);

    // OnTimer(lagCount): lagCount is the milliseconds since the previous frame, at least 1.
    std::function<void(int lagCount)> OnTimer;

    bool Enabled() const { return enabled_; }
    // Enabling resets the time base; disabling stops frames at once.
    void setEnabled(bool enabled);
    int Interval() const { return interval_; }
    void setInterval(int milliseconds) { interval_ = milliseconds; }
    bool ActiveOnly = false;

    // One frame as the timer would fire it (through the error report), if enabled.
    void trigger();

private:
    void scheduleNext();
    void onWake();
    QTimer* timer_;
    bool enabled_ = false;
    int interval_ = 0;
    std::chrono::steady_clock::time_point base_;
    std::chrono::steady_clock::time_point lastFrame_;
    int64_t frameIndex_ = 0;
};

} // namespace vantorel
