// SPDX-License-Identifier: GPL-3.0-or-later
// The sound device over OpenAL Soft: opened on start, closed on stop, silent while the program is inactive.
#pragma once

#include <memory>
#include <vector>

class QObject;
class QTimer;

namespace vantorel {

class SoundList;

// The sound device. start() opens the default device (shared with other programs);
// a failure raises an Exception and leaves the device stopped.
class SoundDevice {
public:
    SoundDevice();
    ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    // Restarts if started; then every bound list's items become ready, each loading its
    // samples into one buffer.
    void start();
    // Begins opening the default device on a worker thread, for the next start() in the process
    // to take (it waits for the worker there): OpenAL's set-up then overlaps the program's own
    // start-up. The worker calls OpenAL only. An untaken device is closed at exit.
    static void openDefaultDeviceAhead();
    // Frees every voice and buffer and closes the device; a playing sound stops at once.
    void stop();
    bool isStarted() const;

    // With no focus option set the sounds are heard only while a window of the program is
    // active (a box or dialog of the game counts): while none is, the output is silent, and the
    // voices play on unheard, to be heard from where they have got to once one is activated.
    // Follows the application's state from now on.
    void followApplicationFocus();
    // The same by hand: whether a window of the program is active. Kept across a restart.
    void setApplicationActive(bool active);
    bool isAudible() const { return applicationActive_; }

private:
    friend class SoundList;
    friend class Sound;
    void bind(SoundList* list);
    void unbind(SoundList* list);
    void makeCurrent();
    // The mixer runs only while something may be playing: paused once every voice has been
    // idle for a moment, resumed by the next play. An idle mixer would cost a steady share of
    // a core on the title screen.
    void wake(double seconds);
    void pauseWhenIdle();
    void applyListenerGain();
    struct Device;
    std::unique_ptr<Device> device_;
    std::vector<SoundList*> lists_;
    std::unique_ptr<QTimer> idleTimer_;
    bool applicationActive_ = true;
    std::unique_ptr<QObject> focusWatch_;  // the receiver of the application's state changes
};

}  // namespace vantorel
