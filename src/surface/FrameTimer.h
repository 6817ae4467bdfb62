// SPDX-License-Identifier: GPL-3.0-or-later
// The frame timer: fires onFrame at 60 frames per second from a drift-free deadline schedule.
#pragma once

#include "surface/FramePacer.h"

#include <QObject>
#include <chrono>
#include <cstdint>
#include <functional>

class QTimer;

namespace vantorel {

class FrameTimer : public QObject {
    Q_OBJECT
public:
    explicit FrameTimer(QObject* owner = nullptr);

    // Runs one frame; motion is counted in frames, so it needs no time since the last one.
    std::function<void()> onFrame;

    bool isEnabled() const { return enabled_; }
    // Enabling resets the time base; disabling stops frames at once.
    void setEnabled(bool enabled);
    int interval() const { return interval_; }
    void setInterval(int milliseconds) { interval_ = milliseconds; }

    // One frame as the timer would fire it (through the error report), if enabled. While
    // application().steppedByHand is set the timer never fires by itself; this is the only way.
    void trigger();

    // The next frame, run now rather than at its deadline (a key that changes the picture shows
    // at once); the following frames keep to their deadlines, so frames a second stay 60. Nothing
    // when stopped, stepped by hand, or while the last frame run early is still ahead of its
    // own deadline: then the next frame comes at its deadline as usual.
    void runNextFrameNow();

    // The schedule of the running timer (for tests and the statistics).
    const FramePacer& pacer() const { return pacer_; }

    // While the picture on screen has not changed for half a second, one wake-up runs a few
    // frames of the same schedule back to back: 60 frames a second still, fewer wake-ups.
    // Any key or mouse input goes back to one frame per wake-up at once.
    bool idleBatching = true;
    bool isBatching() const { return batchArmed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restartSchedule();
    void scheduleNext();
    void onWake();
    QTimer* timer_;
    bool enabled_ = false;
    int interval_ = 0;
    FramePacer pacer_;
    // Bumped by every start and stop, so a wake-up running frames notices that a frame
    // handler restarted or stopped the timer.
    uint64_t generation_ = 0;
    int quietFrames_ = 0;  // frames in a row that changed nothing on screen
    bool batchArmed_ = false;
    // Input ended a batched wait early: the frames of the batch due by then are not a stall.
    bool batchCut_ = false;
};

}  // namespace vantorel
