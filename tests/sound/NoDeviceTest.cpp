// Tests of the sound list on a machine where no sound device can be opened.
#include "sound/SoundDevice.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

class NoDevice : public testing::Test {
protected:
    // An OpenAL driver list naming no real driver: OpenAL Soft then has no playback backend
    // and alcOpenDevice fails, as on a machine without sound. It is read at OpenAL's first
    // call in the process, so it is set before that.
    static void SetUpTestSuite() { qputenv("ALSOFT_DRIVERS", "none-such"); }
};

// StartSound raises and leaves the device stopped, every time it is tried; the list still
// finds its sounds, and playing them does nothing and reports nothing.
TEST_F(NoDevice, StartSoundRaisesAndTheGameStaysSilent)
{
    TDXSound sound;
    TDXWaveList list;
    list.setDXSound(&sound);
    list.loadStoredSounds();

    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_THROW(sound.StartSound(), Exception);
        EXPECT_FALSE(sound.Started());
        TWaveCollectionItem* title = nullptr;
        ASSERT_NO_THROW(title = list.FindSound("title"));
        EXPECT_FALSE(title->Initialized());
        EXPECT_NO_THROW(title->Play(false));
        EXPECT_NO_THROW(title->Play(true));
        EXPECT_EQ(title->voiceCount(), 0);
        EXPECT_NO_THROW(sound.StopSound());
    }
    EXPECT_THROW(list.FindSound("Nothing"), EWaveCollectionError);
}

} // namespace
} // namespace vantorel
