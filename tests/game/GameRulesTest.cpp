// The game rules without a window: a recording host stands in for it, and the cases are tables.
#include "game/GameRules.h"
#include "game/Banner.h"
#include "game/GameHost.h"
#include "platform/Exception.h"
#include "replay/HeadlessSession.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

using namespace vantorel;

namespace {

// Records what the rules ask of the window; the timers are plain flags.
class RecordingHost final : public GameHost {
public:
    QStringList sounds;
    QStringList lines;
    QString caption = QStringLiteral("Vantorel");
    bool prompt = false, titleText = true, resets = true, frameTimer = true;
    bool countdowns[2] = {false, false};
    bool answer = true;

    void playSound(const QString& name) override { sounds << name; }
    void setCaption(const QString& text) override { caption = text; }
    void showPrompt(bool shown) override { prompt = shown; }
    void showTitleText(bool shown) override { titleText = shown; }
    void writeCountdownLine(const QString& line) override { lines << line; }
    void repaintNow() override {}
    void enableRecordResets(bool enabled) override { resets = enabled; }
    bool playfieldReady() override { return true; }
    void usePalette(const ColorTable&) override {}
    void clearPlayfield() override {}
    void presentPlayfield() override {}
    void setFrameTimerEnabled(bool enabled) override { frameTimer = enabled; }
    void setCountdownEnabled(GameKind game, bool enabled) override { countdowns[int(game)] = enabled; }
    bool countdownEnabled(GameKind game) const override { return countdowns[int(game)]; }
    bool confirm(const QString&, const QString&) override { return answer; }
};

QByteArray records(int32_t typing, int32_t hitting)
{
    QByteArray bytes(8, 0);
    for (int i = 0; i < 4; ++i) {
        bytes[i] = char(uint32_t(typing) >> (8 * i));
        bytes[4 + i] = char(uint32_t(hitting) >> (8 * i));
    }
    return bytes;
}

enum class Phase { TitleScreen, TypingArmed, TypingRunning, HittingArmed, HittingRunning };

// The rules in an empty folder holding "Best.dat", with the letter clock fixed.
class Rules : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        putRecords(records(40, 30));
        rules.startUp();
    }
    void TearDown() override { QDir::setCurrent(previous); }

    void putRecords(const QByteArray& bytes)
    {
        QFile file(dir.filePath("Best.dat"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QByteArray recordsOnDisk() const
    {
        QFile file(dir.filePath("Best.dat"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The letters of a game played before stay in the columns; "ABCDEFGHI" stands for them.
    void enter(Phase phase)
    {
        for (int k = 1; k <= 9; ++k) state().columnLetter[k] = uint8_t('A' + k - 1);
        state().columnFalling.fill(0);  // flags of an earlier row would carry over
        if (phase == Phase::TypingArmed || phase == Phase::TypingRunning) rules.armTypingGame();
        if (phase == Phase::HittingArmed || phase == Phase::HittingRunning) rules.armHittingGame();
        if (phase == Phase::TypingRunning || phase == Phase::HittingRunning) rules.judgeKey(32);
        host.sounds.clear();
    }
    // A key that no column shows.
    uint16_t keyNotOnShow() const
    {
        for (uint16_t key = 'A'; key <= 'Z'; ++key) {
            bool shown = false;
            for (int k = 1; k <= 9; ++k) shown = shown || state().columnLetter[k] == key;
            if (!shown) return key;
        }
        return '1';
    }
    QStringList banners()
    {
        QStringList names;
        for (const auto& sprite : rules.playfield().children())
            if (const auto* banner = dynamic_cast<const Banner*>(sprite.get())) names << banner->picture->name;
        return names;
    }
    GameState& state() { return rules.state(); }
    const GameState& state() const { return rules.state(); }

    QTemporaryDir dir;
    QString previous;
    HeadlessSession session;
    RecordingHost host;
    GameRules rules{host};
};

}  // namespace

// A released key is judged by the game's phase: before Space only Space does anything (and
// starts the game); while a game runs a letter on show is a hit on its column (a point in the
// typing game, once per letter, none in the hitting game) and any other key, Space included,
// costs a point; with no game armed a letter on show only sounds and falls. Only a start and a
// letter that begins to fall change what the next frame shows.
TEST_F(Rules, JudgingTable)
{
    enum class Key { LetterOnShow, FallingLetter, Other, Space };
    struct Row {
        const char* name;
        Phase phase;
        Key key;
        QStringList sounds;
        int scoreChange;
        bool columnFalls;    // column 3 (the one typed) is flagged afterwards
        bool countdownRuns;  // the game's countdown runs afterwards
        bool showsChange;    // the next frame shows something new: it may run at once
    };
    const Row rows[] = {
        {"title: a letter of the last game", Phase::TitleScreen, Key::LetterOnShow, {"Type"}, 0, true, false, false},
        {"title: another key", Phase::TitleScreen, Key::Other, {}, 0, false, false, false},
        {"title: Space", Phase::TitleScreen, Key::Space, {}, 0, false, false, false},
        {"typing armed: a letter of the last game", Phase::TypingArmed, Key::LetterOnShow, {}, 0, false, false, false},
        {"typing armed: another key", Phase::TypingArmed, Key::Other, {}, 0, false, false, false},
        {"typing armed: Space starts", Phase::TypingArmed, Key::Space, {"Push"}, 0, false, true, true},
        {"typing: a letter on show", Phase::TypingRunning, Key::LetterOnShow, {"Type"}, +1, true, true, true},
        {"typing: a falling letter", Phase::TypingRunning, Key::FallingLetter, {"Type"}, 0, true, true, false},
        {"typing: another key", Phase::TypingRunning, Key::Other, {"Lose"}, -1, false, true, false},
        {"typing: Space", Phase::TypingRunning, Key::Space, {"Lose"}, -1, false, true, false},
        {"hitting armed: Space starts", Phase::HittingArmed, Key::Space, {"Push"}, 0, false, true, true},
        {"hitting armed: another key", Phase::HittingArmed, Key::Other, {}, 0, false, false, false},
        {"hitting: a letter on show", Phase::HittingRunning, Key::LetterOnShow, {"Type"}, 0, true, true, true},
        {"hitting: another key", Phase::HittingRunning, Key::Other, {"Lose"}, -1, false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        rules.showTitleScreen();
        enter(row.phase);
        if (row.key == Key::FallingLetter) state().columnFalling[3] = 1;
        const uint16_t key = row.key == Key::Space   ? 32
                             : row.key == Key::Other ? keyNotOnShow()
                                                     : state().columnLetter[3];
        const int32_t before = state().score;

        EXPECT_EQ(rules.judgeKey(key), row.showsChange);
        EXPECT_EQ(host.sounds, row.sounds);
        EXPECT_EQ(state().score - before, row.scoreChange);
        if (row.key != Key::Space) {
            EXPECT_EQ(state().columnFalling[3] == 1, row.columnFalls);
        }
        const bool hitting = row.phase == Phase::HittingArmed || row.phase == Phase::HittingRunning;
        EXPECT_EQ(host.countdownEnabled(hitting ? GameKind::Hitting : GameKind::Typing), row.countdownRuns);
    }
}

// The tick that shows 0 seconds, the 61st after Space, ends the game: the count is compared
// with the best, a better one is greeted with "Best" and the "New" banner and stored (the other
// game's record kept as the file holds it), an equal or lower one gets "Wrong" and "End"; the
// countdown stops and the count, the seconds and the armed flag go back to their start values.
TEST_F(Rules, CountdownEndTable)
{
    struct Row {
        const char* name;
        GameKind game;
        QByteArray stored;  // "Best.dat" before the game
        int32_t count;      // the count at the end
        QString sound, banner, lastLine;
        QByteArray storedAfter;
        int32_t bestAfter;  // the game's best field afterwards
    };
    const Row rows[] = {
        {"typing, a new best", GameKind::Typing, records(40, 30), 50, "Best", "New", "残り 0 秒     50 タイプ",
         records(50, 30), 50},
        {"typing, equal to the best", GameKind::Typing, records(50, 30), 50, "Wrong", "End", "残り 0 秒     50 タイプ",
         records(50, 30), 50},
        {"typing, a negative count", GameKind::Typing, records(40, 30), -3, "Wrong", "End", "残り 0 秒     -3 タイプ",
         records(40, 30), 40},
        {"hitting, 0 against -1", GameKind::Hitting, records(40, -1), 0, "Best", "New", "残り 0 秒     0 当てた",
         records(40, 0), 0},
        {"hitting, below the best", GameKind::Hitting, records(40, 30), 7, "Wrong", "End", "残り 0 秒     7 当てた",
         records(40, 30), 30},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const bool typing = row.game == GameKind::Typing;
        putRecords(row.stored);
        rules.showTitleScreen();
        enter(typing ? Phase::TypingRunning : Phase::HittingRunning);
        state().score = row.count;
        host.lines.clear();
        for (int tick = 0; tick < 60; ++tick) rules.countdownTick(row.game);
        EXPECT_TRUE(host.countdownEnabled(row.game)) << "60 ticks still leave the tick that shows 0";
        EXPECT_TRUE(host.sounds.isEmpty());

        rules.countdownTick(row.game);
        ASSERT_EQ(host.lines.size(), 61);
        EXPECT_EQ(host.lines.front(), QString(row.lastLine).replace("残り 0 秒", "残り 60 秒"));
        EXPECT_EQ(host.lines.back(), row.lastLine);
        EXPECT_EQ(host.sounds, QStringList{row.sound});
        EXPECT_EQ(banners(), QStringList{row.banner});
        EXPECT_EQ(recordsOnDisk(), row.storedAfter);
        EXPECT_FALSE(host.countdownEnabled(row.game));
        EXPECT_TRUE(host.frameTimer) << "the frame loop goes on drawing the banner";
        EXPECT_EQ(state().score, 0);
        EXPECT_EQ(typing ? state().typingSecondsLeft : state().hittingSecondsLeft, 60);
        EXPECT_EQ(state().typingArmed + state().hittingArmed, 0);
        EXPECT_EQ(typing ? state().typingBest : state().hittingBest, row.bestAfter);
    }
}

// A store that fails at the end of a game still ends it, and the error comes after: the banner
// is up, the countdown stopped, and the best field keeps the count that could not be stored.
TEST_F(Rules, FailedStoreAtTheEndStillEndsTheGame)
{
    enter(Phase::TypingRunning);
    state().score = 50;
    for (int tick = 0; tick < 60; ++tick) rules.countdownTick(GameKind::Typing);
    session.files.arm(FileStep::Write, ENOSPC);
    EXPECT_THROW(rules.countdownTick(GameKind::Typing), InOutError);
    EXPECT_EQ(banners(), QStringList{"New"});
    EXPECT_FALSE(host.countdownEnabled(GameKind::Typing));
    EXPECT_EQ(state().typingBest, 50);
    EXPECT_EQ(recordsOnDisk(), records(40, 30));
}
