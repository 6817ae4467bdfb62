// SPDX-License-Identifier: GPL-3.0-or-later
// The headless session: every seam a run without a user needs, installed for its lifetime.
#pragma once

#include "replay/FaultInjectingFileSystem.h"
#include "replay/RecordingModalUi.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace vantorel {

// While it lives: timers fire only when stepped by hand (trigger()), the letter clock reads
// `clock` (or `clockSource` when set), the game clock reads `gameClock`, the wall clock reads
// the time of day `clock` holds on 2000-01-01 in UTC+9, modal boxes go to `boxes`, the file
// routines pass through `files` (disarmed, it changes nothing) and every sound played is told
// to `onSound`. Its end puts back the timers, the system clocks, the desktop boxes, the real
// file system and no observer. One at a time.
class HeadlessSession {
public:
    HeadlessSession();
    ~HeadlessSession();
    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;

    RecordingModalUi boxes;
    FaultInjectingFileSystem files;
    uint32_t clock = 0;                     // milliseconds of the day, UTC
    std::function<uint32_t()> clockSource;  // overrides `clock` when set
    int64_t gameClock = 0;                  // milliseconds of the game clock, moved on by hand
    std::function<void(const QString& name)> onSound;

private:
    ScopedFileSystem fileSeam_;
};

}  // namespace vantorel
