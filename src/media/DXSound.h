// The sound device over OpenAL and the list of named sounds with their voices.
#pragma once

#include "platform/Exception.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

namespace vantorel {

class EWaveCollectionError : public Exception {
public:
    using Exception::Exception;
};

class TDXWaveList;

// The sound device. StartSound opens the default device (shared with other programs);
// a failure raises an Exception and leaves the device stopped.
class TDXSound {
public:
    TDXSound();
    ~TDXSound();
    TDXSound(const TDXSound&) = delete;
    TDXSound& operator=(const TDXSound&) = delete;

    void StartSound();
    // Frees every voice and buffer and closes the device; a playing sound stops at once.
    void StopSound();
    bool Started() const;

private:
    friend class TDXWaveList;
    void bind(TDXWaveList* list);
    void unbind(TDXWaveList* list);
    struct Device;
    std::unique_ptr<Device> device_;
    std::vector<TDXWaveList*> lists_;
};

} // namespace vantorel
