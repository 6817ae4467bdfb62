// SPDX-License-Identifier: GPL-3.0-or-later
// The collector turns the events of a scripted game into exact figures.
#include "game/GameRecorder.h"

#include "support/HistoryPrinting.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

const WallTime kEnd{1'797'764'461'000, 540};

void standNine(GameRecorder& recorder, const char* letters, int64_t atMs)
{
    for (int column = 1; column <= 9; ++column)
        recorder.letterStood(column, static_cast<uint8_t>(letters[column - 1]), atMs);
}

// Typing game: a letter counts once from the moment it stands; its time is measured from then to
// its key, a replacement starts the clock again, and keys of falling letters are no event.
TEST(GameRecorder, TypingGameFigures)
{
    GameRecorder recorder(GameKind::Typing);
    standNine(recorder, "ABCDEFGHI", 0);
    recorder.letterKeyed(1, 400);        // A after 400 ms
    recorder.letterKeyed(1, 450);        // A again while it falls: nothing
    recorder.letterKeyed(5, 1000);       // E after 1000 ms
    recorder.letterStood(1, 'J', 1617);  // column 1 refilled
    recorder.letterKeyed(1, 1917);       // J after 300 ms
    recorder.letterStood(5, 'A', 2217);  // A again, in column 5
    recorder.letterKeyed(5, 2417);       // A after 200 ms
    recorder.wrongKey(32);
    recorder.wrongKey(32);
    recorder.wrongKey(16);
    recorder.letterScored(1);  // no ball in this game
    const GameRecord record = recorder.finish(1, 35, false, kEnd);

    EXPECT_EQ(record.game, GameKind::Typing);
    EXPECT_EQ(record.count, 1);
    EXPECT_EQ(record.bestBefore, 35);
    EXPECT_FALSE(record.newBest);
    EXPECT_EQ(record.playedAt, kEnd);
    EXPECT_EQ(record.id, 0);
    EXPECT_EQ(record.letter('A'), (LetterFigures{2, 2, 0, 0, 300.0}));
    EXPECT_EQ(record.letter('E'), (LetterFigures{1, 1, 0, 0, 1000.0}));
    EXPECT_EQ(record.letter('J'), (LetterFigures{1, 1, 0, 0, 300.0}));
    EXPECT_EQ(record.letter('B'), (LetterFigures{1, 0, 0, 0, std::nullopt})) << "stood, never typed";
    EXPECT_EQ(record.letter('Z'), LetterFigures{});
    EXPECT_EQ(record.wrongKeys, (std::map<uint16_t, int32_t>{{16, 1}, {32, 2}}));
}

// Hitting game: a key drops the standing letter once; the ball scores a dropped letter once; a
// letter the ball meets without a key, or meets again, counts nothing; no times are kept.
TEST(GameRecorder, HittingGameFigures)
{
    GameRecorder recorder(GameKind::Hitting);
    standNine(recorder, "QWERTYUIO", 0);
    recorder.letterKeyed(2, 700);  // W dropped
    recorder.letterKeyed(2, 710);  // W while falling: nothing
    recorder.letterScored(2);      // W met
    recorder.letterScored(2);      // the same letter again: nothing
    recorder.letterScored(3);      // E never dropped: nothing
    recorder.letterStood(2, 'P', 900);
    recorder.letterKeyed(2, 1500);  // P dropped, falls through
    recorder.letterStood(2, 'W', 2717);
    recorder.letterKeyed(2, 3000);  // W dropped again
    recorder.letterScored(2);       // and met
    recorder.wrongKey(65);
    const GameRecord record = recorder.finish(1, 25, false, kEnd);

    EXPECT_EQ(record.game, GameKind::Hitting);
    EXPECT_EQ(record.letter('W'), (LetterFigures{2, 0, 2, 2, std::nullopt}));
    EXPECT_EQ(record.letter('P'), (LetterFigures{1, 0, 1, 0, std::nullopt}));
    EXPECT_EQ(record.letter('E'), (LetterFigures{1, 0, 0, 0, std::nullopt}));
    EXPECT_EQ(record.wrongKeys, (std::map<uint16_t, int32_t>{{65, 1}}));
}

// Calls that do not fit the rules (no such column, not a letter, a column not yet filled, a
// clock read out of order) change nothing and never fail.
TEST(GameRecorder, OutOfRuleCallsAreIgnored)
{
    GameRecorder recorder(GameKind::Typing);
    recorder.letterKeyed(1, 100);  // nothing stands yet
    recorder.letterStood(0, 'A', 0);
    recorder.letterStood(10, 'A', 0);
    recorder.letterStood(1, 'a', 0);
    recorder.letterStood(1, '@', 0);
    recorder.letterKeyed(-3, 100);
    recorder.letterStood(2, 'K', 500);
    recorder.letterKeyed(2, 400);  // before it stood: counted as instant
    const GameRecord record = recorder.finish(1, 0, true, kEnd);
    int stood = 0;
    for (const LetterFigures& f : record.letters) stood += f.stood;
    EXPECT_EQ(stood, 1);
    EXPECT_EQ(record.letter('K'), (LetterFigures{1, 1, 0, 0, 0.0}));
    EXPECT_TRUE(record.newBest);
    EXPECT_EQ(record.bestAfter(), 1);
}

}  // namespace
}  // namespace vantorel
