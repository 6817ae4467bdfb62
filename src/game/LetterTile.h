// SPDX-License-Identifier: GPL-3.0-or-later
// A letter tile: the sprite that shows one column's letter, lets it fall and takes a new one.
#pragma once

#include "sprite/Sprite.h"

namespace vantorel {

class Playfield;
struct GameState;
struct LetterWeights;

// The tile of column 1 to 9. It takes its column's first letter when it is made, one that no
// column before it shows, so the columns must be made in order.
class LetterTile final : public ImageSprite {
public:
    LetterTile(Playfield& playfield, int column);
    int column() const { return column_; }
    // Falls 2 pixels a frame while its column is flagged; once below the playfield (or hit by
    // the ball) it goes back to the top with a new letter.
    void step(int moveCount) override;

private:
    int column_;
};

// Chooses a letter for `column` that none of columns `otherColumns` (a bit per column) shows:
// evenly, or by the practice game's `weights` when given.
void chooseColumnLetter(GameState& state, int column, unsigned otherColumns, const LetterWeights* weights = nullptr);

}  // namespace vantorel
