// SPDX-License-Identifier: GPL-3.0-or-later
// The sound device over OpenAL Soft.
#include "sound/SoundDevice.h"

#include "sound/RealtimeKit.h"
#include "sound/SoundList.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <QGuiApplication>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <sched.h>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace vantorel {

namespace {

// A device opened and its context made (each null where that failed).
struct OpenedDevice {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
};

void closeOpened(const OpenedDevice& opened)
{
    if (opened.context) alcDestroyContext(opened.context);
    if (opened.device) alcCloseDevice(opened.device);
}

// The default device being opened by openDefaultDeviceAhead, until a start() takes it.
struct DeviceOpenedAhead {
    std::future<OpenedDevice> opening;
    ~DeviceOpenedAhead()
    {
        if (opening.valid()) closeOpened(opening.get());
    }
};

DeviceOpenedAhead& openedAhead()
{
    static DeviceOpenedAhead ahead;
    return ahead;
}

// ALSA's error handler, with the variadic signature of snd_lib_error_handler_t: says nothing.
extern "C" void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// On a machine without sound, opening the default device makes OpenAL Soft and ALSA print about
// ten error lines; the game prints its own one line instead (noteNoDevice). Done once, before
// OpenAL's first call (it reads ALSOFT_LOGLEVEL then). A user who asked for the libraries' logs
// (ALSOFT_LOGLEVEL for OpenAL Soft's, which brings ALSA's with it, or LIBASOUND_DEBUG) gets them.
// ALSA is loaded here only to set its handler: OpenAL Soft loads the same library later.
void quietLibraryLogs()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (std::getenv("ALSOFT_LOGLEVEL")) return;
        setenv("ALSOFT_LOGLEVEL", "0", 0);
        if (std::getenv("LIBASOUND_DEBUG")) return;
        using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
        if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL)) {
            // Kept loaded for good: ALSA holds the handler.
            if (auto setHandler = reinterpret_cast<int (*)(ErrorHandler)>(dlsym(alsa, "snd_lib_error_set_handler")))
                setHandler(ignoreAlsaError);
        }
    });
}

// ---- The sound threads' priority ----------------------------------------------------------
// A sound is heard whole only if OpenAL Soft's mixer refills the output before the little it
// has buffered (alsoft.conf: two periods of 512 frames, 23 ms) runs out. On a busy machine a thread of normal
// priority can wait longer than that for a core, and the output then plays silence: a crackle.
// So the sound threads run at the lowest real-time priority where the system allows it
// (RLIMIT_RTPRIO, as the audio group often has, or CAP_SYS_NICE); elsewhere RealtimeKit is asked
// for it, as a desktop's sound server asks, off the calling thread; where that is refused too
// they stay as they are (or get a higher nice level), and so does every other thread of the game. Those are the mixer
// (a new one each time the device starts or resumes) and, with the PulseAudio output, libpulse's event loop, which
// wakes the mixer when the server asks for more: a real-time mixer that waits on a
// normal-priority event loop drops more periods than two normal threads do.

