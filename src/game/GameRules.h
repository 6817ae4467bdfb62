// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of both games: the title screen, arming, the start on Space, key judging, the
// countdown and its result, the record resets and the frame step.
#pragma once

#include "game/GameKind.h"
#include "game/GameRecorder.h"
#include "game/GameState.h"
#include "game/LetterWeights.h"
#include "game/Playfield.h"
#include "pictures/PictureList.h"

#include <cstdint>
#include <optional>

class QString;

namespace vantorel {

class GameHost;

// Owns the game state, the pictures and the playfield; everything else goes through the host.
// Each operation runs one event to its end: an error it raises ends it there and is for the
// caller's error report.
class GameRules {
public:
    // Loads the stored pictures.
    explicit GameRules(GameHost& host);
    ~GameRules();
    GameRules(const GameRules&) = delete;
    GameRules& operator=(const GameRules&) = delete;

    const GameState& state() const { return state_; }
    GameState& state() { return state_; }
    PictureList& pictures() { return pictures_; }
    Playfield& playfield() { return playfield_; }
    const Playfield& playfield() const { return playfield_; }

    // Once, when the window has been built: the title banner with its sound and the start values.
    void startUp();
    // One frame, while the playfield can be drawn: step, then fill, draw and show
    // unless the scene is the one on show already.
    void runFrame();

    // The menu commands.
    void showTitleScreen();
    void armTypingGame();
    void armHittingGame();
    // The practice of weak letters: the typing game (its countdown, its judging, its count) with
    // weighted letters and no best record. It cannot start before its weights have come.
    void armPracticeGame();
    // The weights of the practice game armed as `arming`; those of an older arming are dropped.
    void takeLetterWeights(int arming, const LetterWeights& weights);
    // Whether the armed or running typing game is the practice game.
    bool practice() const { return practice_; }
    // The weights the practice game draws by once they have come; empty otherwise.
    const std::optional<LetterWeights>& letterWeights() const { return letterWeights_; }
    void resetTypingRecord();
    void resetHittingRecord();

    // One tick of a game's countdown; the tick that shows 0 seconds ends the game.
    void countdownTick(GameKind game);
    // A released key, by its key code (game/KeyCodes.h): Space starts an armed game, a letter on show
    // is a hit on its column, any other key costs a point while a game runs; Enter with a
    // result on show arms the same game again. True when the key
    // changes what the next frame shows (a game starts, a standing letter starts to fall).
    bool judgeKey(uint16_t key);

    // The scene drawn at once, without a step, whether or not the playfield is ready (the
    // drawing surface's first picture as it starts).
    void drawManualFrame();

private:
    void playSound(const QString& name);
    void arm(GameKind game);
    void startGame(GameKind game);
    void resetRecord(GameKind game);
    void newBanner(const QString& picture);
    bool armedAndWaiting(GameKind game) const;
    // The figures of a game are gathered from its start on Space; a game that is dropped before
    // its result drops them.
    void startRecording(GameKind game);
    void dropRecording();

    GameHost& host_;
    GameState state_;
    PictureList pictures_;  // before the playfield: its sprites show these pictures
    Playfield playfield_;
    std::optional<GameRecorder> recorder_;  // while a game runs
    bool practice_ = false;                 // the typing game armed or running is the practice
    int practiceArming_ = 0;                // the number of the practice game's last arming
    std::optional<LetterWeights> letterWeights_;
    std::optional<GameKind> resultOnShow_;  // the game whose result is on show
};

}  // namespace vantorel
