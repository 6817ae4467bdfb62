// The sound device, the sound list and its voices, played through OpenAL Soft.
#include "sound/SoundDevice.h"

#include "assets/StoredAssets.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <QGuiApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace vantorel {

// ---- TWaveCollectionItem ----------------------------------------------------------------

TWaveCollectionItem::TWaveCollectionItem(QString name, TWave wave)
    : Name(std::move(name)), wave_(std::move(wave))
{
}

TWaveCollectionItem::~TWaveCollectionItem()
{
    finalize();
}

namespace {

ALenum alFormat(const TWaveFormat& f)
{
    if (f.FormatTag != WAVE_FORMAT_PCM)
        return AL_NONE;
    if (f.Channels == 1 && f.BitsPerSample == 8) return AL_FORMAT_MONO8;
    if (f.Channels == 1 && f.BitsPerSample == 16) return AL_FORMAT_MONO16;
    if (f.Channels == 2 && f.BitsPerSample == 8) return AL_FORMAT_STEREO8;
    if (f.Channels == 2 && f.BitsPerSample == 16) return AL_FORMAT_STEREO16;
    return AL_NONE;
}

} // namespace

void TWaveCollectionItem::initialize(TDXSound& sound)
{
    finalize();
    sound_ = &sound;
    if (wave_.Empty())
        return;
    const TWaveFormat& f = wave_.Format();
    const ALenum format = alFormat(f);
    if (format == AL_NONE) {
        sound_ = nullptr;
        throw Exception(QStringLiteral("sound '%1': OpenAL cannot play format %2 with %3 channels of %4 bits")
                            .arg(Name).arg(f.FormatTag).arg(f.Channels).arg(f.BitsPerSample));
    }
    sound.makeCurrent();
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    // OpenAL takes whole frames only; a partial last frame is left out.
    const int bytes = wave_.Size() - wave_.Size() % f.BlockAlign;
    if (alGetError() == AL_NO_ERROR)
        alBufferData(buffer, format, wave_.Data().constData(), bytes, static_cast<ALsizei>(f.SamplesPerSec));
    if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
        if (alIsBuffer(buffer))
            alDeleteBuffers(1, &buffer);
        sound_ = nullptr;
        throw Exception(QStringLiteral("sound '%1': its buffer cannot be made (OpenAL error 0x%2)")
                            .arg(Name).arg(error, 0, 16));
    }
    buffer_ = buffer;
}

void TWaveCollectionItem::finalize()
{
    if (!sound_)
        return;
    sound_->makeCurrent();
    // OpenAL's order: a buffer can only be deleted once no source holds it.
    for (ALuint voice : voices_)
        alSourceStop(voice);
    for (ALuint voice : voices_)
        alSourcei(voice, AL_BUFFER, 0);
    if (!voices_.empty())
        alDeleteSources(static_cast<ALsizei>(voices_.size()), voices_.data());
    voices_.clear();
    if (buffer_) {
        ALuint buffer = buffer_;
        alDeleteBuffers(1, &buffer);
    }
    buffer_ = 0;
    sound_ = nullptr;
}

unsigned TWaveCollectionItem::idleVoice()
{
    for (ALuint voice : voices_) {
        ALint state = AL_STOPPED;
        alGetSourcei(voice, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING)
            return voice;
    }
    // At the limit the first voice starts over.
    if (MaxPlayingCount > 0 && voices_.size() >= static_cast<size_t>(MaxPlayingCount))
        return voices_.front();
    alGetError();
    ALuint voice = 0;
    alGenSources(1, &voice);
    if (alGetError() != AL_NO_ERROR)
        return 0;  // the device holds no more sources: this play is left out
    alSourcei(voice, AL_BUFFER, static_cast<ALint>(buffer_));
    alSourcei(voice, AL_SOURCE_RELATIVE, AL_TRUE);
    voices_.push_back(voice);
    return voice;
}

