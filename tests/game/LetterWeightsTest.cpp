// SPDX-License-Identifier: GPL-3.0-or-later
// The practice game's weights and its weighted draw, over prepared figures and many draws.
#include "game/LetterWeights.h"
#include "game/GameState.h"
#include "game/LetterTile.h"
#include "platform/LetterRandom.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace vantorel;

namespace {

size_t at(char letter) { return static_cast<size_t>(letter - 'A'); }

// Figures as the time-to-type chart has them: `quick` letters at the median's 300 ms, the
// others as given; the rest never seen.
struct Figures {
    std::string quick;
    std::vector<std::pair<char, double>> timed;
    std::string never;  // stood, never typed
    std::string named;  // named under 苦手

    std::array<LetterSpeed, 26> speeds() const
    {
        std::array<LetterSpeed, 26> s{};
        for (const char c : quick) s[at(c)].meanMs = 300.0;
        for (const auto& [c, ms] : timed) s[at(c)].meanMs = ms;
        for (const char c : never) s[at(c)].neverTyped = true;
        for (const char c : named) s[at(c)].named = true;
        return s;
    }
};

struct Case {
    const char* name;
    Figures figures;
    std::vector<std::pair<char, int>> weights;  // expected, in units of 1/4 of the median letter's
    std::string weak;                           // letters that must be drawn at least twice a median letter's
};

const std::string kTwenty = "ABCDFGHIJLMNOPRSTUVY";

const Case kCases[] = {
    {"one slow letter, squared", {kTwenty, {{'Q', 600.0}}, "", ""}, {{'A', 4}, {'Q', 16}, {'K', 4}}, ""},
    {"named at the margin weighs at least 9 times",
     {kTwenty, {{'E', 360.0}, {'W', 330.0}}, "", "E"},
     {{'E', 36}, {'W', 5}, {'A', 4}},
     "E"},
    {"four times the median at most, never typed most",
     {kTwenty, {{'X', 3000.0}, {'Q', 900.0}}, "Z", "XQZ"},
     {{'X', 64}, {'Q', 36}, {'Z', 64}, {'K', 4}, {'A', 4}},
     "XQZ"},
    {"quicker than the median weighs as the median",
     {"ABCDEFGHIJKLM", {{'N', 100.0}, {'O', 150.0}}, "", ""},
     {{'N', 4}, {'O', 4}, {'A', 4}},
     ""},
    {"five named, the letters of a single game",
     {"ABCDEFGHIJKLMNOPQRS", {}, "TUVWXYZ", "TUVWX"},
     {{'T', 64}, {'Z', 64}, {'A', 4}},
     "TUVWX"},
    {"only never-typed letters", {"", {}, "QXZ", "QXZ"}, {{'Q', 64}, {'A', 4}}, "QXZ"},
};

// The draws by the weights from one seed: how often each letter came.
std::array<int, 26> draws(const LetterWeights& weights, int count, uint32_t seed)
{
    LetterRandom random;
    random.seed = seed;
    std::array<int, 26> times{};
    for (int i = 0; i < count; ++i) times[static_cast<size_t>(drawWeightedLetter(random, weights))] += 1;
    return times;
}

// The letters that stand in a long practice game: nine columns of different letters, one at a
// time replaced as a player who types every letter as quickly would replace them (a column at
// random, a few hundred milliseconds apart), each new letter chosen by the game's own choice,
// reseeded from that clock.
std::array<int, 26> stood(const LetterWeights& weights, int replacements)
{
    std::mt19937 player(7);
    uint32_t ms = 0;
    setTimeOfDaySource([&] { return ms += 100 + player() % 900; });
    GameState state;
    for (int k = 1; k <= 26; ++k) state.letters[k] = static_cast<uint8_t>(64 + k);
    std::array<int, 26> times{};
    for (int k = 1; k <= 9; ++k) {
        chooseColumnLetter(state, k, 0x3FEu & ((1u << k) - 1), &weights);
        times[static_cast<size_t>(state.columnLetter[k] - 'A')] += 1;
    }
    for (int i = 0; i < replacements; ++i) {
        const int k = static_cast<int>(player() % 9) + 1;
        chooseColumnLetter(state, k, 0x3FEu & ~(1u << k), &weights);
        times[static_cast<size_t>(state.columnLetter[k] - 'A')] += 1;
    }
    setTimeOfDaySource({});
    return times;
}

}  // namespace

// Each letter's weight follows from its time against the median's, and a million draws come out
// in proportion to the weights: within five standard deviations of the binomial count for every
// letter (a sound draw strays beyond that for some letter about once in 60,000 runs; a draw
// whose share is off by one unit in the total is 10 or more deviations out at this count).
TEST(LetterWeights, WeightsAndTheirDraws)
{
    constexpr int kDraws = 1'000'000;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const LetterWeights w = practiceWeights(c.figures.speeds());
        EXPECT_EQ(w.source, WeightsSource::History);
        for (const auto& [letter, weight] : c.weights) EXPECT_EQ(w.weights[at(letter)], weight) << letter;

        const std::array<int, 26> times = draws(w, kDraws, 12345);
        const double total = w.total();
        for (size_t i = 0; i < 26; ++i) {
            const double p = w.weights[i] / total;
            const double sigma = std::sqrt(kDraws * p * (1 - p));
            EXPECT_NEAR(times[i], kDraws * p, 5 * sigma) << char('A' + i);
        }
        const double median = times[at('A')];
        for (const char weak : c.weak) EXPECT_GE(times[at(weak)], 2 * median) << weak;
    }
}

// Every letter comes in a long run (the lightest weighs a sixteenth of the heaviest), and nine
// different letters stand, a named letter at least twice as often as a letter as quick as the
// median, although a letter on show in another column cannot be drawn again.
TEST(LetterWeights, InAGameEveryLetterStandsAndTheWeakTwiceAsOften)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const LetterWeights w = practiceWeights(c.figures.speeds());
        const std::array<int, 26> inTenThousand = draws(w, 10'000, 99);
        EXPECT_GT(*std::min_element(inTenThousand.begin(), inTenThousand.end()), 0);

        const std::array<int, 26> times = stood(w, 200'000);
        EXPECT_GT(*std::min_element(times.begin(), times.end()), 0);
        // The median letter: the middle of the letters at the median's weight.
        std::vector<int> medianLetters;
        for (size_t i = 0; i < 26; ++i)
            if (w.weights[i] == LetterWeights::kWeightUnit) medianLetters.push_back(times[i]);
        ASSERT_FALSE(medianLetters.empty());
        std::nth_element(medianLetters.begin(), medianLetters.begin() + medianLetters.size() / 2, medianLetters.end());
        const int median = medianLetters[medianLetters.size() / 2];
        for (const char weak : c.weak) EXPECT_GE(times[at(weak)], 2 * median) << weak;
    }
}

// Without figures the draws are even, and exactly the typing game's: one draw below 26 each.
TEST(LetterWeights, NoFiguresDrawEvenlyAsTheTypingGame)
{
    const LetterWeights w = practiceWeights({});
    EXPECT_EQ(w.source, WeightsSource::NoHistory);
    EXPECT_TRUE(w.isEven());
    LetterRandom weighted, typing;
    weighted.seed = typing.seed = 4242;
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(drawWeightedLetter(weighted, w), typing.random(26));
    EXPECT_EQ(weighted.seed, typing.seed);
}
