// SPDX-License-Identifier: GPL-3.0-or-later
// The figures behind the results window: counts in order, letters over the recent games only.
#include "results/ResultsFigures.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

GameRecord game(GameKind kind, int32_t count, int32_t bestBefore)
{
    GameRecord r;
    r.game = kind;
    r.count = count;
    r.bestBefore = bestBefore;
    r.newBest = count > bestBefore;
    return r;
}

GameRecord typed(char letter, int32_t times, double meanMs)
{
    GameRecord r = game(GameKind::Typing, times, 35);
    r.letter(letter) = {times, times, 0, 0, meanMs};
    return r;
}

// Both games share one numbering in the order played; each point carries the best after it.
TEST(ResultsFigures, CountsNumberedOverBothGames)
{
    const ResultsFigures f = summarizeResults(
        {game(GameKind::Typing, 40, 35), game(GameKind::Hitting, 20, 25), game(GameKind::Typing, 30, 40)});
    ASSERT_EQ(f.typing.size(), 2u);
    ASSERT_EQ(f.hitting.size(), 1u);
    EXPECT_EQ(f.typing[0].gameNumber, 1);
    EXPECT_EQ(f.typing[0].best, 40);
    EXPECT_EQ(f.hitting[0].gameNumber, 2);
    EXPECT_EQ(f.hitting[0].best, 25);
    EXPECT_EQ(f.typing[1].gameNumber, 3);
    EXPECT_EQ(f.typing[1].count, 30);
    EXPECT_EQ(f.typing[1].best, 40);
}

// A letter's time is the mean over every time it was typed in the last 20 typing games
// (weighted by how often, not a mean of means); older games and the other game do not count.
TEST(ResultsFigures, LetterTimesOverTheLastTwentyTypingGames)
{
    std::vector<GameRecord> games;
    for (int i = 0; i < 5; ++i) games.push_back(typed('A', 1, 90000.0));  // too old to count
    games.push_back(typed('A', 1, 1000.0));
    games.push_back(typed('A', 3, 200.0));
    for (int i = 0; i < 18; ++i) games.push_back(typed('B', 1, 300.0));
    games.push_back(game(GameKind::Hitting, 5, 25));
    const ResultsFigures f = summarizeResults(games);
    EXPECT_EQ(f.recentTypingGames, 20);
    EXPECT_EQ(f.recentHittingGames, 1);
    EXPECT_DOUBLE_EQ(*f.typingMeanMs[0].value, 400.0);
    EXPECT_DOUBLE_EQ(*f.typingMeanMs[1].value, 300.0);
    EXPECT_FALSE(f.typingMeanMs[2].value) << "a letter never typed has no bar";
}

// The five slowest letters are marked (the five least often scored in the hitting game); a
// letter without a figure is never one of them, and ties go to the earlier letter.
TEST(ResultsFigures, FiveWeakestMarked)
{
    GameRecord typing = game(GameKind::Typing, 0, 35);
    const std::pair<char, double> times[] = {{'A', 300}, {'B', 900}, {'C', 500}, {'D', 900},
                                             {'E', 100}, {'F', 800}, {'G', 700}, {'H', 600}};
    for (const auto& [letter, ms] : times) typing.letter(letter) = {1, 1, 0, 0, ms};
    GameRecord hitting = game(GameKind::Hitting, 0, 25);
    hitting.letter('K') = {4, 0, 4, 1, std::nullopt};  // 25 %
    hitting.letter('L') = {2, 0, 2, 2, std::nullopt};  // 100 %
    hitting.letter('M') = {1, 0, 0, 0, std::nullopt};  // stood, never dropped: no share
    const ResultsFigures f = summarizeResults({typing, hitting});

    std::string weak;
    for (int i = 0; i < 26; ++i)
        if (f.typingMeanMs[static_cast<size_t>(i)].weak) weak += char('A' + i);
    EXPECT_EQ(weak, "BDFGH");
    EXPECT_DOUBLE_EQ(*f.hittingScoredPercent['K' - 'A'].value, 25.0);
    EXPECT_DOUBLE_EQ(*f.hittingScoredPercent['L' - 'A'].value, 100.0);
    EXPECT_FALSE(f.hittingScoredPercent['M' - 'A'].value);
    EXPECT_TRUE(f.hittingScoredPercent['K' - 'A'].weak);
    EXPECT_TRUE(f.hittingScoredPercent['L' - 'A'].weak) << "fewer than five letters: all of them";
    EXPECT_FALSE(f.hittingScoredPercent['M' - 'A'].weak);
}

}  // namespace
}  // namespace vantorel
