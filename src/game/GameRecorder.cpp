// SPDX-License-Identifier: GPL-3.0-or-later
// The figures of one game, gathered event by event.
#include "game/GameRecorder.h"

#include <algorithm>

namespace vantorel {

// Turns game events into totals per letter. A column slot remembers which letter it holds and
// since when, so later key and ball events, which name only a column, can be credited to that
// letter. The totals outlive the slot, which the next letter overwrites, and finish copies them
// out without clearing them.
GameRecorder::Column* GameRecorder::columnAt(int column)
{
    // Columns count from 1: column 9 is index 8, while 0 and 10 give null.
    if (column < 1 || column > static_cast<int>(columns_.size())) return nullptr;
    return &columns_[static_cast<size_t>(column - 1)];
}

void GameRecorder::letterStood(int column, uint8_t letter, int64_t atMs)
{
    Column* c = columnAt(column);
    if (!c || letter < 'A' || letter > 'Z') return;
    *c = Column{letter - 'A', atMs, false, false};
    letters_[static_cast<size_t>(c->letter)].stood += 1;
}

void GameRecorder::letterKeyed(int column, int64_t atMs)
{
    Column* c = columnAt(column);
    // The -1 of an empty slot must be caught here, before it is cast to an array index.
    if (!c || c->letter < 0 || c->keyed) return;
    c->keyed = true;
    Tally& tally = letters_[static_cast<size_t>(c->letter)];
    tally.keyed += 1;
    // A clock read out of order never makes a letter quicker than instant.
    tally.keyedAfterMs += std::max<int64_t>(0, atMs - c->stoodAtMs);
}

void GameRecorder::letterScored(int column)
{
    Column* c = columnAt(column);
    // Requiring the key first keeps a letter's scored count from exceeding its dropped count.
    if (game_ != GameKind::Hitting || !c || c->letter < 0 || !c->keyed || c->scored) return;
    c->scored = true;
    letters_[static_cast<size_t>(c->letter)].scored += 1;
}

void GameRecorder::wrongKey(uint16_t keyCode) { wrongKeys_[keyCode] += 1; }

GameRecord GameRecorder::finish(int32_t count, int32_t bestBefore, bool newBest, const WallTime& endedAt) const
{
    GameRecord record;
    record.playedAt = endedAt;
    record.game = game_;
    record.count = count;
    record.bestBefore = bestBefore;
    record.newBest = newBest;
    for (size_t i = 0; i < letters_.size(); ++i) {
        const Tally& tally = letters_[i];
        LetterFigures& figures = record.letters[i];
        figures.stood = tally.stood;
        if (typesLetters(game_)) {
            figures.typed = tally.keyed;
            if (tally.keyed > 0) figures.meanTypeMs = static_cast<double>(tally.keyedAfterMs) / tally.keyed;
        } else {
            figures.dropped = tally.keyed;
            figures.scored = tally.scored;
        }
    }
    record.wrongKeys = wrongKeys_;
    return record;
}

}  // namespace vantorel
