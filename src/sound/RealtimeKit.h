// SPDX-License-Identifier: GPL-3.0-or-later
// Real-time priority for the sound threads through RealtimeKit, where the process may not set it
// itself.
#pragma once

#include <chrono>
#include <sys/types.h>
#include <vector>

namespace vantorel {

// A thread of this process, with the time it started (in clock ticks since boot), so that a
// thread that has ended and whose id the kernel gave to a new thread is not the one raised.
struct ProcessThread {
    pid_t id = 0;
    unsigned long long startTime = 0;
};

// The thread `id` of this process as it is now; a startTime of 0 when there is none.
ProcessThread processThread(pid_t id);

// Asks RealtimeKit (org.freedesktop.RealtimeKit1 on the system bus) to make each thread
// real-time (SCHED_RR at the lowest priority, as the program sets it where it may), and where
// it refuses, to raise its nice level instead. Returns at once: the requests are made on a
// thread of their own, "sound-rtkit", each batch over a bus connection of its own (RealtimeKit
// grants by the connection's process), after the process's RLIMIT_RTTIME has been set within
// RealtimeKit's bound (it refuses a process without one). Without a system bus or without
// RealtimeKit nothing changes; what was asked and answered goes to the "vantorel.sound"
// logging category only.
void askRealtimeKitToRaise(std::vector<ProcessThread> threads);

// Waits at most `timeout` until every request handed over so far has been answered or given
// up; whether they all were.
bool waitForRealtimeKitAnswers(std::chrono::milliseconds timeout);

}  // namespace vantorel
