// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the sound list on a machine where no sound device can be opened.
#include "sound/SoundDevice.h"
#include "sound/SoundList.h"

#include "HeldOpening.h"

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

// StartSound raises and leaves the device stopped, every time it is tried (the first time
// with the device opened ahead); the list still finds its sounds, and playing them does
// nothing and reports nothing.
TEST_F(NoDevice, StartSoundRaisesAndTheGameStaysSilent)
{
    SoundDevice::openDefaultDeviceAhead();
    SoundDevice sound;
    SoundList list;
    list.setDevice(&sound);
    list.loadStoredSounds();

    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_THROW(sound.start(), Exception);
        EXPECT_FALSE(sound.isStarted());
        Sound* title = nullptr;
        ASSERT_NO_THROW(title = list.find("title"));
        EXPECT_FALSE(title->isReady());
        EXPECT_NO_THROW(title->play(false));
        EXPECT_NO_THROW(title->play(true));
        EXPECT_EQ(title->voiceCount(), 0);
        EXPECT_NO_THROW(sound.stop());
    }
    EXPECT_THROW(list.find("Nothing"), SoundListError);
}

// A start without waiting for a device that then cannot be opened ends stopped, and not
// starting, without raising; a play asked for meanwhile is dropped.
TEST_F(NoDevice, AStartWithoutWaitingEndsSilentWhenNoDeviceOpens)
{
    HeldOpening opening;
    BoundSounds bound;
    ASSERT_NO_THROW(bound.sound.startWithoutWaiting());
    EXPECT_TRUE(bound.sound.isStarting());
    bound.list.play("Title");
    opening.release();
    processEventsUntil([&] { return !bound.sound.isStarting(); });
    EXPECT_FALSE(bound.sound.isStarting());
    EXPECT_FALSE(bound.sound.isStarted());
    EXPECT_EQ(bound.list.find("Title")->voiceCount(), 0);
}

}  // namespace
}  // namespace vantorel
