// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the sound list and the device's start and stop, on OpenAL's silent null device.
#include "sound/SoundList.h"
#include "sound/SoundDevice.h"

#include "HeldOpening.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace vantorel {
namespace {

// OpenAL picks its driver once, at its first call in the process: the silent null device
// here, whatever the environment chose.
class SoundLists : public testing::Test {
protected:
    static void SetUpTestSuite() { qputenv("ALSOFT_DRIVERS", "null"); }
};

QStringList names(SoundList& list)
{
    QStringList out;
    for (int i = 0; i < list.items().count(); ++i) out << list.items().at(i).name;
    return out;
}

// The stored sounds come in stored order, each looked up without regard to case, with the
// settings every sound has: plays once, no limit on copies, own rate, centred, full volume.
TEST_F(SoundLists, HoldsTheSevenStoredSoundsFoundWithoutRegardToCase)
{
    SoundList list;
    list.loadStoredSounds();
    EXPECT_EQ(names(list), QStringList({"Title", "Push", "Type", "Hit", "Lose", "Best", "Wrong"}));
    for (int i = 0; i < list.items().count(); ++i) {
        const Sound& item = list.items().at(i);
        SCOPED_TRACE(item.name.toStdString());
        EXPECT_FALSE(item.looped);
        EXPECT_EQ(item.maxPlayingCount, 0);
        EXPECT_EQ(item.frequency, 0);
        EXPECT_EQ(item.pan, 0);
        EXPECT_EQ(item.volume, 0);
        EXPECT_FALSE(item.wave().isEmpty());
    }
    EXPECT_EQ(list.find("hit")->name, "Hit");
    EXPECT_EQ(list.find("TITLE")->name, "Title");
    EXPECT_EQ(list.find("wRoNg"), &list.items().at(6));
    // Loading again replaces the items rather than adding to them.
    list.loadStoredSounds();
    EXPECT_EQ(list.items().count(), 7);
}

// A name that is not in the list raises SoundListError with the name in its message.
TEST_F(SoundLists, UnknownNameRaisesWithItsName)
{
    SoundList list;
    list.loadStoredSounds();
    try {
        list.find("Hits");
        ADD_FAILURE() << "found";
    } catch (const SoundListError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Wave 'Hits' が見つかりません"));
    }
    EXPECT_THROW(list.find(""), SoundListError);
}

// Items are ready exactly while their list is bound to a started device: StartSound makes
// them ready, StopSound frees their voices, and a play while not ready does nothing at all.
TEST_F(SoundLists, ItemsAreReadyOnlyWhileTheBoundDeviceIsStarted)
{
    SoundDevice sound;
    SoundList list;
    list.setDevice(&sound);
    list.loadStoredSounds();
    Sound& type = *list.find("Type");

    EXPECT_FALSE(sound.isStarted());
    type.play(false);
    EXPECT_FALSE(type.isReady());
    EXPECT_EQ(type.voiceCount(), 0);

    sound.start();
    ASSERT_TRUE(sound.isStarted());
    for (int i = 0; i < list.items().count(); ++i) EXPECT_TRUE(list.items().at(i).isReady());
    type.play(false);
    EXPECT_EQ(type.voiceCount(), 1);
    EXPECT_EQ(type.playingCount(), 1);

    // Starting again restarts: the old voices are gone with the old device.
    sound.start();
    EXPECT_TRUE(type.isReady());
    EXPECT_EQ(type.voiceCount(), 0);
    type.play(false);

    sound.stop();
    EXPECT_FALSE(sound.isStarted());
    EXPECT_FALSE(type.isReady());
    EXPECT_EQ(type.voiceCount(), 0);
    type.play(false);
    EXPECT_EQ(type.voiceCount(), 0);
    sound.stop();  // stopping a stopped device does nothing
    EXPECT_FALSE(sound.isStarted());
}

// A device opened ahead on the worker is the one the next start takes; any later start, and
// a start on another device object, opens its own.
TEST_F(SoundLists, ADeviceOpenedAheadIsTakenByOneStart)
{
    SoundDevice::openDefaultDeviceAhead();
    SoundDevice sound;
    SoundList list;
    list.setDevice(&sound);
    list.loadStoredSounds();
    sound.start();
    ASSERT_TRUE(sound.isStarted());
    list.find("Type")->play(false);
    EXPECT_EQ(list.find("Type")->playingCount(), 1);
    sound.start();
    EXPECT_TRUE(sound.isStarted());
    SoundDevice other;
    other.start();
    EXPECT_TRUE(other.isStarted());
    other.stop();
    sound.stop();
    EXPECT_FALSE(sound.isStarted());
}

// A start that does not wait returns while the device is still being opened; a play asked for
// meanwhile is heard once the device is taken, on the event loop.
TEST_F(SoundLists, AStartWithoutWaitingPlaysWhatWasAskedOnceTheDeviceIsOpen)
{
    HeldOpening opening;
    BoundSounds bound;
    SoundDevice& sound = bound.sound;
    sound.startWithoutWaiting();
    EXPECT_TRUE(sound.isStarting());
    EXPECT_FALSE(sound.isStarted());
    bound.list.play("Title");
    EXPECT_EQ(bound.list.find("Title")->playingCount(), 0);

    opening.release();
    processEventsUntil([&] { return sound.isStarted(); });
    ASSERT_TRUE(sound.isStarted());
    EXPECT_FALSE(sound.isStarting());
    EXPECT_EQ(bound.list.find("Title")->playingCount(), 1);
    EXPECT_EQ(bound.list.find("Type")->playingCount(), 0);
    sound.stop();
}

// A stop while starting forgets the plays asked for and takes nothing: the device opened ahead
// is the next start's. With nothing being opened, a start without waiting is a start.
TEST_F(SoundLists, AStopWhileStartingLeavesTheOpenedDeviceToTheNextStart)
{
    HeldOpening opening;
    BoundSounds bound;
    SoundDevice& sound = bound.sound;
    sound.startWithoutWaiting();
    bound.list.play("Type");
    sound.stop();
    EXPECT_FALSE(sound.isStarting());
    opening.release();
    processEventsUntil([] { return false; }, 300);  // the opening ends here; nothing may start
    EXPECT_FALSE(sound.isStarted());

    sound.start();
    ASSERT_TRUE(sound.isStarted());
    EXPECT_EQ(bound.list.find("Type")->playingCount(), 0);
    sound.stop();
    sound.startWithoutWaiting();
    EXPECT_TRUE(sound.isStarted());
    sound.stop();
}

// Binding, loading and unbinding in any order agree with the device's state, and either side
// may be destroyed first.
TEST_F(SoundLists, BindingFollowsTheDevice)
{
    auto sound = std::make_unique<SoundDevice>();
    sound->start();
    SoundList list;
    list.loadStoredSounds();
    EXPECT_FALSE(list.items().at(0).isReady());

    list.setDevice(sound.get());  // bound to a started device: ready at once
    EXPECT_TRUE(list.items().at(0).isReady());
    list.loadStoredSounds();  // loaded while started: ready at once
    EXPECT_TRUE(list.find("Best")->isReady());
    list.find("Best")->play(false);

    list.setDevice(nullptr);
    EXPECT_FALSE(list.find("Best")->isReady());
    EXPECT_TRUE(sound->isStarted());

    list.setDevice(sound.get());
    sound.reset();  // the device goes first: the list is left unbound and not ready
    EXPECT_EQ(list.device(), nullptr);
    EXPECT_FALSE(list.find("Best")->isReady());
    list.find("Best")->play(false);
}

}  // namespace
}  // namespace vantorel
