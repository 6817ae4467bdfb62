// SPDX-License-Identifier: GPL-3.0-or-later
// Collects the figures of one game as it is played, from the events the game's rules give.
#pragma once

#include "game/GameRecord.h"

#include <array>
#include <cstdint>

namespace vantorel {

// One recorder per game, made when the game starts (Space) and asked for the record when the
// result comes; a game left for the title screen, armed anew or closed midway is dropped with
// its recorder. Plain C++, no Qt, no clock of its own: every time is the caller's reading, in
// milliseconds, of one monotonic game clock, so a scripted game gives exact figures.
//
// Columns are numbered 1 to 9, letters are the codes 65 ("A") to 90 ("Z"). The calls follow
// the rules:
//   letterStood   a column takes a letter: each of the nine columns when the game starts, and
//                 a column again whenever its letter is replaced at the top (after falling out
//                 of the playfield, or after the ball met it).
//   letterKeyed   the key of a column's standing letter is released: in the typing game the
//                 letter is typed (it scores and falls), in the hitting game it is dropped (it
//                 falls). A letter counts once: a key of a letter that is already falling is no
//                 event, and a second call for the same standing letter is ignored, so the game
//                 may call it on every key that matches a column.
//   letterScored  hitting game: the ball meets the column's falling letter. Counts once per
//                 dropped letter; ignored in the typing game.
//   wrongKey      a key released while the game runs that matches no column: it cost a point.
// Calls with a column or letter out of range, or for a column that holds no letter, are
// ignored; nothing here throws.
class GameRecorder {
public:
    explicit GameRecorder(GameKind game) : game_(game) {}

    GameKind game() const { return game_; }

    void letterStood(int column, uint8_t letter, int64_t atMs);
    void letterKeyed(int column, int64_t atMs);
    void letterScored(int column);
    void wrongKey(uint16_t keyCode);

    // The record of the game that has just ended with `count` against the best `bestBefore`;
    // `newBest` says whether the count became the new best. `id` is left 0 for the store.
    GameRecord finish(int32_t count, int32_t bestBefore, bool newBest, const WallTime& endedAt) const;

private:
    struct Column {
        int letter = -1;  // 0 to 25 while a letter stands or falls, -1 before the first
        int64_t stoodAtMs = 0;
        bool keyed = false;   // its key was released: typed or dropped
        bool scored = false;  // the ball met it
    };
    struct Tally {
        int32_t stood = 0, keyed = 0, scored = 0;
        int64_t keyedAfterMs = 0;  // sum of the times from standing to the key
    };
    Column* columnAt(int column);

    GameKind game_;
    std::array<Column, 9> columns_{};
    std::array<Tally, 26> letters_{};
    std::map<uint16_t, int32_t> wrongKeys_;
};

}  // namespace vantorel
