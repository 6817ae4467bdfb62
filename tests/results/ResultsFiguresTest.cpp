// SPDX-License-Identifier: GPL-3.0-or-later
// The figures behind the results window: counts in order and in columns, letters over the
// recent games only, and which letters are named weak.
#include "results/ResultsFigures.h"

#include "support/SummaryModel.h"

#include <gtest/gtest.h>
#include <string>

namespace vantorel {
namespace {

using testing_support::summaryOf;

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

ResultsFigures figuresOf(const std::vector<GameRecord>& games, int columns = 600)
{
    HistoryReader::Request request;
    request.columns = columns;
    return summarizeResults(summaryOf(games, request));
}

// The letters whose bar has `flag` set, in alphabetical order.
std::string lettersWhere(const std::array<LetterBar, 26>& bars, bool LetterBar::*flag)
{
    std::string letters;
    for (int i = 0; i < 26; ++i)
        if (bars[static_cast<size_t>(i)].*flag) letters += char('A' + i);
    return letters;
}

std::string weakLetters(const std::array<LetterBar, 26>& bars) { return lettersWhere(bars, &LetterBar::weak); }

// Both games share one numbering in the order played; each column of one game carries its count
// and the best after it. With more games than columns, a column spans several games: their
// lowest and highest count and the highest best after any of them.
TEST(ResultsFigures, CountsInColumnsOverBothGames)
{
    const ResultsFigures f =
        figuresOf({game(GameKind::Typing, 40, 35), game(GameKind::Hitting, 20, 25), game(GameKind::Typing, 30, 40)});
    EXPECT_EQ(f.games, 3);
    EXPECT_EQ(f.gamesPerColumn, 1);
    EXPECT_EQ(f.typing, (std::vector<CountColumn>{{1, 1, 1, 40, 40, 40}, {3, 3, 1, 30, 30, 40}}));
    EXPECT_EQ(f.hitting, (std::vector<CountColumn>{{2, 2, 1, 20, 20, 25}}));

    std::vector<GameRecord> games;
    for (int32_t count : {50, 10, 30, 70, 20, 60, 40}) games.push_back(game(GameKind::Typing, count, 65));
    const ResultsFigures thin = figuresOf(games, 3);
    EXPECT_EQ(thin.gamesPerColumn, 3);
    EXPECT_EQ(thin.typing,
              (std::vector<CountColumn>{{1, 3, 3, 10, 50, 65}, {4, 6, 3, 20, 70, 70}, {7, 7, 1, 40, 40, 65}}));
    EXPECT_TRUE(thin.hitting.empty());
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
    const ResultsFigures f = figuresOf(games);
    EXPECT_EQ(f.recentTypingGames, 20);
    EXPECT_EQ(f.recentHittingGames, 1);
    EXPECT_DOUBLE_EQ(*f.typingMeanMs[0].value, 400.0);
    EXPECT_DOUBLE_EQ(*f.typingMeanMs[1].value, 300.0);
    EXPECT_FALSE(f.typingMeanMs[2].value) << "a letter that never stood has no bar";
    EXPECT_FALSE(f.typingMeanMs[2].never);
}

// 苦手 names a measured letter only when it is 20 % slower than the median letter (typing) or
// 10 points less often met (hitting); a letter that stood and was never typed, or never met by
// the ball, is the weakest of all and comes first. Five at most in all (NamesFiveAtMost).
TEST(ResultsFigures, WeakOnlyByAMargin)
{
    struct Case {
        const char* name;
        std::vector<std::pair<char, LetterFigures>> letters;
        std::string weak;
        std::string never;
    };
    auto ms = [](double meanMs) { return LetterFigures{1, 1, 0, 0, meanMs}; };
    auto hits = [](int32_t dropped, int32_t scored) {
        return LetterFigures{dropped, 0, dropped, scored, std::nullopt};
    };
    const Case typing[] = {
        {"all equal",
         {{'A', ms(500)}, {'B', ms(500)}, {'C', ms(500)}, {'D', ms(500)}, {'E', ms(500)}, {'F', ms(500)}},
         "",
         ""},
        {"just short of the margin and at it",
         {{'A', ms(500)}, {'B', ms(500)}, {'C', ms(500)}, {'D', ms(599)}, {'E', ms(600)}},
         "E",
         ""},
        {"five at most, the slowest",
         {{'A', ms(100)},
          {'B', ms(100)},
          {'C', ms(100)},
          {'D', ms(100)},
          {'E', ms(100)},
          {'F', ms(100)},
          {'G', ms(100)},
          {'H', ms(900)},
          {'I', ms(800)},
          {'J', ms(700)},
          {'K', ms(600)},
          {'L', ms(500)},
          {'M', ms(400)}},
         "HIJKL",
         ""},
        {"never typed comes first",
         {{'A', ms(100)}, {'B', ms(100)}, {'C', ms(100)}, {'D', ms(900)}, {'Q', {3, 0, 0, 0, std::nullopt}}},
         "DQ",
         "Q"},
    };
    for (const Case& c : typing) {
        SCOPED_TRACE(c.name);
        GameRecord g = game(GameKind::Typing, 0, 35);
        for (const auto& [letter, figures] : c.letters) g.letter(letter) = figures;
        const ResultsFigures f = figuresOf({g});
        EXPECT_EQ(weakLetters(f.typingMeanMs), c.weak);
        std::string never;
        for (int i = 0; i < 26; ++i)
            if (f.typingMeanMs[static_cast<size_t>(i)].never) never += char('A' + i);
        EXPECT_EQ(never, c.never);
    }
    const Case hitting[] = {
        {"every letter scored every time",
         {{'A', hits(2, 2)},
          {'B', hits(3, 3)},
          {'C', hits(1, 1)},
          {'D', hits(4, 4)},
          {'E', hits(1, 1)},
          {'F', hits(2, 2)}},
         "",
         ""},
        {"ten points below the median",
         {{'A', hits(10, 9)}, {'B', hits(10, 9)}, {'C', hits(10, 8)}, {'D', hits(10, 7)}},
         "D",
         ""},
        {"never met, and never dropped",
         {{'A', hits(4, 4)}, {'B', hits(4, 4)}, {'K', hits(4, 0)}, {'M', {2, 0, 0, 0, std::nullopt}}},
         "KM",
         "KM"},
    };
    for (const Case& c : hitting) {
        SCOPED_TRACE(c.name);
        GameRecord g = game(GameKind::Hitting, 0, 25);
        for (const auto& [letter, figures] : c.letters) g.letter(letter) = figures;
        const ResultsFigures f = figuresOf({g});
        EXPECT_EQ(weakLetters(f.hittingScoredPercent), c.weak);
        std::string never;
        for (int i = 0; i < 26; ++i)
            if (f.hittingScoredPercent[static_cast<size_t>(i)].never) never += char('A' + i);
        EXPECT_EQ(never, c.never);
    }
}

// Five letters at most are named, in all: the never-typed ones first, those that stood most
// often first (ties: the earlier letter), then the slowest beyond the margin. The weak letters
// beyond the five are marked alsoWeak (their tooltip says so), never-typed ones still drawn so.
TEST(ResultsFigures, NamesFiveAtMost)
{
    struct Case {
        const char* name;
        std::vector<std::pair<char, LetterFigures>> letters;
        std::string weak;
        std::string alsoWeak;
    };
    auto ms = [](double meanMs) { return LetterFigures{1, 1, 0, 0, meanMs}; };
    auto never = [](int32_t stood) { return LetterFigures{stood, 0, 0, 0, std::nullopt}; };
    const Case cases[] = {
        {"seven never typed: the five that stood most",
         {{'A', ms(100)},
          {'B', never(1)},
          {'C', never(3)},
          {'D', never(1)},
          {'E', never(2)},
          {'F', never(1)},
          {'G', never(1)},
          {'H', never(1)}},
         "BCDEF",
         "GH"},
        {"never typed before the slowest",
         {{'A', ms(100)},
          {'B', ms(100)},
          {'C', ms(100)},
          {'D', ms(900)},
          {'E', ms(800)},
          {'F', ms(700)},
          {'Q', never(1)},
          {'X', never(1)},
          {'Z', never(1)}},
         "DEQXZ",
         "F"},
        {"nine on show at the end, none typed",
         {{'A', never(1)},
          {'B', never(1)},
          {'C', never(1)},
          {'D', never(1)},
          {'E', never(1)},
          {'F', never(1)},
          {'G', never(1)},
          {'H', never(1)},
          {'I', never(1)}},
         "ABCDE",
         "FGHI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameRecord g = game(GameKind::Typing, 0, 35);
        for (const auto& [letter, figures] : c.letters) g.letter(letter) = figures;
        const ResultsFigures f = figuresOf({g});
        EXPECT_EQ(weakLetters(f.typingMeanMs), c.weak);
        EXPECT_EQ(lettersWhere(f.typingMeanMs, &LetterBar::alsoWeak), c.alsoWeak);
    }
}

}  // namespace
}  // namespace vantorel
