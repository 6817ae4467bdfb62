// SPDX-License-Identifier: GPL-3.0-or-later
// The playfield: the sprite engine of the game, through which its sprites reach the game.
#pragma once

#include "sprite/Sprite.h"

namespace vantorel {

class GameHost;
class GameRecorder;
struct LetterWeights;
class PictureList;
struct GameState;

class Playfield final : public SpriteEngine {
public:
    Playfield(GameState& state, PictureList& pictures, GameHost& host) : state_(state), pictures_(pictures), host_(host)
    {
    }

    GameState& state() const { return state_; }
    PictureList& pictures() const { return pictures_; }
    GameHost& host() const { return host_; }
    // The figures of the game being played, while one runs; null otherwise.
    GameRecorder* recorder() const { return recorder_; }
    void setRecorder(GameRecorder* recorder) { recorder_ = recorder; }
    // The practice game's weights for drawing letters; null for the even draws of the two games.
    const LetterWeights* letterWeights() const { return letterWeights_; }
    void setLetterWeights(const LetterWeights* weights) { letterWeights_ = weights; }

    // The playfield of a game sprite: every game sprite is a child of one.
    static Playfield& of(const Sprite& sprite) { return static_cast<Playfield&>(*sprite.engine()); }

private:
    GameState& state_;
    PictureList& pictures_;
    GameHost& host_;
    GameRecorder* recorder_ = nullptr;
    const LetterWeights* letterWeights_ = nullptr;
};

}  // namespace vantorel
