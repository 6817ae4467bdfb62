// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the seven stored sounds and of the generator that makes them.
#include "assets/StoredAssets.h"
#include "sound/Wave.h"
#include "support/RunGenerator.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>

namespace vantorel {
namespace {

struct StoredSound {
    const char* name;
    uint32_t rate;
    int bytes;
};

// The stored order and the binding format of each sound.
const StoredSound kSounds[] = {
    {"Title", 11025, 27386}, {"Push", 11025, 4581},  {"Type", 22050, 6186},   {"Hit", 22050, 1160},
    {"Lose", 11025, 3418},   {"Best", 11025, 23694}, {"Wrong", 22050, 37910},
};

QByteArray storedFile(const StoredSound& s) { return storedAsset(QString::fromLatin1(s.name) + ".wav"); }

uint32_t le32At(const QByteArray& b, int at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}

// Each sound is a RIFF WAVE file of exactly "RIFF", length, "WAVE", a 16-byte fmt chunk and
// the data chunk, then one zero byte; 8-bit unsigned mono PCM at its own rate and length.
TEST(StoredSounds, HaveTheirFormatRateAndSampleCount)
{
    for (const StoredSound& s : kSounds) {
        SCOPED_TRACE(s.name);
        const QByteArray file = storedFile(s);
        const int pad = s.bytes % 2;
        ASSERT_EQ(file.size(), 44 + s.bytes + pad + 1);
        EXPECT_EQ(file.left(4), "RIFF");
        EXPECT_EQ(le32At(file, 4), uint32_t(36 + s.bytes + pad));
        EXPECT_EQ(file.mid(8, 8), "WAVEfmt ");
        EXPECT_EQ(le32At(file, 16), 16u);
        EXPECT_EQ(file.mid(36, 4), "data");
        EXPECT_EQ(file.back(), '\0');

        Wave wave;
        wave.load(file);
        const WaveFormat& f = wave.format();
        EXPECT_EQ(f.formatTag, kWaveFormatPcm);
        EXPECT_EQ(f.channels, 1);
        EXPECT_EQ(f.samplesPerSec, s.rate);
        EXPECT_EQ(f.avgBytesPerSec, s.rate);
        EXPECT_EQ(f.blockAlign, 1);
        EXPECT_EQ(f.bitsPerSample, 8);
        EXPECT_EQ(wave.size(), s.bytes);
    }
}

// The sounds are clean: they start and end on silence (128) without a jump, so neither edge
// clicks; they never reach the ends of the 8-bit range (no clipping); they are clearly
// audible; and they speak at once, a quarter of their peak within the first 50 ms.
TEST(StoredSounds, StartAndEndInSilenceAndNeverClip)
{
    for (const StoredSound& s : kSounds) {
        SCOPED_TRACE(s.name);
        Wave wave;
        wave.load(storedFile(s));
        const auto* x = reinterpret_cast<const unsigned char*>(wave.data().constData());
        const int n = wave.size();
        EXPECT_EQ(x[0], 128);
        EXPECT_EQ(x[n - 1], 128);
        for (int i = 0; i < 8; ++i) {
            EXPECT_LE(std::abs(x[i + 1] - x[i]), 8) << "at the start, sample " << i;
            EXPECT_LE(std::abs(x[n - 1 - i] - x[n - 2 - i]), 8) << "at the end, sample " << i;
        }
        const auto [low, high] = std::minmax_element(x, x + n);
        EXPECT_GT(*low, 0);
        EXPECT_LT(*high, 255);
        const int peak = std::max(128 - *low, *high - 128);
        EXPECT_GE(peak, 48);
        const int early = std::min<int>(n, int(s.rate) / 20);
        int earlyPeak = 0;
        for (int i = 0; i < early; ++i) earlyPeak = std::max(earlyPeak, std::abs(x[i] - 128));
        EXPECT_GE(earlyPeak * 4, peak);
    }
}

// The generator makes the committed files byte for byte, so they can be remade at any time.
TEST(StoredSounds, GeneratorReproducesThemExactly)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_NO_FATAL_FAILURE(vantorel::testing_support::runGenerator(QStringLiteral(SOUNDGEN_PATH), folder.path()));
    for (const StoredSound& s : kSounds) {
        SCOPED_TRACE(s.name);
        QFile made(folder.filePath(QString::fromLatin1(s.name) + ".wav"));
        ASSERT_TRUE(made.open(QIODevice::ReadOnly));
        EXPECT_TRUE(made.readAll() == storedFile(s));
    }
}

}  // namespace
}  // namespace vantorel
