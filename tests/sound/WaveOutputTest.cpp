// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of playback through OpenAL's real mixer, captured by its wave-file writer.
#include "sound/SoundDevice.h"
#include "sound/SoundList.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace vantorel {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// What the device wrote: the channels summed, one value per output frame.
struct Capture {
    double rate = 0;
    std::vector<float> samples;

    int firstSound() const
    {
        for (size_t i = 0; i < samples.size(); ++i)
            if (samples[i] != 0.0f) return int(i);
        return -1;
    }
    int lastSound() const
    {
        for (size_t i = samples.size(); i-- > 0;)
            if (samples[i] != 0.0f) return int(i);
        return -1;
    }
};

class WaveOutput : public testing::Test {
protected:
    // OpenAL reads its settings once, at its first call in the process: point it at the
    // wave writer before that, whatever the environment chose.
    static void SetUpTestSuite()
    {
        static QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        QFile source(QStringLiteral(WAVE_CONF_TEMPLATE));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        output_ = folder.filePath("output.wav");
        QByteArray conf = source.readAll().replace("@OUTPUT@", output_.toUtf8());
        const QString confPath = folder.filePath("alsoft.conf");
        QFile target(confPath);
        ASSERT_TRUE(target.open(QIODevice::WriteOnly));
        target.write(conf);
        target.close();
        qputenv("ALSOFT_CONF", confPath.toUtf8());
        qputenv("ALSOFT_DRIVERS", "wave");
    }

    void SetUp() override
    {
        list_.setDevice(&sound_);
        list_.loadStoredSounds();
    }

    // Stops the device, which closes the file, and reads what was written.
    Capture stopAndCapture()
    {
        sound_.stop();
        QFile file(output_);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "the wave writer made no file";
        Wave wave;
        wave.load(file.readAll());
        const WaveFormat& f = wave.format();
        EXPECT_EQ(f.bitsPerSample, 32);  // float32, as configured
        Capture capture;
        capture.rate = f.samplesPerSec;
        const int frames = wave.size() / f.blockAlign;
        capture.samples.resize(size_t(frames));
        for (int i = 0; i < frames; ++i) {
            float sum = 0;
            for (int c = 0; c < f.channels; ++c) {
                float v;
                std::memcpy(&v, wave.data().constData() + i * f.blockAlign + c * 4, 4);
                sum += v;
            }
            capture.samples[size_t(i)] = sum;
        }
        return capture;
    }

    static void waitUntilIdle(const Sound& item)
    {
        const auto deadline = Clock::now() + 5s;
        while (item.playingCount() > 0 && Clock::now() < deadline) std::this_thread::sleep_for(5ms);
        ASSERT_EQ(item.playingCount(), 0);
    }

    static inline QString output_;
    SoundDevice sound_;
    SoundList list_;
};

// A second play of a sound that is still playing goes to a second voice: both are heard,
// mixed, the first running to its end. Once both have ended, a later play takes one of those
// voices again instead of making a third.
TEST_F(WaveOutput, TwoQuickPlaysAreMixedAndLaterPlaysReuseTheirVoices)
{
    Sound& type = *list_.find("Type");

    // The sound alone, as the mixer renders it; waiting mode returns once it has ended.
    sound_.start();
    type.play(true);
    EXPECT_EQ(type.playingCount(), 0);
    std::this_thread::sleep_for(20ms);
    const Capture alone = stopAndCapture();
    const int aloneStart = alone.firstSound();
    ASSERT_GE(aloneStart, 0) << "nothing was played";
    const std::vector<float> single(alone.samples.begin() + aloneStart, alone.samples.begin() + alone.lastSound() + 1);

    sound_.start();
    type.play(false);
    std::this_thread::sleep_for(50ms);
    type.play(false);
    EXPECT_EQ(type.voiceCount(), 2);
    EXPECT_EQ(type.playingCount(), 2);
    waitUntilIdle(type);
    type.play(false);
    EXPECT_EQ(type.voiceCount(), 2);
    EXPECT_EQ(type.playingCount(), 1);
    const Capture both = stopAndCapture();

    // The capture must be the single sound plus itself delayed by about 50 ms (the delay is
    // found, since the mixer starts a sound on its next period). Had the second play cut or
    // restarted the first, the first's last 230 ms would be missing from the sum.
    const int start = both.firstSound();
    ASSERT_GE(start, 0);
    const int n = int(single.size());
    auto at = [&](int t) { return t >= 0 && t < n ? double(single[size_t(t)]) : 0.0; };
    double bestResidual = INFINITY, energy = 0;
    int bestDelay = 0;
    for (int delay = int(0.02 * both.rate); delay <= int(0.25 * both.rate); ++delay) {
        double residual = 0, e = 0;
        for (int t = 0; t < n + delay; ++t) {
            const size_t i = size_t(start + t);
            const double x = i < both.samples.size() ? both.samples[i] : 0.0;
            const double d = x - at(t) - at(t - delay);
            residual += d * d;
            e += x * x;
        }
        if (residual < bestResidual) {
            bestResidual = residual;
            bestDelay = delay;
            energy = e;
        }
    }
    ASSERT_GT(energy, 0.0);
    EXPECT_LT(bestResidual / energy, 1e-6) << "best fit at a delay of " << bestDelay << " frames";
}

