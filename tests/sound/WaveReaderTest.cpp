// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the RIFF WAVE reader: what it takes, what it skips, what it rejects.
#include "platform/Exception.h"
#include "sound/Wave.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace vantorel {
namespace {

QByteArray le16(uint16_t v)
{
    QByteArray b(2, '\0');
    b[0] = char(v & 0xFF);
    b[1] = char(v >> 8);
    return b;
}

QByteArray le32(uint32_t v) { return le16(uint16_t(v & 0xFFFF)) + le16(uint16_t(v >> 16)); }

// A chunk with its size field; an odd body gets its pad byte unless told otherwise.
QByteArray chunk(const char* id, const QByteArray& body, bool pad = true,
                 std::optional<uint32_t> forgedSize = std::nullopt)
{
    QByteArray c = QByteArray(id, 4) + le32(forgedSize.value_or(uint32_t(body.size()))) + body;
    if (pad && body.size() % 2) c += '\0';
    return c;
}

QByteArray fmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t align, uint16_t bits)
{
    return le16(tag) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits);
}

QByteArray mono8(uint32_t rate = 11025) { return chunk("fmt ", fmtBody(1, 1, rate, 1, 8)); }

QByteArray riff(const QByteArray& chunks, std::optional<uint32_t> length = std::nullopt)
{
    return "RIFF" + le32(length.value_or(uint32_t(4 + chunks.size()))) + "WAVE" + chunks;
}

const QByteArray samples("\x80\x90\xA0\x90\x80", 5);  // odd on purpose: the pad byte matters

// Well-formed files and the liberties a reader must allow: the format and the samples come
// out whatever surrounds them, and the RIFF length is never trusted.
TEST(WaveReader, TakesFormatAndDataWhateverSurroundsThem)
{
    const struct {
        const char* name;
        QByteArray bytes;
    } rows[] = {
        {"plain", riff(mono8() + chunk("data", samples))},
        {"followed by one zero byte", riff(mono8() + chunk("data", samples)) + '\0'},
        {"other chunks skipped, odd ones with their pad byte",
         riff(chunk("LIST", "abc") + mono8() + chunk("fact", le32(5)) + chunk("junk", "x") + chunk("data", samples) +
              chunk("cue ", "zz"))},
        {"data before fmt", riff(chunk("data", samples) + mono8())},
        {"fmt longer than 16 bytes",
         riff(chunk("fmt ", fmtBody(1, 1, 11025, 1, 8) + le16(0)) + chunk("data", samples))},
        {"RIFF length 0", riff(mono8() + chunk("data", samples), 0)},
        {"RIFF length far too large", riff(mono8() + chunk("data", samples), 0xFFFFFFF0u)},
        {"last odd chunk without its pad byte", riff(mono8() + chunk("data", samples, false))},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Wave wave;
        ASSERT_NO_THROW(wave.load(row.bytes));
        EXPECT_EQ(wave.data(), samples);
        EXPECT_EQ(wave.format().formatTag, 1);
        EXPECT_EQ(wave.format().channels, 1);
        EXPECT_EQ(wave.format().samplesPerSec, 11025u);
        EXPECT_EQ(wave.format().blockAlign, 1);
        EXPECT_EQ(wave.format().bitsPerSample, 8);
    }
}

// Truncated, forged and inconsistent files raise an Exception that says what is wrong, and a
// failed read leaves the wave as it was.
TEST(WaveReader, RejectsTruncatedForgedAndInconsistentFiles)
{
    const QByteArray data = chunk("data", samples);
    const struct {
        const char* name;
        QByteArray bytes;
        const char* fault;
    } rows[] = {
        {"empty", QByteArray(), "too few"},
        {"header cut short", QByteArray("RIFF\0\0\0\0WAV", 11), "too few"},
        {"not RIFF", "RIFX" + le32(4) + "WAVE" + mono8() + data, "\"RIFF\""},
        {"not WAVE", "RIFF" + le32(4) + "AVI " + mono8() + data, "\"WAVE\""},
        {"no chunks", riff(QByteArray()), "no fmt"},
        {"no fmt chunk", riff(chunk("LIST", "ab") + data), "no fmt"},
        {"no data chunk", riff(mono8() + chunk("LIST", "ab")), "no data"},
        {"zero-size fmt chunk", riff(chunk("fmt ", QByteArray()) + data), "fewer than 16"},
        {"short fmt chunk", riff(chunk("fmt ", fmtBody(1, 1, 11025, 1, 8).left(14)) + data), "fewer than 16"},
        {"0 channels", riff(chunk("fmt ", fmtBody(1, 0, 11025, 1, 8)) + data), "0 channels"},
        {"sample rate 0", riff(chunk("fmt ", fmtBody(1, 1, 0, 1, 8)) + data), "sample rate of 0"},
        {"block size 0", riff(chunk("fmt ", fmtBody(1, 1, 11025, 0, 8)) + data), "block size of 0"},
        {"0 bits", riff(chunk("fmt ", fmtBody(1, 1, 11025, 1, 0)) + data), "0 bits"},
        {"block size not the frame size", riff(chunk("fmt ", fmtBody(1, 2, 11025, 2, 16)) + data), "does not match"},
        {"two fmt chunks", riff(mono8() + mono8() + data), "two fmt"},
        {"data one byte past the end", riff(mono8() + chunk("data", samples, false, 6)), "claims 6"},
        {"data cut off mid-way", riff(mono8() + data).left(44 + 2), "claims 5"},
        {"fmt cut off mid-way", riff(mono8()).left(12 + 8 + 10), "claims 16"},
        {"skipped chunk forged past the end", riff(chunk("LIST", "ab", true, 1000) + mono8() + data), "claims 1000"},
        // 12 + 8 + 0xFFFFFFF8 wraps to 12 in 32 bits: a reader adding in 32 bits would loop here
        // or read the header again as a body.
        {"size that wraps around 32 bits", riff(chunk("LIST", "", true, 0xFFFFFFF8u) + mono8() + data),
         "claims 4294967288"},
        {"largest size", riff(mono8() + chunk("data", samples, true, 0xFFFFFFFFu)), "claims 4294967295"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Wave wave;
        wave.load(riff(mono8(22050) + chunk("data", "kept")));
        try {
            wave.load(row.bytes);
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.message().startsWith("wave: ")) << e.what();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(row.fault))) << e.what();
        }
        EXPECT_EQ(wave.data(), QByteArray("kept"));
        EXPECT_EQ(wave.format().samplesPerSec, 22050u);
    }
}

// Every cut of a file before the end of its samples is rejected; a cut after them only drops
// what the reader does not need. (Run under the sanitizers this also shows no read strays.)
TEST(WaveReader, EveryTruncationBeforeTheSamplesEndIsRejected)
{
    const QByteArray file = riff(chunk("LIST", "abc") + mono8() + chunk("data", samples)) + '\0';
    const int samplesEnd = 12 + 12 + 24 + 8 + int(samples.size());
    for (int length = 0; length < file.size(); ++length) {
        SCOPED_TRACE(length);
        Wave wave;
        // A detached copy, so the reader cannot see past the cut.
        const QByteArray cut(file.constData(), length);
        if (length < samplesEnd) {
            EXPECT_THROW(wave.load(cut), Exception);
        } else {
            ASSERT_NO_THROW(wave.load(cut));
            EXPECT_EQ(wave.data(), samples);
        }
    }
}

}  // namespace
}  // namespace vantorel
