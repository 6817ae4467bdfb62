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

// Letters and their figures in one game: each string's letters share the figures beside it.
using LettersAndFigures = std::vector<std::pair<std::string, LetterFigures>>;

// The figures of one game of `kind` in which the letters had `letters`.
ResultsFigures figuresOfOneGame(GameKind kind, const LettersAndFigures& letters)
{
    GameRecord g = game(kind, 0, kind == GameKind::Hitting ? 25 : 35);
    for (const auto& [named, figures] : letters)
        for (const char letter : named) g.letter(letter) = figures;
    return figuresOf({g});
}

LetterFigures typedIn(double meanMs) { return LetterFigures{1, 1, 0, 0, meanMs}; }
LetterFigures neverTyped(int32_t stood) { return LetterFigures{stood, 0, 0, 0, std::nullopt}; }
LetterFigures hits(int32_t dropped, int32_t scored) { return LetterFigures{dropped, 0, dropped, scored, std::nullopt}; }

// A case of the weak-letter tables: the letters' figures in one game, the letters named weak,
// and the letters of the second kind (`never` drawn hatched, or `alsoWeak`) in alphabetical order.
struct WeakCase {
    const char* name;
    LettersAndFigures letters;
    std::string weak;
    std::string marked;
};

// 苦手 names a measured letter only when it is 20 % slower than the median letter (typing) or
// 10 points less often met (hitting); a letter that stood and was never typed, or never met by
// the ball, is the weakest of all and comes first. Five at most in all (NamesFiveAtMost).
// `marked` is the letters drawn as never typed or never met.
TEST(ResultsFigures, WeakOnlyByAMargin)
{
    const WeakCase typing[] = {
        {"all equal", {{"ABCDEF", typedIn(500)}}, "", ""},
        {"just short of the margin and at it",
         {{"ABC", typedIn(500)}, {"D", typedIn(599)}, {"E", typedIn(600)}},
         "E",
         ""},
        {"five at most, the slowest",
         {{"ABCDEFG", typedIn(100)},
          {"H", typedIn(900)},
          {"I", typedIn(800)},
          {"J", typedIn(700)},
          {"K", typedIn(600)},
          {"L", typedIn(500)},
          {"M", typedIn(400)}},
         "HIJKL",
         ""},
        {"never typed comes first", {{"ABC", typedIn(100)}, {"D", typedIn(900)}, {"Q", neverTyped(3)}}, "DQ", "Q"},
    };
    for (const WeakCase& c : typing) {
        SCOPED_TRACE(c.name);
        const ResultsFigures f = figuresOfOneGame(GameKind::Typing, c.letters);
        EXPECT_EQ(weakLetters(f.typingMeanMs), c.weak);
        EXPECT_EQ(lettersWhere(f.typingMeanMs, &LetterBar::never), c.marked);
    }
    const WeakCase hitting[] = {
        {"every letter scored every time",
         {{"AF", hits(2, 2)}, {"B", hits(3, 3)}, {"CE", hits(1, 1)}, {"D", hits(4, 4)}},
         "",
         ""},
        {"ten points below the median", {{"AB", hits(10, 9)}, {"C", hits(10, 8)}, {"D", hits(10, 7)}}, "D", ""},
        {"never met, and never dropped",
         {{"AB", hits(4, 4)}, {"K", hits(4, 0)}, {"M", {2, 0, 0, 0, std::nullopt}}},
         "KM",
         "KM"},
    };
    for (const WeakCase& c : hitting) {
        SCOPED_TRACE(c.name);
        const ResultsFigures f = figuresOfOneGame(GameKind::Hitting, c.letters);
        EXPECT_EQ(weakLetters(f.hittingScoredPercent), c.weak);
        EXPECT_EQ(lettersWhere(f.hittingScoredPercent, &LetterBar::never), c.marked);
    }
}

// Five letters at most are named, in all: the never-typed ones first, those that stood most
// often first (ties: the earlier letter), then the slowest beyond the margin. The weak letters
// beyond the five are marked alsoWeak (`marked`: their tooltip says so), never-typed ones still
// drawn so.
TEST(ResultsFigures, NamesFiveAtMost)
{
    const WeakCase cases[] = {
        {"seven never typed: the five that stood most",
         {{"A", typedIn(100)}, {"BDFGH", neverTyped(1)}, {"C", neverTyped(3)}, {"E", neverTyped(2)}},
         "BCDEF",
         "GH"},
        {"never typed before the slowest",
         {{"ABC", typedIn(100)}, {"D", typedIn(900)}, {"E", typedIn(800)}, {"F", typedIn(700)}, {"QXZ", neverTyped(1)}},
         "DEQXZ",
         "F"},
        {"nine on show at the end, none typed", {{"ABCDEFGHI", neverTyped(1)}}, "ABCDE", "FGHI"},
    };
    for (const WeakCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ResultsFigures f = figuresOfOneGame(GameKind::Typing, c.letters);
        EXPECT_EQ(weakLetters(f.typingMeanMs), c.weak);
        EXPECT_EQ(lettersWhere(f.typingMeanMs, &LetterBar::alsoWeak), c.marked);
    }
}

}  // namespace
}  // namespace vantorel
