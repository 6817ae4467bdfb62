// SPDX-License-Identifier: GPL-3.0-or-later
// Installing and restoring the seams of a headless run.
#include "replay/HeadlessSession.h"

#include "platform/Application.h"
#include "platform/GameClock.h"
#include "platform/LetterRandom.h"
#include "sound/SoundList.h"

namespace vantorel {
namespace {
constexpr int64_t kSessionDayUtcMs = 946'684'800'000;  // 2000-01-01T00:00:00Z
constexpr int32_t kSessionUtcOffsetMinutes = 9 * 60;   // Japan
}  // namespace

// `files` is declared before fileSeam_, so it exists before the seam takes it and outlives it. The
// callbacks capture `this` and read the members at each call, so a changed clock counts at once.
HeadlessSession::HeadlessSession() : fileSeam_(files)
{
    application().steppedByHand = true;
    application().setModalUi(&boxes);
    setTimeOfDaySource([this] { return clockSource ? clockSource() : clock; });
    setGameClockSource([this] { return gameClock; });
    // Uses `clock` even when clockSource is set. A clock of 3,600,000 is 01:00 UTC, 10:00 local
    // time.
    setWallClockSource([this] { return WallTime{kSessionDayUtcMs + clock, kSessionUtcOffsetMinutes}; });
    setSoundObserver([this](const QString& name) {
        if (onSound) onSound(name);
    });
}

HeadlessSession::~HeadlessSession()
{
    // The callbacks are removed here, before the members they read are destroyed.
    setSoundObserver({});
    setWallClockSource({});
    setGameClockSource({});
    setTimeOfDaySource({});
    application().setModalUi(nullptr);
    application().steppedByHand = false;
}

}  // namespace vantorel
