// Fuzz harness of the RIFF WAVE reader: TWave::LoadFromBytes on any bytes.
#include "FuzzTarget.h"

#include "sound/Wave.h"
#include "platform/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    vantorel::TWave wave;
    try {
        wave.LoadFromBytes(bytes);
    } catch (const vantorel::Exception&) {
        // Refused with a message; the wave stays empty.
        FUZZ_CHECK(wave.Empty());
        return 0;
    }
    // What the sound list relies on when it makes a buffer of the samples.
    const vantorel::TWaveFormat& f = wave.Format();
    FUZZ_CHECK(f.Channels > 0 && f.SamplesPerSec > 0 && f.BlockAlign > 0);
    FUZZ_CHECK(size >= 12 + 8 + 16 + 8 && static_cast<size_t>(wave.Size()) <= size - (12 + 8 + 16 + 8));
    if (f.FormatTag == vantorel::WAVE_FORMAT_PCM)
        FUZZ_CHECK(f.BitsPerSample > 0 && f.BlockAlign == f.Channels * ((f.BitsPerSample + 7) / 8));
    return 0;
}
