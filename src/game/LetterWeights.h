// SPDX-License-Identifier: GPL-3.0-or-later
// The practice game's letter weights: how much more often each letter is drawn, from how quickly
// the player types it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace vantorel {

class LetterRandom;

// What the recent games say about one letter, as the results window's time-to-type chart has it.
struct LetterSpeed {
    std::optional<double> meanMs;  // its mean time to type; empty when never typed
    bool neverTyped = false;       // it stood, but was never typed
    bool named = false;            // named under 苦手
};

// Why the weights are what they are: the prompt of an armed practice game says so.
enum class WeightsSource {
    Reading,     // the history is still being read (the game cannot start yet)
    History,     // from the recent games
    NoHistory,   // no typing or practice game stored yet: even draws
    Unreadable,  // the history could not be read: even draws
};

// Whole-number weights, kWeightUnit for a letter as quick as the median letter. A letter is
// drawn with the chance weight / sum of the weights; a weight below 1 counts as 1, so every
// letter can be drawn and nine different letters can always stand.
struct LetterWeights {
    static constexpr int kWeightUnit = 4;
    // weight = clamp(time / median, 1, 4)^2 units; at least 9 units for a letter named 苦手, 16
    // for one that stood and was never typed; 1 unit for a letter never seen, and for all
    // letters when nothing was measured.
    static constexpr double kMostTimesMedian = 4.0;
    static constexpr int kNamedAtLeast = 9 * kWeightUnit;
    static constexpr int kNeverTyped = 16 * kWeightUnit;

    std::array<int, 26> weights{};  // "A" to "Z"
    WeightsSource source = WeightsSource::NoHistory;

    // Every letter at one unit: the typing game's own draw.
    static LetterWeights even(WeightsSource source);
    bool isEven() const;
    int total() const;  // of the weights as drawn (each at least 1)
    bool operator==(const LetterWeights&) const = default;
};

// The weights of the figures: the median is of the letters that have a time. Without any such
// letter and any never-typed one the draws are even (source NoHistory).
LetterWeights practiceWeights(const std::array<LetterSpeed, 26>& letters);

// One letter index (0 for "A") drawn from the generator: even weights take one draw below 26, as
// the typing game draws; other weights one draw below their total, the letters in order.
int drawWeightedLetter(LetterRandom& random, const LetterWeights& weights);

}  // namespace vantorel
