// SPDX-License-Identifier: GPL-3.0-or-later
// The list of named sounds and their voices, played through OpenAL on the device it is bound to.
#pragma once

#include "platform/Exception.h"
#include "sound/Wave.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace vantorel {

class SoundListError : public Exception {
public:
    using Exception::Exception;
};

class SoundDevice;

// One named sound. While ready (its list is bound to a started device) it holds one OpenAL
// buffer with its samples and a list of voices: sources that all play that one buffer.
class Sound {
public:
    QString name;
    bool looped = false;
    int maxPlayingCount = 0;  // voices playing at once; 0 sets no limit
    int frequency = 0;        // Hz; 0 plays at the sound's own rate
    int pan = 0;              // hundredths of a dB toward one side, -10000 (left) .. 10000 (right)
    int volume = 0;           // hundredths of a dB, 0 (full) .. -10000

    Sound(QString name, Wave wave);
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    const Wave& wave() const { return wave_; }

    // Plays the sound once from its start on the first idle voice (a new voice if all are
    // busy), mixed with any copies still playing. Nothing while not ready. With wait set,
    // returns when that voice has stopped, looking every 10 ms.
    void play(bool wait);

    bool isReady() const { return sound_ != nullptr; }
    int voiceCount() const { return static_cast<int>(voices_.size()); }
    int playingCount() const;

private:
    friend class SoundCollection;
    void initialize(SoundDevice& sound);
    void finalize();
    unsigned idleVoice();

    Wave wave_;
    SoundDevice* sound_ = nullptr;
    unsigned buffer_ = 0;  // 0 while not ready or without samples
    std::vector<unsigned> voices_;
};

class SoundCollection {
public:
    SoundCollection() = default;
    ~SoundCollection();
    SoundCollection(const SoundCollection&) = delete;
    SoundCollection& operator=(const SoundCollection&) = delete;

    // Appends an item; it is ready at once when the collection is.
    Sound& add(const QString& name, Wave wave);
    int count() const { return static_cast<int>(items_.size()); }
    Sound& at(int index) { return *items_.at(static_cast<size_t>(index)); }
    // The item whose name equals name without regard to case; raises SoundListError
    // "Wave '%s' が見つかりません" for a name that is not in the list.
    Sound* find(const QString& name);
    void clear();
    bool isReady() const { return sound_ != nullptr; }

private:
    friend class SoundList;
    friend class SoundDevice;
    void initialize(SoundDevice& sound);
    void finalize();

    SoundDevice* sound_ = nullptr;
    std::vector<std::unique_ptr<Sound>> items_;
};

// The sound list: named sounds played on the device it is bound to.
class SoundList {
public:
    SoundList() = default;
    ~SoundList();
    SoundList(const SoundList&) = delete;
    SoundList& operator=(const SoundList&) = delete;

    // Binds the list to a device (nullptr unbinds). The items are ready whenever the bound
    // device is started.
    void setDevice(SoundDevice* sound);
    SoundDevice* device() const { return sound_; }

    SoundCollection& items() { return items_; }
    Sound* find(const QString& name) { return items_.find(name); }
    // Plays the sound of that name once (find, then play without waiting), telling the sound
    // observer first. While the device is starting, the play waits for it.
    void play(const QString& name);

    // Replaces the items with the seven sounds stored with the program, in stored order:
    // Title, Push, Type, Hit, Lose, Best, Wrong.
    void loadStoredSounds();

private:
    friend class SoundDevice;
    // A play kept while the device was starting, once it has started: the observer was told.
    void playOnDevice(const QString& name);
    SoundDevice* sound_ = nullptr;
    SoundCollection items_;
};

// Told the name of every sound asked for through SoundList::play, before it is looked up (the
// scripted driver prints them). An empty observer, the default, is told nothing.
using SoundObserver = std::function<void(const QString& name)>;
void setSoundObserver(SoundObserver observer);

}  // namespace vantorel
