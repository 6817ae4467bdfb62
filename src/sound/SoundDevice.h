// SPDX-License-Identifier: GPL-3.0-or-later
// The sound device over OpenAL Soft: opened on start, closed on stop, silent while the program is inactive.
#pragma once

#include <functional>
#include <memory>
#include <vector>

class QObject;
class QString;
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
    // Begins opening the default device and making its context (which starts the mixer, its
    // threads raised as start() raises them) on a worker thread, for the next start() in the
    // process to take (it waits for the worker there): OpenAL's set-up then overlaps the
    // program's own start-up. The worker calls OpenAL only. An untaken device is closed at exit.
    // `beforeOpening`, when given, runs on the worker first (tests hold the opening back with it).
    static void openDefaultDeviceAhead(std::function<void()> beforeOpening = {});
    // As start(), but without waiting for a device that is still being opened ahead: the device
    // is then taken on the event loop once it is open (a failure is noted as start() notes it,
    // and leaves the device stopped), and the sounds asked for meanwhile play then. So a
    // window need not wait for the sound system to show. Without an event loop, or with
    // nothing opening, it is start().
    void startWithoutWaiting();
    // Between startWithoutWaiting() and the device's taking (or stop()).
    bool isStarting() const;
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
    // A play of `name` from `list` while starting, for when the device is taken.
    void keepPlayForStart(SoundList* list, const QString& name);
    void finishStartWhenOpened();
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
    std::unique_ptr<QTimer> openingWatch_;  // active while starting
    struct KeptPlay;
    std::vector<KeptPlay> keptPlays_;
    bool applicationActive_ = true;
    std::unique_ptr<QObject> focusWatch_;  // the receiver of the application's state changes
};

}  // namespace vantorel
