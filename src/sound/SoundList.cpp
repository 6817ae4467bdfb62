// SPDX-License-Identifier: GPL-3.0-or-later
// The sound list and its voices, played through OpenAL Soft.
#include "sound/SoundList.h"

#include "sound/SoundDevice.h"

#include "assets/StoredAssets.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace vantorel {
namespace {
// The observer lives in a function-local static, built on first use, so it can be set or called
// during static initialisation of other code too.
SoundObserver& soundObserver()
{
    static SoundObserver observer;
    return observer;
}
}  // namespace

void setSoundObserver(SoundObserver observer) { soundObserver() = std::move(observer); }

// ---- Sound ----------------------------------------------------------------

Sound::Sound(QString name, Wave wave) : name(std::move(name)), wave_(std::move(wave)) {}

// finalize() goes through sound_, so a device must outlive the sounds that are still ready on it.
Sound::~Sound() { finalize(); }

namespace {

// Only PCM in mono or stereo with 8 or 16 bits has a match. Float, extensible or, say, 24-bit
// stereo gives AL_NONE, which initialize() turns into an exception.
ALenum alFormat(const WaveFormat& f)
{
    if (f.formatTag != kWaveFormatPcm) return AL_NONE;
    if (f.channels == 1 && f.bitsPerSample == 8) return AL_FORMAT_MONO8;
    if (f.channels == 1 && f.bitsPerSample == 16) return AL_FORMAT_MONO16;
    if (f.channels == 2 && f.bitsPerSample == 8) return AL_FORMAT_STEREO8;
    if (f.channels == 2 && f.bitsPerSample == 16) return AL_FORMAT_STEREO16;
    return AL_NONE;
}

}  // namespace

void Sound::initialize(SoundDevice& sound)
{
    // Releases the buffer and voices of an earlier start first; overwriting buffer_ would leak
    // them.
    finalize();
    sound_ = &sound;
    // A sound without samples still counts as ready but keeps buffer_ at 0, so play() does nothing
    // for it.
    if (wave_.isEmpty()) return;
    const WaveFormat& f = wave_.format();
    const ALenum format = alFormat(f);
    if (format == AL_NONE) {
        // With sound_ null again the sound is not ready, and a later finalize() has nothing to
        // release.
        sound_ = nullptr;
        throw Exception(QStringLiteral("sound '%1': OpenAL cannot play format %2 with %3 channels of %4 bits")
                            .arg(name)
                            .arg(f.formatTag)
                            .arg(f.channels)
                            .arg(f.bitsPerSample));
    }
    sound.makeCurrent();
    // Clears an error left by earlier calls, so that it is not blamed on this buffer.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    // OpenAL takes whole frames only; a partial last frame is left out.
    const int bytes = wave_.size() - wave_.size() % f.blockAlign;
    if (alGetError() == AL_NO_ERROR)
        alBufferData(buffer, format, wave_.data().constData(), bytes, static_cast<ALsizei>(f.samplesPerSec));
    if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
        if (alIsBuffer(buffer)) alDeleteBuffers(1, &buffer);
        sound_ = nullptr;
        throw Exception(
            QStringLiteral("sound '%1': its buffer cannot be made (OpenAL error 0x%2)").arg(name).arg(error, 0, 16));
    }
    buffer_ = buffer;
}

void Sound::finalize()
{
    // sound_ doubles as the guard: a second call, or one on a sound that was never ready, returns
    // here.
    if (!sound_) return;
    sound_->makeCurrent();
    // OpenAL's order: a buffer can only be deleted once no source holds it.
    for (ALuint voice : voices_) alSourceStop(voice);
    for (ALuint voice : voices_) alSourcei(voice, AL_BUFFER, 0);
    if (!voices_.empty()) alDeleteSources(static_cast<ALsizei>(voices_.size()), voices_.data());
    voices_.clear();
    if (buffer_) {
        ALuint buffer = buffer_;
        alDeleteBuffers(1, &buffer);
    }
    buffer_ = 0;
    sound_ = nullptr;
}

// Returns a voice that is not playing, else a new one, else 0. With maxPlayingCount 2 and both
// voices busy, a third play cuts off the first voice and restarts it.
unsigned Sound::idleVoice()
{
    for (ALuint voice : voices_) {
        // Preset so that a failed query reads as idle.
        ALint state = AL_STOPPED;
        alGetSourcei(voice, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) return voice;
    }
    // At the limit the first voice starts over.
    if (maxPlayingCount > 0 && voices_.size() >= static_cast<size_t>(maxPlayingCount)) return voices_.front();
    alGetError();
    ALuint voice = 0;
    alGenSources(1, &voice);
    if (alGetError() != AL_NO_ERROR) return 0;  // the device holds no more sources: this play is left out
    alSourcei(voice, AL_BUFFER, static_cast<ALint>(buffer_));
    // The position is taken relative to the listener, so panning does not depend on where the
    // listener stands.
    alSourcei(voice, AL_SOURCE_RELATIVE, AL_TRUE);
    voices_.push_back(voice);
    return voice;
}

