// SPDX-License-Identifier: GPL-3.0-or-later
// The hitting game's ball: sweeps the bottom of the playfield and scores the letters it meets.
#pragma once

#include "sprite/Sprite.h"

namespace vantorel {

class Playfield;

class Ball final : public ImageSprite {
public:
    explicit Ball(Playfield& playfield);
    // Moves 1 pixel a frame, turning at x = 0 and x = 256, then looks for the letters it meets.
    void step(int moveCount) override;
    // A falling letter met for the first time scores a point and plays "Hit".
    void onCollide(Sprite* other, bool& done) override;
};

}  // namespace vantorel