// StopSound while the long "Best" plays silences it at once and frees its voices; started
// again, the device is quiet until the next play, which sounds as usual.
TEST_F(WaveOutput, StopSoundWhileBestPlaysSilencesAtOnce)
{
    Sound& best = *list_.find("Best");
    sound_.start();
    const auto played = Clock::now();
    best.play(false);
    std::this_thread::sleep_for(300ms);
    const double playedFor = std::chrono::duration<double>(Clock::now() - played).count();
    const Capture cut = stopAndCapture();
    EXPECT_FALSE(best.isReady());
    EXPECT_EQ(best.voiceCount(), 0);

    ASSERT_GE(cut.firstSound(), 0) << "nothing was played";
    const double sounded = (cut.lastSound() - cut.firstSound() + 1) / cut.rate;
    // The writer mixes in real time, a period at a time: nothing past the stop.
    EXPECT_LT(sounded, playedFor + 0.02);
    EXPECT_LT(sounded, 1.0) << "\"Best\" lasts 2.15 s";

    sound_.start();
    std::this_thread::sleep_for(100ms);
    list_.find("Type")->play(true);
    const Capture again = stopAndCapture();
    ASSERT_GE(again.firstSound(), 0) << "the later play was not heard";
    EXPECT_GE(again.firstSound() / again.rate, 0.08) << "something sounded before the play";
}

// While no window of the program is active the output is silent, yet the voices go on: the
// long "Best", played while inactive, is heard from the moment of activation, from where it has
// got to, and ends when it would have ended anyway. Set before the device starts, the state
// holds once it has started.
TEST_F(WaveOutput, SilentWhileInactiveAndHeardOnActivation)
{
    Sound& best = *list_.find("Best");
    const double bestSeconds = best.wave().size() / double(best.wave().format().avgBytesPerSec);
    sound_.setApplicationActive(false);
    sound_.start();
    const auto opened = Clock::now();
    auto since = [&](Clock::time_point t) { return std::chrono::duration<double>(t - opened).count(); };
    std::this_thread::sleep_for(50ms);
    const auto played = Clock::now();
    best.play(false);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(best.playingCount(), 1) << "the voice must go on while unheard";
    const auto activated = Clock::now();
    sound_.setApplicationActive(true);
    EXPECT_TRUE(sound_.isAudible());
    waitUntilIdle(best);
    const Capture capture = stopAndCapture();

    // The writer's file starts when the device opens and runs in real time, a period at a time.
    ASSERT_GE(capture.firstSound(), 0) << "nothing was heard after activation";
    const double heardFrom = capture.firstSound() / capture.rate;
    const double heardTo = (capture.lastSound() + 1) / capture.rate;
    EXPECT_GT(heardFrom, since(activated) - 0.03) << "heard while inactive";
    EXPECT_LT(heardFrom, since(activated) + 0.08) << "not heard at once on activation";
    EXPECT_NEAR(heardTo, since(played) + bestSeconds, 0.08) << "the voice did not play on from where it was";
}

}  // namespace
}  // namespace vantorel
