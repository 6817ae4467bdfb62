// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of both games, in the order the steps of each event run.
#include "game/GameRules.h"

#include "game/Ball.h"
#include "game/Banner.h"
#include "game/BestRecords.h"
#include "game/GameHost.h"
#include "game/KeyCodes.h"
#include "game/LetterTile.h"
#include "platform/GameClock.h"

#include <QCoreApplication>
#include <QString>
#include <exception>

namespace vantorel {
namespace {
// The caption of an armed game, with the game's best count.
QString caption(GameKind game, int32_t best)
{
    if (game == GameKind::Practice) return QCoreApplication::translate("GameRules", "Vantorel - 苦手練習");
    return (game == GameKind::Typing ? QCoreApplication::translate("GameRules", "Vantorel - 過去最高%1ﾀｲﾌﾟ")
                                     : QCoreApplication::translate("GameRules", "Vantorel - 過去最高%1当てた"))
        .arg(best);
}

// The countdown line: the seconds left and the count.
QString countdownLine(GameKind game, int32_t secondsLeft, int32_t score)
{
    return (typesLetters(game) ? QCoreApplication::translate("GameRules", "残り %1 秒     %2 タイプ")
                               : QCoreApplication::translate("GameRules", "残り %1 秒     %2 当てた"))
        .arg(secondsLeft)
        .arg(score);
}
// The practice game's prompt: whether its letters can be drawn yet, and how.
QString practicePrompt(WeightsSource source)
{
    switch (source) {
    case WeightsSource::Reading: return QCoreApplication::translate("GameRules", "成績を読んでいます…");
    case WeightsSource::History: return QCoreApplication::translate("GameRules", "苦手多め スペースで開始");
    case WeightsSource::NoHistory: return QCoreApplication::translate("GameRules", "成績なし 均等 スペースで開始");
    case WeightsSource::Unreadable: break;
    }
    return QCoreApplication::translate("GameRules", "成績読めず 均等 スペースで開始");
}

}  // namespace

GameRules::GameRules(GameHost& host) : host_(host), playfield_(state_, pictures_, host)
{
    pictures_.loadStoredPictures();
}

GameRules::~GameRules()
{
    dropRecording();
    playfield_.removeAll();
}

void GameRules::playSound(const QString& name) { host_.playSound(name); }

// ---- Start-up and frames --------------------------------------------------------------------

void GameRules::startUp()
{
    newBanner(QStringLiteral("Title"));
    playSound(QStringLiteral("Title"));

    state_.ballMovesRight = 1;
    state_.typingArmed = 0;
    state_.hittingArmed = 0;
    state_.typingSecondsLeft = 60;
    state_.hittingSecondsLeft = 60;
    state_.score = 0;
    state_.columnFalling.fill(0);
    state_.columnHit.fill(0);
    for (int k = 1; k <= 26; ++k) state_.letters[k] = static_cast<uint8_t>(64 + k);
}

void GameRules::runFrame()
{
    // Motion is counted in frames: however late a frame comes, it moves everything as much.
    if (!host_.playfieldReady()) return;
    playfield_.stepAll(1);
    // Nothing moved, came or went: drawing would only show the same picture again. An idle
    // title screen then costs only its step.
    if (!playfield_.sceneChanged()) return;
    host_.clearPlayfield();
    playfield_.drawAll();
    host_.presentPlayfield();
}

// A frame drawn at once, without stepping and whether or not the playfield is ready.
void GameRules::drawManualFrame()
{
    host_.clearPlayfield();
    playfield_.drawAll();
    host_.presentPlayfield();
}

void GameRules::newBanner(const QString& picture)
{
    auto* banner = new Banner(playfield_);  // owned by the playfield
    banner->picture = pictures_.find(picture);
}

// ---- Game flow ------------------------------------------------------------------------------

void GameRules::startRecording(GameKind game)
{
    recorder_.emplace(game);
    playfield_.setRecorder(&*recorder_);
}

void GameRules::dropRecording()
{
    playfield_.setRecorder(nullptr);
    recorder_.reset();
}

void GameRules::showTitleScreen()
{
    dropRecording();
    practice_ = false;
    letterWeights_.reset();
    resultOnShow_.reset();
    playfield_.removeAll();
    host_.enableRecordResets(true);
    newBanner(QStringLiteral("Title"));
    playSound(QStringLiteral("Title"));
    host_.setCaption(QStringLiteral("Vantorel"));
    host_.repaintNow();
    drawManualFrame();
    host_.setFrameTimerEnabled(true);
    host_.setCountdownEnabled(GameKind::Typing, false);
    host_.setCountdownEnabled(GameKind::Hitting, false);
    state_.score = 0;
    state_.typingSecondsLeft = 60;
    state_.hittingSecondsLeft = 60;
    host_.showPrompt(false);
    host_.showTitleText(true);
    state_.typingArmed = 0;
    state_.hittingArmed = 0;
}

void GameRules::armTypingGame() { arm(GameKind::Typing); }
void GameRules::armHittingGame() { arm(GameKind::Hitting); }
void GameRules::armPracticeGame() { arm(GameKind::Practice); }

void GameRules::arm(GameKind game)
{
    // The practice game runs on the typing game's countdown and flags.
    const bool typing = typesLetters(game);
    const bool practice = game == GameKind::Practice;
    playSound(QStringLiteral("Push"));
    host_.enableRecordResets(false);
    // The practice game has no best: it never reads "Best.dat".
    if (!practice)
        readBestRecords(kBestRecordsFile, state_.typingBest, state_.hittingBest);  // a failure ends the arming here
    host_.setCaption(caption(game, typing ? state_.typingBest : state_.hittingBest));
    host_.repaintNow();
    dropRecording();
    practice_ = practice;
    letterWeights_.reset();
    resultOnShow_.reset();
    playfield_.removeAll();
    drawManualFrame();
    host_.setFrameTimerEnabled(false);
    host_.setCountdownEnabled(GameKind::Typing, false);
    host_.setCountdownEnabled(GameKind::Hitting, false);
    state_.score = 0;
    state_.typingSecondsLeft = 60;
    state_.hittingSecondsLeft = 60;
    state_.typingArmed = 0;
    state_.hittingArmed = 0;
    host_.showTitleText(false);
    host_.showPrompt(true);
    (typing ? state_.typingArmed : state_.hittingArmed) = 1;
    if (practice) {
        host_.setPromptText(practicePrompt(WeightsSource::Reading));
        host_.askForLetterWeights(++practiceArming_);
    }
}

void GameRules::takeLetterWeights(int arming, const LetterWeights& weights)
{
    // Only the weights of the practice game armed now, before it starts: a game's letters are
    // drawn by one set of weights from its start to its end.
    if (arming != practiceArming_ || !practice_ || letterWeights_ || !armedAndWaiting(GameKind::Typing)) return;
    letterWeights_ = weights;
    host_.setPromptText(practicePrompt(weights.source));
}

void GameRules::startGame(GameKind game)
{
    playSound(QStringLiteral("Push"));
    host_.repaintNow();
    host_.showPrompt(false);
    host_.setFrameTimerEnabled(true);
    host_.setCountdownEnabled(game, true);
    // Each game starts with nine standing letters: no flag of the last game carries over.
    state_.columnFalling.fill(0);
    state_.columnHit.fill(0);
    startRecording(practice_ ? GameKind::Practice : game);
    playfield_.setLetterWeights(practice_ && letterWeights_ ? &*letterWeights_ : nullptr);
    // The playfield owns every sprite; creation order is step and collision order.
    for (int column = 1; column <= 9; ++column) new LetterTile(playfield_, column);
    if (game == GameKind::Hitting) new Ball(playfield_);
}

void GameRules::countdownTick(GameKind game)
{
    const bool typing = game == GameKind::Typing;
    const bool practice = typing && practice_;
    const GameKind played = practice ? GameKind::Practice : game;
    int32_t& secondsLeft = typing ? state_.typingSecondsLeft : state_.hittingSecondsLeft;
    int32_t& best = typing ? state_.typingBest : state_.hittingBest;
    uint8_t& armed = typing ? state_.typingArmed : state_.hittingArmed;

    host_.repaintNow();
    host_.writeCountdownLine(countdownLine(played, secondsLeft, state_.score));
    secondsLeft -= 1;
    if (secondsLeft >= 0) return;

    playfield_.removeAll();
    playfield_.setLetterWeights(nullptr);
    // A practice game has no best to beat: it neither reads nor writes "Best.dat".
    const int32_t bestBefore = practice ? 0 : best;
    std::exception_ptr storeFailure;
    bool newBest = false;
    if (!practice && best < state_.score) {
        // A new best only if it also beats the record in the file now: another copy of the game
        // may have stored a better one since the arming. If not, the fields take the file's.
        try {
            newBest = storeIfNewBest(kBestRecordsFile, game, state_.score, state_.typingBest, state_.hittingBest);
        } catch (...) {
            // A failed store still ends the game; its error is reported once the game has ended.
            best = state_.score;
            newBest = true;
            storeFailure = std::current_exception();
        }
    }
    if (newBest) {
        playSound(QStringLiteral("Best"));
        newBanner(QStringLiteral("New"));
    } else {
        playSound(QStringLiteral("Wrong"));
        newBanner(QStringLiteral("End"));
    }
    host_.setCountdownEnabled(game, false);
    // The record goes out whether or not "Best.dat" could be stored; the history is written
    // later, away from the frames.
    if (recorder_ && recorder_->game() == played) {
        // A best that "Best.dat" could not take is no new best in the history, and says so.
        GameRecord record = recorder_->finish(state_.score, bestBefore, newBest && !storeFailure, wallClockNow());
        record.bestNotStored = newBest && storeFailure;
        host_.recordFinishedGame(record);
        dropRecording();
    }
    state_.score = 0;
    secondsLeft = 60;
    armed = 0;
    practice_ = false;
    resultOnShow_ = played;
    if (storeFailure) std::rethrow_exception(storeFailure);
}

// ---- Key judging ----------------------------------------------------------------------------

// Armed, and waiting for Space: the game's countdown has not started.
bool GameRules::armedAndWaiting(GameKind game) const
{
    const uint8_t armed = game == GameKind::Typing ? state_.typingArmed : state_.hittingArmed;
    return armed == 1 && !host_.countdownEnabled(game);
}

bool GameRules::judgeKey(uint16_t key)
{
    if (key == keycode::kEnter && resultOnShow_ && state_.typingArmed == 0 && state_.hittingArmed == 0) {
        arm(*resultOnShow_);
        return false;
    }
    if (key == keycode::kSpace) {
        if (armedAndWaiting(GameKind::Typing)) {
            // The practice game starts once its weights have come; until then Space does nothing.
            if (practice_ && !letterWeights_) return false;
            startGame(GameKind::Typing);
            return true;
        }
        if (armedAndWaiting(GameKind::Hitting)) {
            startGame(GameKind::Hitting);
            return true;
        }
    }
    // Before Space nothing counts: an armed game always starts with the count 0.
    if (armedAndWaiting(GameKind::Typing) || armedAndWaiting(GameKind::Hitting)) return false;
    for (int c = 1; c <= 9; ++c) {
        if (key == static_cast<uint16_t>(state_.columnLetter[c])) {
            playSound(QStringLiteral("Type"));
            // A letter counts once: typed again while it falls, it sounds and adds nothing.
            const bool starts = state_.columnFalling[c] != 1;
            if (state_.typingArmed == 1 && starts) state_.score += 1;
            if (recorder_) recorder_->letterKeyed(c, gameClockMs());
            state_.columnFalling[c] = 1;
            // Outside a game no tile shows the flag.
            return starts && (state_.typingArmed == 1 || state_.hittingArmed == 1);
        }
    }
    if (state_.typingArmed == 1) {
        playSound(QStringLiteral("Lose"));
        state_.score -= 1;
        if (recorder_) recorder_->wrongKey(key);
    }
    if (state_.hittingArmed == 1) {
        playSound(QStringLiteral("Lose"));
        state_.score -= 1;
        if (recorder_) recorder_->wrongKey(key);
    }
    return false;
}

// ---- Best records ---------------------------------------------------------------------------

void GameRules::resetTypingRecord() { resetRecord(GameKind::Typing); }
void GameRules::resetHittingRecord() { resetRecord(GameKind::Hitting); }

void GameRules::resetRecord(GameKind game)
{
    playSound(QStringLiteral("Push"));
    if (!host_.confirm(QCoreApplication::translate("GameRules", "本当に初期化しますか？"),
                       QCoreApplication::translate("GameRules", "確認")))
        return;
    if (game == GameKind::Typing)
        state_.typingBest = kTypingBestReset;
    else
        state_.hittingBest = kHittingBestReset;
    // The store keeps the other game's record as the file holds it: until the first arming the
    // fields do not hold the stored values.
    writeBestRecords(kBestRecordsFile, game, state_.typingBest, state_.hittingBest);
}

}  // namespace vantorel
