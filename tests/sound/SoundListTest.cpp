// Tests of the sound list and the device's start and stop, on OpenAL's silent null device.
#include "sound/SoundDevice.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace vantorel {
namespace {

// OpenAL picks its driver once, at its first call in the process: the silent null device
// here, whatever the environment chose.
class SoundList : public testing::Test {
protected:
    static void SetUpTestSuite() { qputenv("ALSOFT_DRIVERS", "null"); }
};

QStringList names(TDXWaveList& list)
{
    QStringList out;
    for (int i = 0; i < list.Items().Count(); ++i)
        out << list.Items().Items(i).Name;
    return out;
}

// The stored sounds come in stored order, each looked up without regard to case, with the
// settings every sound has: plays once, no limit on copies, own rate, centred, full volume.
TEST_F(SoundList, HoldsTheSevenStoredSoundsFoundWithoutRegardToCase)
{
    TDXWaveList list;
    list.loadStoredSounds();
    EXPECT_EQ(names(list), QStringList({"Title", "Push", "Type", "Hit", "Lose", "Best", "Wrong"}));
    for (int i = 0; i < list.Items().Count(); ++i) {
        const TWaveCollectionItem& item = list.Items().Items(i);
        SCOPED_TRACE(item.Name.toStdString());
        EXPECT_FALSE(item.Looped);
        EXPECT_EQ(item.MaxPlayingCount, 0);
        EXPECT_EQ(item.Frequency, 0);
        EXPECT_EQ(item.Pan, 0);
        EXPECT_EQ(item.Volume, 0);
        EXPECT_FALSE(item.Wave().Empty());
    }
    EXPECT_EQ(list.FindSound("hit")->Name, "Hit");
    EXPECT_EQ(list.FindSound("TITLE")->Name, "Title");
    EXPECT_EQ(list.FindSound("wRoNg"), &list.Items().Items(6));
    // Loading again replaces the items rather than adding to them.
    list.loadStoredSounds();
    EXPECT_EQ(list.Items().Count(), 7);
}

// A name that is not in the list raises EWaveCollectionError with the name in its message.
TEST_F(SoundList, UnknownNameRaisesWithItsName)
{
    TDXWaveList list;
    list.loadStoredSounds();
    try {
        list.FindSound("Hits");
        ADD_FAILURE() << "found";
    } catch (const EWaveCollectionError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Wave 'Hits' が見つかりません"));
    }
    EXPECT_THROW(list.FindSound(""), EWaveCollectionError);
}

// Items are ready exactly while their list is bound to a started device: StartSound makes
// them ready, StopSound frees their voices, and a play while not ready does nothing at all.
TEST_F(SoundList, ItemsAreReadyOnlyWhileTheBoundDeviceIsStarted)
{
    TDXSound sound;
    TDXWaveList list;
    list.setDXSound(&sound);
    list.loadStoredSounds();
    TWaveCollectionItem& type = *list.FindSound("Type");

    EXPECT_FALSE(sound.Started());
    type.Play(false);
    EXPECT_FALSE(type.Initialized());
    EXPECT_EQ(type.voiceCount(), 0);

    sound.StartSound();
    ASSERT_TRUE(sound.Started());
    for (int i = 0; i < list.Items().Count(); ++i)
        EXPECT_TRUE(list.Items().Items(i).Initialized());
    type.Play(false);
    EXPECT_EQ(type.voiceCount(), 1);
    EXPECT_EQ(type.playingCount(), 1);

    // Starting again restarts: the old voices are gone with the old device.
    sound.StartSound();
    EXPECT_TRUE(type.Initialized());
    EXPECT_EQ(type.voiceCount(), 0);
    type.Play(false);

    sound.StopSound();
    EXPECT_FALSE(sound.Started());
    EXPECT_FALSE(type.Initialized());
    EXPECT_EQ(type.voiceCount(), 0);
    type.Play(false);
    EXPECT_EQ(type.voiceCount(), 0);
    sound.StopSound();  // stopping a stopped device does nothing
    EXPECT_FALSE(sound.Started());
}

// Binding, loading and unbinding in any order agree with the device's state, and either side
// may be destroyed first.
TEST_F(SoundList, BindingFollowsTheDevice)
{
    auto sound = std::make_unique<TDXSound>();
    sound->StartSound();
    TDXWaveList list;
    list.loadStoredSounds();
    EXPECT_FALSE(list.Items().Items(0).Initialized());

    list.setDXSound(sound.get());  // bound to a started device: ready at once
    EXPECT_TRUE(list.Items().Items(0).Initialized());
    list.loadStoredSounds();  // loaded while started: ready at once
    EXPECT_TRUE(list.FindSound("Best")->Initialized());
    list.FindSound("Best")->Play(false);

    list.setDXSound(nullptr);
    EXPECT_FALSE(list.FindSound("Best")->Initialized());
    EXPECT_TRUE(sound->Started());

    list.setDXSound(sound.get());
    sound.reset();  // the device goes first: the list is left unbound and not ready
    EXPECT_EQ(list.DXSound(), nullptr);
    EXPECT_FALSE(list.FindSound("Best")->Initialized());
    list.FindSound("Best")->Play(false);
}

} // namespace
} // namespace vantorel
