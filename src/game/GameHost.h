// SPDX-License-Identifier: GPL-3.0-or-later
// What the game rules ask of the window that shows the game: the one way from the rules outwards.
#pragma once

#include "game/GameKind.h"

class QString;

namespace vantorel {

struct GameRecord;

// The main window implements it; a rule test implements it with a recorder, no window needed.
class GameHost {
public:
    virtual ~GameHost() = default;

    // Plays a sound effect by name; nothing while the sound switch is off.
    virtual void playSound(const QString& name) = 0;

    // The window's caption, and the strip above the playfield: the prompt ("スペースを押すと
    // 始まります"), the title text ("タッチタイピングゲーム") and the countdown line, which
    // stays until the next repaint.
    virtual void setCaption(const QString& caption) = 0;
    virtual void showPrompt(bool shown) = 0;
    // The prompt's words: showing the prompt shows "スペースを押すと始まります" again, and the
    // practice game then says how its letters are drawn.
    virtual void setPromptText(const QString& text) = 0;
    virtual void showTitleText(bool shown) = 0;
    virtual void writeCountdownLine(const QString& line) = 0;
    // Repaints the window at once, which erases the countdown line.
    virtual void repaintNow() = 0;
    // The two menu items that reset a record.
    virtual void enableRecordResets(bool enabled) = 0;

    // The playfield's drawing surface: whether a frame can be drawn, filling it black and
    // showing what the sprites drew on it.
    virtual bool playfieldReady() = 0;
    virtual void clearPlayfield() = 0;
    virtual void presentPlayfield() = 0;

    // The frame timer, which runs the frames, and the two games' one-second countdowns.
    virtual void setFrameTimerEnabled(bool enabled) = 0;
    virtual void setCountdownEnabled(GameKind game, bool enabled) = 0;
    virtual bool countdownEnabled(GameKind game) const = 0;

    // The yes/no confirmation box: true when "はい(&Y)" was chosen.
    virtual bool confirm(const QString& text, const QString& caption) = 0;

    // A game has run to its result: its record, for the history. Called once per finished game,
    // in the tick that ends it; it must return at once and never fail, so the store happens
    // elsewhere, later.
    virtual void recordFinishedGame(const GameRecord& record) = 0;

    // The practice game has been armed (`arming` numbers the armings): the weights of its letters
    // come from one read of the history, made away from the frames. The host hands them to
    // GameRules::takeLetterWeights with the same number once they are ready, later and on this
    // thread; it must return at once and never fail.
    virtual void askForLetterWeights(int arming) = 0;
};

}  // namespace vantorel