void TWaveCollectionItem::Play(bool wait)
{
    if (!sound_ || !buffer_)
        return;
    sound_->makeCurrent();
    const ALuint voice = idleVoice();
    if (!voice)
        return;
    alSourceStop(voice);
    alSourceRewind(voice);

    const uint32_t rate = wave_.Format().SamplesPerSec;
    alSourcef(voice, AL_PITCH, Frequency > 0 ? float(Frequency) / float(rate) : 1.0f);
    // Volume and pan count in hundredths of a decibel, as attenuations.
    alSourcef(voice, AL_GAIN, std::pow(10.0f, float(std::clamp(Volume, -10000, 0)) / 2000.0f));
    const float side = float(std::clamp(Pan, -10000, 10000)) / 10000.0f;
    alSource3f(voice, AL_POSITION, side, 0.0f, -std::sqrt(1.0f - side * side));
    alSourcei(voice, AL_LOOPING, Looped ? AL_TRUE : AL_FALSE);
    const double bytesPerSecond = double(std::max<uint32_t>(1, wave_.Format().AvgBytesPerSec));
    sound_->wake(Looped ? 3600.0 : double(wave_.Size()) / bytesPerSecond * (Frequency > 0 ? double(rate) / Frequency : 1.0));
    alSourcePlay(voice);

    if (!wait)
        return;
    for (;;) {
        ALint state = AL_STOPPED;
        alGetSourcei(voice, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int TWaveCollectionItem::playingCount() const
{
    if (!sound_)
        return 0;
    sound_->makeCurrent();
    int playing = 0;
    for (ALuint voice : voices_) {
        ALint state = AL_STOPPED;
        alGetSourcei(voice, AL_SOURCE_STATE, &state);
        playing += state == AL_PLAYING;
    }
    return playing;
}

// ---- TWaveCollection --------------------------------------------------------------------

TWaveCollection::~TWaveCollection()
{
    finalize();
}

TWaveCollectionItem& TWaveCollection::Add(const QString& name, TWave wave)
{
    items_.push_back(std::make_unique<TWaveCollectionItem>(name, std::move(wave)));
    TWaveCollectionItem& item = *items_.back();
    if (sound_)
        item.initialize(*sound_);
    return item;
}

TWaveCollectionItem* TWaveCollection::Find(const QString& name)
{
    for (const auto& item : items_) {
        if (item->Name.compare(name, Qt::CaseInsensitive) == 0)
            return item.get();
    }
    throw EWaveCollectionError(QStringLiteral("Wave '%1' が見つかりません").arg(name));
}

void TWaveCollection::Clear()
{
    for (const auto& item : items_)
        item->finalize();
    items_.clear();
}

void TWaveCollection::initialize(TDXSound& sound)
{
    sound_ = &sound;
    for (const auto& item : items_)
        item->initialize(sound);
}

void TWaveCollection::finalize()
{
    for (const auto& item : items_)
        item->finalize();
    sound_ = nullptr;
}

// ---- TDXWaveList ------------------------------------------------------------------------

TDXWaveList::~TDXWaveList()
{
    setDXSound(nullptr);
}

void TDXWaveList::setDXSound(TDXSound* sound)
{
    if (sound == sound_)
        return;
    if (sound_) {
        items_.finalize();
        sound_->unbind(this);
    }
    sound_ = sound;
    if (sound_) {
        sound_->bind(this);
        if (sound_->Started())
            items_.initialize(*sound_);
    }
}

void TDXWaveList::loadStoredSounds()
{
    static const char* const names[] = {"Title", "Push", "Type", "Hit", "Lose", "Best", "Wrong"};
    std::vector<TWave> waves;
    for (const char* name : names) {
        TWave wave;
        wave.LoadFromBytes(storedAsset(QString::fromLatin1(name) + QStringLiteral(".wav")));
        waves.push_back(std::move(wave));
    }
    items_.Clear();
    for (size_t i = 0; i < waves.size(); ++i)
        items_.Add(QString::fromLatin1(names[i]), std::move(waves[i]));
}

// ---- TDXSound ---------------------------------------------------------------------------

struct TDXSound::Device {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCDEVICEPAUSESOFT pause = nullptr;
    LPALCDEVICERESUMESOFT resume = nullptr;
    bool paused = false;
};

TDXSound::TDXSound() = default;

TDXSound::~TDXSound()
{
    StopSound();
    for (TDXWaveList* list : lists_)
        list->sound_ = nullptr;
}

bool TDXSound::Started() const
{
    return device_ != nullptr;
}

void TDXSound::StartSound()
{
    if (Started())
        StopSound();
    // The default device, shared with other programs. The output period (how soon a play is
    // heard) comes from OpenAL's configuration; alsoft.conf beside the program keeps it short.
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device)
        throw Exception(QStringLiteral("sound: the sound device cannot be opened"));
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context)
            alcDestroyContext(context);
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
        for (TDXWaveList* list : lists_)
            list->items_.initialize(*this);
    } catch (...) {
        StopSound();
        throw;
    }
    wake(0.0);  // nothing plays yet: the mixer rests until the first play
}

void TDXSound::followApplicationFocus()
{
    if (!qGuiApp) return;
    if (!focusWatch_) {
        focusWatch_ = std::make_unique<QObject>();
        QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, focusWatch_.get(),
                         [this](Qt::ApplicationState state) { setApplicationActive(state == Qt::ApplicationActive); });
    }
    setApplicationActive(QGuiApplication::applicationState() == Qt::ApplicationActive);
}

void TDXSound::setApplicationActive(bool active)
{
    applicationActive_ = active;
    applyListenerGain();
}

// The listener's gain scales the whole mix: at 0 nothing is heard, while every voice plays on.
void TDXSound::applyListenerGain()
{
    if (!device_) return;
    makeCurrent();
    alListenerf(AL_GAIN, applicationActive_ ? 1.0f : 0.0f);
}

void TDXSound::StopSound()
{
    if (!device_)
        return;
    if (idleTimer_) idleTimer_->stop();
    makeCurrent();
    for (TDXWaveList* list : lists_)
        list->items_.finalize();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(device_->context);
    alcCloseDevice(device_->device);
    device_.reset();
}

void TDXSound::wake(double seconds)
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

void TDXSound::pauseWhenIdle()
{
    if (!device_ || device_->paused || !device_->pause) return;
    for (TDXWaveList* list : lists_)
        for (int i = 0; i < list->items_.Count(); ++i)
            if (list->items_.Items(i).playingCount() > 0) {
                idleTimer_->start(250);
                return;
            }
    device_->pause(device_->device);
    device_->paused = true;
}

void TDXSound::makeCurrent()
{
    if (device_ && alcGetCurrentContext() != device_->context)
        alcMakeContextCurrent(device_->context);
}

void TDXSound::bind(TDXWaveList* list)
{
    if (std::find(lists_.begin(), lists_.end(), list) == lists_.end())
        lists_.push_back(list);
}

void TDXSound::unbind(TDXWaveList* list)
{
    lists_.erase(std::remove(lists_.begin(), lists_.end(), list), lists_.end());
}

} // namespace vantorel
