// SPDX-License-Identifier: GPL-3.0-or-later
// What the results window shows, worked out from the history's summary: no widgets here.
#pragma once

#include "game/LetterWeights.h"
#include "history/HistoryReader.h"

#include <array>
#include <optional>
#include <vector>

namespace vantorel {

// One letter's bar over the recent games of one game.
struct LetterBar {
    // The figure: mean milliseconds to type it, or percent of its drops the ball met; empty when
    // there is nothing to measure.
    std::optional<double> value;
    // It stood, but was never typed (typing game) or never met by the ball (hitting game): the
    // weakest a letter can be. Such a letter has no value in the typing game and 0 % (or, never
    // dropped, none) in the hitting game.
    bool never = false;
    bool weak = false;  // named under 苦手 (five letters at most)
    // Weak by the same rule as a named letter, but beyond the five named: its tooltip says so.
    bool alsoWeak = false;
    int64_t stood = 0;
    int64_t measured = 0;  // times typed (typing game) or dropped (hitting game)
    int64_t scored = 0;    // hitting game: times the ball met it
    // Typing letters: the mean time over the games before the recent ones, when it was typed then.
    std::optional<double> earlierValue;
};

struct ResultsFigures {
    static constexpr int kRecentGames = 20;
    static constexpr int kTableRows = 8;
    static constexpr int kWeakLetters = 5;
    // A measured letter is weak only when it is this much weaker than the median of the measured
    // letters: 20 % slower (typing game), 10 percentage points less often met (hitting game).
    static constexpr double kSlowerThanMedian = 1.2;
    static constexpr double kPointsBelowMedian = 10.0;

    int64_t games = 0;
    int64_t gamesPerColumn = 1;
    std::vector<CountColumn> typing;
    std::vector<CountColumn> hitting;
    std::vector<CountColumn> practice;
    std::array<LetterBar, 26> typingMeanMs{};
    std::array<LetterBar, 26> hittingScoredPercent{};
    int recentTypingGames = 0;
    int recentHittingGames = 0;
    int earlierTypingGames = 0;      // the games before the recent ones that earlierValue covers
    std::vector<GameRow> lastGames;  // newest first
};

// The figures of a summary read with HistoryReader.
ResultsFigures summarizeResults(const HistorySummary& summary);

// The practice game's weights from a summary of the typing letters (HistoryReader's
// typingLettersOnly read): from the time-to-type chart's figures, even when there are none or
// the history could not be read.
LetterWeights practiceWeightsOf(const HistorySummary& summary);

}  // namespace vantorel
