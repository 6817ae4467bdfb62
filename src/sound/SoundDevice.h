// The sound device over OpenAL and the list of named sounds with their voices.
#pragma once

#include "sound/Wave.h"
#include "platform/Exception.h"

#include <QString>
#include <memory>
#include <vector>

class QObject;
class QTimer;

namespace vantorel {

class EWaveCollectionError : public Exception {
public:
    using Exception::Exception;
};

class TDXSound;
class TDXWaveList;

// One named sound. While ready (its list is bound to a started device) it holds one OpenAL
// buffer with its samples and a list of voices: sources that all play that one buffer.
class TWaveCollectionItem {
public:
    QString Name;
    bool Looped = false;
    int MaxPlayingCount = 0;  // voices playing at once; 0 sets no limit
    int Frequency = 0;        // Hz; 0 plays at the sound's own rate
    int Pan = 0;              // hundredths of a dB toward one side, -10000 (left) .. 10000 (right)
    int Volume = 0;           // hundredths of a dB, 0 (full) .. -10000

    TWaveCollectionItem(QString name, TWave wave);
    ~TWaveCollectionItem();
    TWaveCollectionItem(const TWaveCollectionItem&) = delete;
    TWaveCollectionItem& operator=(const TWaveCollectionItem&) = delete;

    const TWave& Wave() const { return wave_; }

    // Plays the sound once from its start on the first idle voice (a new voice if all are
    // busy), mixed with any copies still playing. Nothing while not ready. With wait set,
    // returns when that voice has stopped, looking every 10 ms.
    void Play(bool wait);

    bool Initialized() const { return sound_ != nullptr; }
    int voiceCount() const { return static_cast<int>(voices_.size()); }
    int playingCount() const;

private:
    friend class TWaveCollection;
    void initialize(TDXSound& sound);
    void finalize();
    unsigned idleVoice();

    TWave wave_;
    TDXSound* sound_ = nullptr;
    unsigned buffer_ = 0;          // 0 while not ready or without samples
    std::vector<unsigned> voices_;
};

class TWaveCollection {
public:
    TWaveCollection() = default;
    ~TWaveCollection();
    TWaveCollection(const TWaveCollection&) = delete;
    TWaveCollection& operator=(const TWaveCollection&) = delete;

    // Appends an item; it is ready at once when the collection is.
    TWaveCollectionItem& Add(const QString& name, TWave wave);
    int Count() const { return static_cast<int>(items_.size()); }
    TWaveCollectionItem& Items(int index) { return *items_.at(static_cast<size_t>(index)); }
    // The item whose Name equals name without regard to case; raises EWaveCollectionError
    // "Wave '%s' が見つかりません" for a name that is not in the list.
    TWaveCollectionItem* Find(const QString& name);
    void Clear();
    bool Initialized() const { return sound_ != nullptr; }

private:
    friend class TDXWaveList;
    friend class TDXSound;
    void initialize(TDXSound& sound);
    void finalize();

    TDXSound* sound_ = nullptr;
    std::vector<std::unique_ptr<TWaveCollectionItem>> items_;
};

// The sound list: named sounds played on the device it is bound to.
class TDXWaveList {
public:
    TDXWaveList() = default;
    ~TDXWaveList();
    TDXWaveList(const TDXWaveList&) = delete;
    TDXWaveList& operator=(const TDXWaveList&) = delete;

    // Binds the list to a device (nullptr unbinds). The items are ready whenever the bound
    // device is started.
    void setDXSound(TDXSound* sound);
    TDXSound* DXSound() const { return sound_; }

    TWaveCollection& Items() { return items_; }
    TWaveCollectionItem* FindSound(const QString& name) { return items_.Find(name); }

    // Replaces the items with the seven sounds stored with the program, in stored order:
    // Title, Push, Type, Hit, Lose, Best, Wrong.
    void loadStoredSounds();

private:
    friend class TDXSound;
    TDXSound* sound_ = nullptr;
    TWaveCollection items_;
};

// The sound device. StartSound opens the default device (shared with other programs);
// a failure raises an Exception and leaves the device stopped.
class TDXSound {
public:
    TDXSound();
    ~TDXSound();
    TDXSound(const TDXSound&) = delete;
    TDXSound& operator=(const TDXSound&) = delete;

    // Restarts if started; then every bound list's items become ready, each loading its
    // samples into one buffer.
    void StartSound();
    // Frees every voice and buffer and closes the device; a playing sound stops at once.
    void StopSound();
    bool Started() const;

    // With no focus option set the sounds are heard only while a window of the program is
    // active (a box or dialog of the game counts): while none is, the output is silent, and the
    // voices play on unheard, to be heard from where they have got to once one is activated.
    // Follows the application's state from now on.
    void followApplicationFocus();
    // The same by hand: whether a window of the program is active. Kept across a restart.
    void setApplicationActive(bool active);
    bool Audible() const { return applicationActive_; }

private:
    friend class TDXWaveList;
    friend class TWaveCollectionItem;
    void bind(TDXWaveList* list);
    void unbind(TDXWaveList* list);
    void makeCurrent();
    // The mixer runs only while something may be playing: paused once every voice has been
    // idle for a moment, resumed by the next play. An idle mixer would cost a steady share of
    // a core on the title screen.
    void wake(double seconds);
    void pauseWhenIdle();
    void applyListenerGain();
    struct Device;
    std::unique_ptr<Device> device_;
    std::vector<TDXWaveList*> lists_;
    std::unique_ptr<QTimer> idleTimer_;
    bool applicationActive_ = true;
    std::unique_ptr<QObject> focusWatch_;  // the receiver of the application's state changes
};

} // namespace vantorel
