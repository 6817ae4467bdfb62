// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the sound threads' priority: where the process may use real-time scheduling, the
// threads OpenAL Soft starts for the device run at real-time priority and the game's own stay
// as they were; elsewhere the device starts as before (RealtimeKit's part: RealtimeKitTest.cpp).
#include "RealTimeScheduling.h"
#include "sound/SoundDevice.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <chrono>
#include <filesystem>
#include <sched.h>
#include <set>
#include <string>
#include <thread>

namespace vantorel {
namespace {

std::set<std::string> realTimeThreads()
{
    std::set<std::string> ids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        const std::string id = entry.path().filename().string();
        const int policy = policyOf(static_cast<pid_t>(std::stol(id)));
        if (policy == SCHED_RR || policy == SCHED_FIFO) ids.insert(id);
    }
    return ids;
}

// Whether every real-time thread has gone, within a second: a thread that was joined can stay
// listed in /proc a moment longer, until the kernel has reaped it.
bool realTimeThreadsGone()
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (realTimeThreads().empty()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class SoundThreads : public testing::Test {
protected:
    // Without a bus, so that RealtimeKit, where the machine has it, raises nothing meanwhile.
    static void SetUpTestSuite()
    {
        qputenv("ALSOFT_DRIVERS", "null");
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/vantorel-test");
    }
};

// Started twice (the second start opens a new device with a new mixer): each time OpenAL's
// threads of that device are real-time, the test's own thread is not, and stopping leaves no
// real-time thread behind.
TEST_F(SoundThreads, TheMixerRunsAtRealTimePriorityWhereAllowed)
{
    const bool allowed = realTimeAllowed();
    SoundDevice sound;
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        ASSERT_NO_THROW(sound.start());
        const std::set<std::string> raised = realTimeThreads();
        EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
        if (allowed)
            EXPECT_FALSE(raised.empty());
        else
            EXPECT_TRUE(raised.empty());
        sound.stop();
        EXPECT_TRUE(realTimeThreadsGone());
    }
    if (!allowed) GTEST_SKIP() << "this process may not use real-time scheduling: the device started as before";
}

}  // namespace
}  // namespace vantorel
