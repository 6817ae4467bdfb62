// SPDX-License-Identifier: GPL-3.0-or-later
// The device opened ahead held back until the test lets it open, and the stored sounds bound to
// a device: what a start meets while OpenAL is still setting up.
#pragma once

#include "sound/SoundDevice.h"
#include "sound/SoundList.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <future>
#include <thread>

namespace vantorel {

class HeldOpening {
public:
    HeldOpening()
    {
        SoundDevice::openDefaultDeviceAhead([opening = mayOpen_.get_future().share()] { opening.wait(); });
    }
    // Never left waiting: the process's end would wait for the worker.
    ~HeldOpening() { release(); }
    HeldOpening(const HeldOpening&) = delete;
    HeldOpening& operator=(const HeldOpening&) = delete;

    void release()
    {
        if (released_) return;
        released_ = true;
        mayOpen_.set_value();
    }

private:
    std::promise<void> mayOpen_;
    bool released_ = false;
};

struct BoundSounds {
    SoundDevice sound;
    SoundList list;
    BoundSounds()
    {
        list.setDevice(&sound);
        list.loadStoredSounds();
    }
};

// Runs the event loop until `done` or `milliseconds` have passed.
template <typename Done> void processEventsUntil(Done done, int milliseconds = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace vantorel
