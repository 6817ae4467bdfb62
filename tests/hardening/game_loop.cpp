// SPDX-License-Identifier: GPL-3.0-or-later
// Hardening helper: one copy of the game playing typing game after typing game in one folder.
// Usage: hardening_game_loop FOLDER GAMES SEED
// Each game runs through the game's own rules: armed (which reads "Best.dat"), started with
// Space, given a random count, a moment's pause (another copy may end a game meanwhile), and
// ended by its 61 ticks. Prints each game's count once it has ended. After every game it checks
// what no other copy can break: "Best.dat" holds at least that count, and its typing record
// never went down. A broken check or a failed step ends it with status 1 and a line on
// standard error.
#include "game/BestRecords.h"
#include "game/GameHost.h"
#include "game/GameRules.h"
#include "platform/Exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

using namespace vantorel;

namespace {
// The window stand-in: only the countdowns' flags matter here.
class QuietHost final : public GameHost {
public:
    void playSound(const QString&) override {}
    void setCaption(const QString&) override {}
    void showPrompt(bool) override {}
    void setPromptText(const QString&) override {}
    void showTitleText(bool) override {}
    void writeCountdownLine(const QString&) override {}
    void repaintNow() override {}
    void enableRecordResets(bool) override {}
    bool playfieldReady() override { return false; }
    void clearPlayfield() override {}
    void presentPlayfield() override {}
    void setFrameTimerEnabled(bool) override {}
    void setCountdownEnabled(GameKind game, bool enabled) override { countdowns_[int(game)] = enabled; }
    bool countdownEnabled(GameKind game) const override { return countdowns_[int(game)]; }
    bool confirm(const QString&, const QString&) override { return false; }
    void recordFinishedGame(const GameRecord&) override {}
    void askForLetterWeights(int) override {}

private:
    bool countdowns_[2] = {false, false};
};
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4 || !QDir::setCurrent(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "usage: %s FOLDER GAMES SEED\n", argv[0]);
        return 2;
    }
    const long games = std::strtol(argv[2], nullptr, 10);
    std::mt19937 random(static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)));
    std::setvbuf(stdout, nullptr, _IONBF, 0);

    QuietHost host;
    GameRules rules(host);
    rules.startUp();
    int32_t storedBefore = INT32_MIN;
    try {
        for (long game = 0; game < games; ++game) {
            rules.armTypingGame();
            rules.judgeKey(32);
            // Counts climb slowly over the run, so both copies keep setting records.
            const int32_t count = std::uniform_int_distribution<int32_t>(0, static_cast<int32_t>(game) + 10)(random);
            rules.state().score = count;
            std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 2000)(random)));
            for (int tick = 0; tick < 61; ++tick) rules.countdownTick(GameKind::Typing);
            std::printf("%d\n", count);
            int32_t typing = 0, hitting = 0;
            readBestRecords(kBestRecordsFile, typing, hitting);
            if (typing < count || typing < storedBefore) {
                std::fprintf(stderr, "after a game of %d: the file holds %d, it held %d before\n", count, typing,
                             storedBefore);
                return 1;
            }
            storedBefore = typing;
        }
    } catch (const Exception& error) {
        std::fprintf(stderr, "a game failed: %s\n", error.what());
        return 1;
    }
    return 0;
}