std::vector<std::string> processThreads()
{
    std::vector<std::string> ids;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error))
        ids.push_back(entry.path().filename().string());
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::string threadName(const std::string& id)
{
    std::ifstream comm("/proc/self/task/" + id + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// The threads started since `before` (those OpenAL Soft started in the call between: its
// mixer, and an event thread that only sleeps here) and libpulse's event loop at real-time
// priority; those the process may not raise itself are handed to RealtimeKit. OpenAL Soft's
// threads keep the process's name; a thread named otherwise (Qt's, the game's own, each named)
// that another thread started meanwhile is left alone.
void raiseSoundThreads(const std::vector<std::string>& before)
{
    std::ifstream comm("/proc/self/comm");
    std::string processName;
    std::getline(comm, processName);
    sched_param priority{};
    priority.sched_priority = sched_get_priority_min(SCHED_RR);
    std::vector<ProcessThread> refused;
    for (const std::string& id : processThreads()) {
        const std::string name = threadName(id);
        if (name != "threaded-ml" && (std::binary_search(before.begin(), before.end(), id) || name != processName))
            continue;
        const pid_t thread = static_cast<pid_t>(std::stol(id));
        if (sched_setscheduler(thread, SCHED_RR | SCHED_RESET_ON_FORK, &priority) == 0 || errno != EPERM) continue;
        if (const ProcessThread known = processThread(thread); known.startTime != 0) refused.push_back(known);
    }
    askRealtimeKitToRaise(std::move(refused));
}

// Opens the default device and makes its context, its sound threads raised.
OpenedDevice openDefaultDevice()
{
    OpenedDevice opened;
    opened.device = alcOpenDevice(nullptr);
    if (!opened.device) return opened;
    const std::vector<std::string> threadsBefore = processThreads();
    opened.context = alcCreateContext(opened.device, nullptr);
    raiseSoundThreads(threadsBefore);
    return opened;
}

// The one line a start without a sound device prints, once per run.
void noteNoDevice()
{
    static std::once_flag once;
    std::call_once(once, [] {
        std::fputs("Vantorel: no sound device; sounds are off\n", stderr);
        std::fflush(stderr);
    });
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

struct SoundDevice::KeptPlay {
    SoundList* list;
    QString name;
};

SoundDevice::SoundDevice() = default;

SoundDevice::~SoundDevice()
{
    stop();
    for (SoundList* list : lists_) list->sound_ = nullptr;
}

void SoundDevice::openDefaultDeviceAhead(std::function<void()> beforeOpening)
{
    DeviceOpenedAhead& ahead = openedAhead();
    if (ahead.opening.valid()) return;
    quietLibraryLogs();
    try {
        ahead.opening = std::async(std::launch::async, [beforeOpening = std::move(beforeOpening)] {
            if (beforeOpening) beforeOpening();
            return openDefaultDevice();
        });
    } catch (const std::system_error&) {
        // No thread to be had: start() opens the device itself.
    }
}

bool SoundDevice::isStarted() const { return device_ != nullptr; }

bool SoundDevice::isStarting() const { return openingWatch_ && openingWatch_->isActive(); }

void SoundDevice::startWithoutWaiting()
{
    std::future<OpenedDevice>& opening = openedAhead().opening;
    if (!QCoreApplication::instance() || !opening.valid() ||
        opening.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        start();
        return;
    }
    if (isStarted()) stop();
    if (!openingWatch_) {
        openingWatch_ = std::make_unique<QTimer>();
        // Opening takes some milliseconds to a few tens; looked at each millisecond meanwhile.
        openingWatch_->setInterval(1);
        QObject::connect(openingWatch_.get(), &QTimer::timeout, [this] { finishStartWhenOpened(); });
    }
    openingWatch_->start();
}

void SoundDevice::finishStartWhenOpened()
{
    std::future<OpenedDevice>& opening = openedAhead().opening;
    if (opening.valid() && opening.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    openingWatch_->stop();
    std::vector<KeptPlay> kept = std::move(keptPlays_);
    keptPlays_.clear();
    try {
        start();
    } catch (...) {
        return;  // noted by start(): the game stays silent
    }
    for (const KeptPlay& play : kept) play.list->playOnDevice(play.name);
}

void SoundDevice::keepPlayForStart(SoundList* list, const QString& name) { keptPlays_.push_back({list, name}); }

void SoundDevice::start()
{
    if (isStarted()) stop();
    // The default device, shared with other programs. The output period (how soon a play is
    // heard) comes from OpenAL's configuration; alsoft.conf beside the program keeps it short.
    quietLibraryLogs();
    const OpenedDevice opened = openedAhead().opening.valid() ? openedAhead().opening.get() : openDefaultDevice();
    if (!opened.device) {
        noteNoDevice();
        throw Exception(QStringLiteral("sound: the sound device cannot be opened"));
    }
    if (!opened.context || !alcMakeContextCurrent(opened.context)) {
        closeOpened(opened);
        throw Exception(QStringLiteral("sound: the sound device cannot be set up"));
    }
    ALCdevice* device = opened.device;
    device_ = std::make_unique<Device>(Device{device, opened.context});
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
    if (isStarting()) {
        // The device opened ahead stays for the next start to take.
        openingWatch_->stop();
        keptPlays_.clear();
    }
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
        const std::vector<std::string> threadsBefore = processThreads();
        device_->resume(device_->device);
        raiseSoundThreads(threadsBefore);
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
    keptPlays_.erase(std::remove_if(keptPlays_.begin(), keptPlays_.end(),
                                    [list](const KeptPlay& play) { return play.list == list; }),
                     keptPlays_.end());
}

}  // namespace vantorel
