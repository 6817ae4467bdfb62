// SPDX-License-Identifier: GPL-3.0-or-later
// The letter tiles and the choice of their letters.
#include "game/LetterTile.h"

#include "game/GameRecorder.h"
#include "game/GameState.h"
#include "game/LetterWeights.h"
#include "game/Playfield.h"
#include "pictures/PictureList.h"
#include "platform/GameClock.h"
#include "platform/LetterRandom.h"

#include <QString>

namespace vantorel {
namespace {
constexpr double kFallPerFrame = 2.0;
constexpr double kReplaceBelow = 144.0;  // a letter lower than this is replaced
constexpr double kHitY = 200.0;          // where a hit letter is put, past that limit

QString letterName(uint8_t code) { return QString(QChar(code)); }
unsigned allColumnsBut(int column) { return 0x3FEu & ~(1u << column); }

// The column has taken a new letter: from now on the history times the player on it.
void letterStands(const Playfield& playfield, int column)
{
    if (GameRecorder* recorder = playfield.recorder())
        recorder->letterStood(column, playfield.state().columnLetter[column], gameClockMs());
}
}  // namespace

void chooseColumnLetter(GameState& state, int column, unsigned otherColumns, const LetterWeights* weights)
{
    LetterRandom& random = letterRandom();
    // Reseeded from the clock once per choice: columns chosen within the same millisecond start
    // from the same seed and pass over the letters already taken.
    random.randomize();
    for (;;) {
        const int drawn = weights ? drawWeightedLetter(random, *weights) : random.random(26);
        state.columnLetter[column] = state.letters[drawn + 1];
        bool taken = false;
        for (int j = 1; j <= 9 && !taken; ++j)
            taken = (otherColumns & (1u << j)) && state.columnLetter[j] == state.columnLetter[column];
        if (!taken) return;
    }
}

LetterTile::LetterTile(Playfield& playfield, int column) : ImageSprite(&playfield), column_(column)
{
    const int k = column_;
    // The columns made before this one.
    chooseColumnLetter(playfield.state(), k, 0x3FEu & ((1u << k) - 1), playfield.letterWeights());
    picture = playfield.pictures().find(letterName(playfield.state().columnLetter[k]));
    width = picture->width();
    height = picture->height();
    x = 32.0 * (k - 1);
    y = 0.0;
    setZOrder(2);
    letterStands(playfield, k);
}

void LetterTile::step(int /*moveCount: one step a frame*/)
{
    Playfield& playfield = Playfield::of(*this);
    GameState& state = playfield.state();
    const int k = column_;
    if (state.columnFalling[k] == 1) y += kFallPerFrame;
    if (state.columnHit[k] == 1) y = kHitY;
    if (y > kReplaceBelow) {
        state.columnFalling[k] = 0;
        chooseColumnLetter(state, k, allColumnsBut(k), playfield.letterWeights());
        x = 32.0 * (k - 1);
        y = 0.0;
        state.columnHit[k] = 0;
        // width and height stay: every letter picture is 32 x 32.
        picture = playfield.pictures().find(letterName(state.columnLetter[k]));
        letterStands(playfield, k);
    }
}

}  // namespace vantorel
