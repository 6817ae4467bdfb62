// SPDX-License-Identifier: GPL-3.0-or-later
// What the sound threads' priority tests ask of the scheduler.
#pragma once

#include <sched.h>
#include <sys/types.h>
#include <thread>

namespace vantorel {

// The scheduling policy of `thread` (0: the calling one), without SCHED_RESET_ON_FORK.
inline int policyOf(pid_t thread) { return sched_getscheduler(thread) & ~SCHED_RESET_ON_FORK; }

// Whether this process may give a thread real-time priority at all (tried on a thread of its own).
inline bool realTimeAllowed()
{
    bool allowed = false;
    std::thread probe([&] {
        sched_param priority{};
        priority.sched_priority = sched_get_priority_min(SCHED_RR);
        allowed = sched_setscheduler(0, SCHED_RR, &priority) == 0;
    });
    probe.join();
    return allowed;
}

}  // namespace vantorel
