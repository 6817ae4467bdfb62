// SPDX-License-Identifier: GPL-3.0-or-later
// What the results window shows, worked out from the stored games: no widgets here.
#pragma once

#include "game/GameRecord.h"

#include <array>
#include <optional>
#include <vector>

namespace vantorel {

// One finished game on the chart of counts: its place among all games shown, its count and the
// game's best count after it.
struct CountPoint {
    int gameNumber = 0;  // 1 for the oldest game shown, over both games
    int32_t count = 0;
    int32_t best = 0;
};

// One letter's bar: empty when the letter gave nothing to measure in those games.
struct LetterBar {
    std::optional<double> value;
    bool weak = false;  // one of the five slowest (typing) or least often scored (hitting)
};

struct ResultsFigures {
    static constexpr int kRecentGames = 20;
    static constexpr int kWeakLetters = 5;

    std::vector<CountPoint> typing;
    std::vector<CountPoint> hitting;
    // Over the last kRecentGames typing games: mean milliseconds from a letter standing to its key.
    std::array<LetterBar, 26> typingMeanMs{};
    // Over the last kRecentGames hitting games: percent of the dropped letters the ball met.
    std::array<LetterBar, 26> hittingScoredPercent{};
    int recentTypingGames = 0;
    int recentHittingGames = 0;
};

// `games` oldest first, as the store reads them.
ResultsFigures summarizeResults(const std::vector<GameRecord>& games);

}  // namespace vantorel
