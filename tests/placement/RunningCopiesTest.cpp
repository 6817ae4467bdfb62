// SPDX-License-Identifier: GPL-3.0-or-later
// The places of the other running copies' windows: told through slots that a copy holds locked
// while it runs, gone with the copy however it ends.
#include "placement/RunningPlaces.h"

#include "support/ScopedEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantorel {

namespace {

class RunningCopies : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(runtime.isValid()); }
    QTemporaryDir runtime;
    // The slots in the scratch folder; the variable as it was (unset too) afterwards.
    ScopedEnv runtimeFolder{"XDG_RUNTIME_DIR", QFile::encodeName(runtime.path())};
};

// Two windows of a display shared with other processes, and one of another kind and one on
// another display, which see nothing of them.
TEST_F(RunningCopies, EachCopySeesTheOthersOfItsKindOnItsDisplay)
{
    RunningPlaces first(QStringLiteral("Form1"), QStringLiteral("xcb::7"));
    RunningPlaces second(QStringLiteral("Form1"), QStringLiteral("xcb::7"));
    RunningPlaces otherKind(QStringLiteral("Results"), QStringLiteral("xcb::7"));
    RunningPlaces otherDisplay(QStringLiteral("Form1"), QStringLiteral("xcb::8"));
    for (RunningPlaces* places : {&first, &second, &otherKind, &otherDisplay}) EXPECT_TRUE(places->holdsSlot());
    EXPECT_TRUE(second.others().isEmpty()) << "nothing told yet";

    first.tell({QPoint(390, 130), 24});
    EXPECT_EQ(second.others(), (QList<StandingWindow>{{QPoint(390, 130), 24}}));
    EXPECT_TRUE(first.others().isEmpty());
    EXPECT_TRUE(otherKind.others().isEmpty());
    EXPECT_TRUE(otherDisplay.others().isEmpty());
    first.tell({QPoint(-5, 1000), 0});
    EXPECT_EQ(second.others(), (QList<StandingWindow>{{QPoint(-5, 1000), 0}}));
    second.tell({QPoint(414, 154), 24});
    EXPECT_EQ(first.others(), (QList<StandingWindow>{{QPoint(414, 154), 24}}));

    // A copy that ends frees its slot: the next one takes it, and what was told there is gone.
    {
        RunningPlaces third(QStringLiteral("Form1"), QStringLiteral("xcb::7"));
        third.tell({QPoint(1, 2), 3});
        EXPECT_EQ(first.others().size(), 2);
    }
    EXPECT_EQ(first.others(), (QList<StandingWindow>{{QPoint(414, 154), 24}}));
    RunningPlaces fourth(QStringLiteral("Form1"), QStringLiteral("xcb::7"));
    EXPECT_EQ(first.others(), (QList<StandingWindow>{{QPoint(414, 154), 24}}))
        << "the third's place is not the fourth's";
}

// Another process: seen while it runs, gone once it is killed.
TEST_F(RunningCopies, AKilledCopyIsSeenNoMore)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RunningPlaces places(QStringLiteral("Form1"), QStringLiteral("xcb::7"));
        places.tell({QPoint(100, 80), 22});
        [[maybe_unused]] const ssize_t told = ::write(ready[1], "r", 1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    RunningPlaces here(QStringLiteral("Form1"), QStringLiteral("xcb::7"));
    EXPECT_EQ(here.others(), (QList<StandingWindow>{{QPoint(100, 80), 22}}));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(here.others().isEmpty());
    // Its slot's file went with that look, and this copy's goes as it ends.
    EXPECT_EQ(QDir(runtime.path()).entryList(QDir::Files).size(), 1);
}

// Copies that end leave no file behind.
TEST_F(RunningCopies, NothingLeftBehind)
{
    {
        RunningPlaces first(QStringLiteral("Form1"), QStringLiteral("xcb::7"));
        RunningPlaces second(QStringLiteral("Form1"), QStringLiteral("xcb::7"));
        first.tell({QPoint(1, 1), 1});
        EXPECT_EQ(QDir(runtime.path()).entryList(QDir::Files).size(), 2);
    }
    EXPECT_TRUE(QDir(runtime.path()).entryList(QDir::Files).isEmpty());
}

// Without a display shared with other processes, the windows are this process's alone.
TEST_F(RunningCopies, WithoutASharedDisplayTheProcessAlone)
{
    RunningPlaces first(QStringLiteral("Form1"), QString());
    RunningPlaces second(QStringLiteral("Form1"), QString());
    first.tell({QPoint(7, 8), 0});
    EXPECT_EQ(second.others(), (QList<StandingWindow>{{QPoint(7, 8), 0}}));
    EXPECT_TRUE(QDir(runtime.path()).isEmpty()) << "no file kept";
}

}  // namespace
}  // namespace vantorel
