// SPDX-License-Identifier: GPL-3.0-or-later
// The record of one finished game: when, which game, its result and the figures of each letter.
#pragma once

#include "game/GameKind.h"
#include "platform/GameClock.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>

namespace vantorel {

// What one letter did in one game.
struct LetterFigures {
    int32_t stood = 0;    // times it took a column (each column's first letter and every replacement)
    int32_t typed = 0;    // typing game: times its key was released while it stood
    int32_t dropped = 0;  // hitting game: times its key was released while it stood (it fell)
    int32_t scored = 0;   // hitting game: times the ball met it as it fell
    // Typing game: mean milliseconds from the letter standing to its key; empty when never typed.
    std::optional<double> meanTypeMs;

    bool operator==(const LetterFigures&) const = default;
};

struct GameRecord {
    int64_t id = 0;     // the store's number for the game, in the order games were stored; 0 before
    WallTime playedAt;  // when the game ended
    GameKind game = GameKind::Typing;
    int32_t count = 0;                        // the final count
    int32_t bestBefore = 0;                   // the game's best count before this game
    bool newBest = false;                     // the count beat it and became the best, stored in "Best.dat"
    bool bestNotStored = false;               // the count beat it, but "Best.dat" could not store it
    std::array<LetterFigures, 26> letters{};  // "A" to "Z"
    std::map<uint16_t, int32_t> wrongKeys;    // key code -> times it was a wrong key

    // The best count after this game.
    int32_t bestAfter() const { return newBest ? count : bestBefore; }
    LetterFigures& letter(char upper) { return letters[static_cast<size_t>(upper - 'A')]; }
    const LetterFigures& letter(char upper) const { return letters[static_cast<size_t>(upper - 'A')]; }

    bool operator==(const GameRecord&) const = default;
};

}  // namespace vantorel
