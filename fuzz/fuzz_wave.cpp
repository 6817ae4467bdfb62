// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz harness of the RIFF WAVE reader: Wave::load on any bytes.
#include "FuzzTarget.h"

#include "platform/Exception.h"
#include "sound/Wave.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    vantorel::Wave wave;
    try {
        wave.load(bytes);
    } catch (const vantorel::Exception&) {
        // Refused with a message; the wave stays empty.
        FUZZ_CHECK(wave.isEmpty());
        return 0;
    }
    // What the sound list relies on when it makes a buffer of the samples.
    const vantorel::WaveFormat& f = wave.format();
    FUZZ_CHECK(f.channels > 0 && f.samplesPerSec > 0 && f.blockAlign > 0);
    FUZZ_CHECK(size >= 12 + 8 + 16 + 8 && static_cast<size_t>(wave.size()) <= size - (12 + 8 + 16 + 8));
    if (f.formatTag == vantorel::kWaveFormatPcm)
        FUZZ_CHECK(f.bitsPerSample > 0 && f.blockAlign == f.channels * ((f.bitsPerSample + 7) / 8));
    return 0;
}
