// SPDX-License-Identifier: GPL-3.0-or-later
// The RIFF WAVE reader.
#include "sound/Wave.h"

#include "platform/Exception.h"

#include <QString>
#include <algorithm>

namespace vantorel {

namespace {

[[noreturn]] void fail(const QString& fault) { throw Exception(QStringLiteral("wave: %1").arg(fault)); }

uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint32_t le32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// A chunk id for messages; ids are meant to be printable ASCII but forged ones need not be.
QString chunkName(const unsigned char* p)
{
    QString name;
    for (int i = 0; i < 4; ++i) {
        if (p[i] >= 0x20 && p[i] < 0x7F)
            name += QChar(p[i]);
        else
            name += QStringLiteral("\\x%1").arg(p[i], 2, 16, QChar('0'));
    }
    return name;
}

WaveFormat readFormat(const unsigned char* p, uint32_t size)
{
    if (size < 16) fail(QStringLiteral("the fmt chunk has %1 bytes, fewer than 16").arg(size));
    WaveFormat f;
    f.formatTag = le16(p);
    f.channels = le16(p + 2);
    f.samplesPerSec = le32(p + 4);
    f.avgBytesPerSec = le32(p + 8);
    f.blockAlign = le16(p + 12);
    f.bitsPerSample = le16(p + 14);
    if (f.channels == 0) fail(QStringLiteral("the format has 0 channels"));
    if (f.samplesPerSec == 0) fail(QStringLiteral("the format has a sample rate of 0"));
    if (f.blockAlign == 0) fail(QStringLiteral("the format has a block size of 0"));
    // For the sample formats the frame size follows from channels and depth; a mismatch would
    // split the data into wrong frames. (The byte rate is not used, so it is not checked.)
    const bool sampled =
        f.formatTag == kWaveFormatPcm || f.formatTag == kWaveFormatIeeeFloat || f.formatTag == kWaveFormatExtensible;
    if (sampled) {
        if (f.bitsPerSample == 0) fail(QStringLiteral("the format has 0 bits per sample"));
        const uint32_t frame = uint32_t(f.channels) * ((f.bitsPerSample + 7u) / 8u);
        if (f.blockAlign != frame)
            fail(QStringLiteral("the block size %1 does not match %2 channels of %3 bits")
                     .arg(f.blockAlign)
                     .arg(f.channels)
                     .arg(f.bitsPerSample));
    }
    return f;
}

}  // namespace

void Wave::load(const QByteArray& bytes)
{
    const auto* base = reinterpret_cast<const unsigned char*>(bytes.constData());
    const uint64_t total = static_cast<uint64_t>(bytes.size());
    if (total < 12) fail(QStringLiteral("%1 bytes are too few for a RIFF header").arg(total));
    if (bytes.left(4) != "RIFF") fail(QStringLiteral("the data does not start with \"RIFF\""));
    if (bytes.mid(8, 4) != "WAVE") fail(QStringLiteral("the RIFF form is not \"WAVE\""));

    bool haveFormat = false, haveData = false;
    WaveFormat format;
    QByteArray data;
    uint64_t pos = 12;
    while (!(haveFormat && haveData) && total - pos >= 8) {
        const unsigned char* header = base + pos;
        const uint32_t size = le32(header + 4);
        const uint64_t body = pos + 8;
        // 64-bit sums: a forged size near 4 GiB must not wrap around.
        if (body + size > total)
            fail(QStringLiteral("the chunk '%1' at byte %2 claims %3 bytes, but only %4 follow")
                     .arg(chunkName(header))
                     .arg(pos)
                     .arg(size)
                     .arg(total - body));
        if (std::equal(header, header + 4, "fmt ")) {
            if (haveFormat) fail(QStringLiteral("there are two fmt chunks"));
            format = readFormat(base + body, size);
            haveFormat = true;
        } else if (std::equal(header, header + 4, "data")) {
            if (haveData) fail(QStringLiteral("there are two data chunks"));
            data = bytes.mid(static_cast<qsizetype>(body), static_cast<qsizetype>(size));
            haveData = true;
        }
        // Odd sizes are followed by a pad byte, which a last chunk may lack.
        pos = std::min(body + size + (size & 1u), total);
    }
    if (!haveFormat) fail(QStringLiteral("there is no fmt chunk"));
    if (!haveData) fail(QStringLiteral("there is no data chunk"));
    format_ = format;
    data_ = std::move(data);
}

}  // namespace vantorel
