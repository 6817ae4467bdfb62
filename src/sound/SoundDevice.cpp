// SPDX-License-Identifier: GPL-3.0-or-later
// The sound device over OpenAL Soft.
#include "sound/SoundDevice.h"

#include "sound/SoundList.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <QGuiApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <system_error>
#include <thread>

namespace vantorel {

namespace {

// The default device being opened by openDefaultDeviceAhead, until a start() takes it.
struct DeviceOpenedAhead {
    std::future<ALCdevice*> opening;
    ~DeviceOpenedAhead()
    {
        if (!opening.valid()) return;
        if (ALCdevice* device = opening.get()) alcCloseDevice(device);
    }
};

DeviceOpenedAhead& openedAhead()
{
    static DeviceOpenedAhead ahead;
    return ahead;
}

}  // namespace

// ---- SoundDevice ---------------------------------------------------------------------------

struct SoundDevice::Device {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCDEVICEPAUSESOFT pause = nullptr;
    LPALCDEVICERESUMESOFT resume = nullptr;
    bool paused = false;
};

SoundDevice::SoundDevice() = default;

SoundDevice::~SoundDevice()
{
    stop();
    for (SoundList* list : lists_) list->sound_ = nullptr;
}

void SoundDevice::openDefaultDeviceAhead()
{
    DeviceOpenedAhead& ahead = openedAhead();
    if (ahead.opening.valid()) return;
    try {
        ahead.opening = std::async(std::launch::async, [] { return alcOpenDevice(nullptr); });
    } catch (const std::system_error&) {
        // No thread to be had: start() opens the device itself.
    }
}

bool SoundDevice::isStarted() const { return device_ != nullptr; }

void SoundDevice::start()
{
    if (isStarted()) stop();
    // The default device, shared with other programs. The output period (how soon a play is
    // heard) comes from OpenAL's configuration; alsoft.conf beside the program keeps it short.
    ALCdevice* device = openedAhead().opening.valid() ? openedAhead().opening.get() : alcOpenDevice(nullptr);
    if (!device) throw Exception(QStringLiteral("sound: the sound device cannot be opened"));
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        throw Exception(QStringLiteral("sound: the sound device cannot be set up"));
    }
    device_ = std::make_unique<Device>(Device{device, context});
    if (alcIsExtensionPresent(device, "ALC_SOFT_pause_device")) {
        device_->pause = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(device, "alcDevicePauseSOFT"));
        device_->resume = reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(device, "alcDeviceResumeSOFT"));
    }
    applyListenerGain();
    try {
        for (SoundList* list : lists_) list->items_.initialize(*this);
    } catch (...) {
        stop();
        throw;
    }
    wake(0.0);  // nothing plays yet: the mixer rests until the first play
}

void SoundDevice::followApplicationFocus()
{
    if (!qGuiApp) return;
    if (!focusWatch_) {
        focusWatch_ = std::make_unique<QObject>();
        QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, focusWatch_.get(),
                         [this](Qt::ApplicationState state) { setApplicationActive(state == Qt::ApplicationActive); });
    }
    setApplicationActive(QGuiApplication::applicationState() == Qt::ApplicationActive);
}

void SoundDevice::setApplicationActive(bool active)
{
    applicationActive_ = active;
    applyListenerGain();
}

// The listener's gain scales the whole mix: at 0 nothing is heard, while every voice plays on.
void SoundDevice::applyListenerGain()
{
    if (!device_) return;
    makeCurrent();
    alListenerf(AL_GAIN, applicationActive_ ? 1.0f : 0.0f);
}

void SoundDevice::stop()
{
    if (!device_) return;
    if (idleTimer_) idleTimer_->stop();
    makeCurrent();
    for (SoundList* list : lists_) list->items_.finalize();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(device_->context);
    alcCloseDevice(device_->device);
    device_.reset();
}

void SoundDevice::wake(double seconds)
{
    if (!device_) return;
    if (device_->paused && device_->resume) {
        device_->resume(device_->device);
        device_->paused = false;
    }
    if (!device_->pause) return;
    if (!idleTimer_) {
        idleTimer_ = std::make_unique<QTimer>();
        idleTimer_->setSingleShot(true);
        QObject::connect(idleTimer_.get(), &QTimer::timeout, [this] { pauseWhenIdle(); });
    }
    // Checked a little after the longest sound now playing is due to end.
    const int due = static_cast<int>(seconds * 1000.0) + 250;
    if (!idleTimer_->isActive() || idleTimer_->remainingTime() < due) idleTimer_->start(due);
}

void SoundDevice::pauseWhenIdle()
{
    if (!device_ || device_->paused || !device_->pause) return;
    for (SoundList* list : lists_)
        for (int i = 0; i < list->items_.count(); ++i)
            if (list->items_.at(i).playingCount() > 0) {
                idleTimer_->start(250);
                return;
            }
    device_->pause(device_->device);
    device_->paused = true;
}

void SoundDevice::makeCurrent()
{
    if (device_ && alcGetCurrentContext() != device_->context) alcMakeContextCurrent(device_->context);
}

void SoundDevice::bind(SoundList* list)
{
    if (std::find(lists_.begin(), lists_.end(), list) == lists_.end()) lists_.push_back(list);
}

void SoundDevice::unbind(SoundList* list)
{
    lists_.erase(std::remove(lists_.begin(), lists_.end(), list), lists_.end());
}

}  // namespace vantorel