void Sound::play(bool wait)
{
    if (!sound_ || !buffer_) return;
    sound_->makeCurrent();
    const ALuint voice = idleVoice();
    if (!voice) return;
    alSourceStop(voice);
    alSourceRewind(voice);

    const uint32_t rate = wave_.format().samplesPerSec;
    // Pitch is a ratio to the recorded rate: 11025 on a 22050 Hz wave gives 0.5, half speed and an
    // octave lower.
    alSourcef(voice, AL_PITCH, frequency > 0 ? float(frequency) / float(rate) : 1.0f);
    // volume and pan count in hundredths of a decibel, as attenuations.
    alSourcef(voice, AL_GAIN, std::pow(10.0f, float(std::clamp(volume, -10000, 0)) / 2000.0f));
    // The voice sits on a unit half circle in front of the listener, so panning moves it sideways
    // without changing its distance. A pan of 5000 gives x = 0.5 and z = -0.866.
    const float side = float(std::clamp(pan, -10000, 10000)) / 10000.0f;
    alSource3f(voice, AL_POSITION, side, 0.0f, -std::sqrt(1.0f - side * side));
    alSourcei(voice, AL_LOOPING, looped ? AL_TRUE : AL_FALSE);
    const double bytesPerSecond = double(std::max<uint32_t>(1, wave_.format().avgBytesPerSec));
    // Tells the device how many seconds the play will last, stretched by the changed rate: a 2 s
    // wave at half its rate counts as 4 s. A looped sound has no end, so it passes an hour.
    sound_->wake(looped ? 3600.0
                        : double(wave_.size()) / bytesPerSecond * (frequency > 0 ? double(rate) / frequency : 1.0));
    alSourcePlay(voice);

    if (!wait) return;
    for (;;) {
        ALint state = AL_STOPPED;
        alGetSourcei(voice, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int Sound::playingCount() const
{
    if (!sound_) return 0;
    sound_->makeCurrent();
    int playing = 0;
    for (ALuint voice : voices_) {
        ALint state = AL_STOPPED;
        alGetSourcei(voice, AL_SOURCE_STATE, &state);
        // The comparison adds 1 or 0. The states are asked for on each call because voices end by
        // themselves.
        playing += state == AL_PLAYING;
    }
    return playing;
}

// ---- SoundCollection --------------------------------------------------------------------

SoundCollection::~SoundCollection() { finalize(); }

// The collection owns the item through a pointer, so the returned reference survives later
// additions and ends with clear().
Sound& SoundCollection::add(const QString& name, Wave wave)
{
    items_.push_back(std::make_unique<Sound>(name, std::move(wave)));
    Sound& item = *items_.back();
    if (sound_) item.initialize(*sound_);
    return item;
}

Sound* SoundCollection::find(const QString& name)
{
    // The first match wins, so a later item with the same name in another case cannot be reached
    // by name.
    for (const auto& item : items_) {
        if (item->name.compare(name, Qt::CaseInsensitive) == 0) return item.get();
    }
    throw SoundListError(QCoreApplication::translate("SoundList", "Wave '%1' が見つかりません").arg(name));
}

void SoundCollection::clear()
{
    // sound_ stays set, so items added afterwards become ready at once.
    for (const auto& item : items_) item->finalize();
    items_.clear();
}

void SoundCollection::initialize(SoundDevice& sound)
{
    sound_ = &sound;
    for (const auto& item : items_) item->initialize(sound);
}

void SoundCollection::finalize()
{
    for (const auto& item : items_) item->finalize();
    sound_ = nullptr;
}

// ---- SoundList ------------------------------------------------------------------------

SoundList::~SoundList() { setDevice(nullptr); }

void SoundList::setDevice(SoundDevice* sound)
{
    if (sound == sound_) return;
    if (sound_) {
        // The items release their OpenAL objects while the list is still bound to the old device.
        items_.finalize();
        sound_->unbind(this);
    }
    sound_ = sound;
    if (sound_) {
        sound_->bind(this);
        if (sound_->isStarted()) items_.initialize(*sound_);
    }
}

void SoundList::play(const QString& name)
{
    if (soundObserver()) soundObserver()(name);
    // Looking up before the starting check makes an unknown name raise at once, even when the play
    // would be kept for later.
    Sound* sound = find(name);
    if (sound_ && sound_->isStarting()) {
        sound_->keepPlayForStart(this, sound->name);
        return;
    }
    sound->play(false);
}

// Looks the sound up again by name, since a pointer kept from the time of the request could dangle
// after a reload.
void SoundList::playOnDevice(const QString& name)
{
    try {
        items_.find(name)->play(false);
    } catch (const SoundListError&) {
        // The list was loaded again meanwhile without that sound.
    }
}

void SoundList::loadStoredSounds()
{
    static const char* const names[] = {"Title", "Push", "Type", "Hit", "Lose", "Best", "Wrong"};
    // All waves are read before the list is touched, so a failed load leaves the old items in
    // place.
    std::vector<Wave> waves;
    for (const char* name : names) {
        Wave wave;
        wave.load(storedAsset(QString::fromLatin1(name) + QStringLiteral(".wav")));
        waves.push_back(std::move(wave));
    }
    items_.clear();
    for (size_t i = 0; i < waves.size(); ++i) items_.add(QString::fromLatin1(names[i]), std::move(waves[i]));
}

}  // namespace vantorel
