// SPDX-License-Identifier: GPL-3.0-or-later
// Wave: a sound's wave format and samples, read from RIFF WAVE bytes.
#pragma once

#include <QByteArray>
#include <cstdint>

namespace vantorel {

// The "fmt " chunk's first 16 bytes (WAVEFORMAT plus the bit depth).
struct WaveFormat {
    uint16_t formatTag = 0;  // 1 = PCM, 3 = IEEE float, 0xFFFE = extensible
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;  // bytes per frame (all channels)
    uint16_t bitsPerSample = 0;
};

constexpr uint16_t kWaveFormatPcm = 1;
constexpr uint16_t kWaveFormatIeeeFloat = 3;
constexpr uint16_t kWaveFormatExtensible = 0xFFFE;

class Wave {
public:
    Wave() = default;

    // Reads RIFF WAVE bytes: "RIFF", a length, "WAVE", then chunks. Takes the first "fmt " and
    // "data" chunks and skips the rest (with the pad byte of an odd size). The RIFF length is not
    // trusted: chunks are walked up to the end of the bytes, and bytes after the last whole chunk
    // (such as the zero byte after the stored sounds) are ignored. Truncated or inconsistent data
    // raises an Exception naming the fault; nothing is read out of bounds.
    void load(const QByteArray& bytes);

    const WaveFormat& format() const { return format_; }
    const QByteArray& data() const { return data_; }
    int size() const { return static_cast<int>(data_.size()); }
    bool isEmpty() const { return data_.isEmpty(); }

private:
    WaveFormat format_;
    QByteArray data_;
};

}  // namespace vantorel
