// TWave: a sound's wave format and samples, read from RIFF WAVE bytes.
#pragma once

#include <QByteArray>
#include <cstdint>

namespace vantorel {

// The "fmt " chunk's first 16 bytes (WAVEFORMAT plus the bit depth).
struct TWaveFormat {
    uint16_t FormatTag = 0;       // 1 = PCM, 3 = IEEE float, 0xFFFE = extensible
    uint16_t Channels = 0;
    uint32_t SamplesPerSec = 0;
    uint32_t AvgBytesPerSec = 0;
    uint16_t BlockAlign = 0;      // bytes per frame (all channels)
    uint16_t BitsPerSample = 0;
};

constexpr uint16_t WAVE_FORMAT_PCM = 1;
constexpr uint16_t WAVE_FORMAT_IEEE_FLOAT = 3;
constexpr uint16_t WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

class TWave {
public:
    TWave() = default;

    // Reads RIFF WAVE bytes: "RIFF", a length, "WAVE", then chunks. Takes the first "fmt " and
    // "data" chunks and skips the rest (with the pad byte of an odd size). The RIFF length is not
    // trusted: chunks are walked up to the end of the bytes, and bytes after the last whole chunk
    // (such as the zero byte after the stored sounds) are ignored. Truncated or inconsistent data
    // raises an Exception naming the fault; nothing is read out of bounds.
    void LoadFromBytes(const QByteArray& bytes);

    const TWaveFormat& Format() const { return format_; }
    const QByteArray& Data() const { return data_; }
    int Size() const { return static_cast<int>(data_.size()); }
    bool Empty() const { return data_.isEmpty(); }

private:
    TWaveFormat format_;
    QByteArray data_;
};

} // namespace vantorel
