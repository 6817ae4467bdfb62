// SPDX-License-Identifier: GPL-3.0-or-later
// The ball of the hitting game.
#include "game/Ball.h"

#include "game/GameHost.h"
#include "game/GameRecorder.h"
#include "game/GameState.h"
#include "game/LetterTile.h"
#include "game/Playfield.h"
#include "pictures/PictureList.h"

#include <QString>

namespace vantorel {
namespace {
constexpr double kBallY = 66.0;
constexpr double kBallTurnRight = 256.0;
}  // namespace

Ball::Ball(Playfield& playfield) : ImageSprite(&playfield)
{
    picture = playfield.pictures().find(QStringLiteral("Tama"));
    width = picture->width();
    height = picture->height();
    x = 0.0;
    y = kBallY;
    setZOrder(3);
}

void Ball::step(int /*moveCount: one step a frame*/)
{
    GameState& state = Playfield::of(*this).state();
    if (!(x > 0.0)) state.ballMovesRight = 1;
    if (x >= kBallTurnRight) state.ballMovesRight = 0;
    if (state.ballMovesRight == 1) x += 1.0;
    if (state.ballMovesRight == 0) x -= 1.0;
    checkCollisions();
}

void Ball::onCollide(Sprite* other, bool& done)
{
    Playfield& playfield = Playfield::of(*this);
    GameState& state = playfield.state();
    if (auto* letter = dynamic_cast<LetterTile*>(other)) {
        const int k = letter->column();
        if (state.columnHit[k] == 0) {
            playfield.host().playSound(QStringLiteral("Hit"));
            state.score += 1;
            state.columnHit[k] = 1;
            if (GameRecorder* recorder = playfield.recorder()) recorder->letterScored(k);
        }
    }
    // Set on every call; the walk over the root's children goes on regardless.
    done = true;
}

}  // namespace vantorel
