// SPDX-License-Identifier: GPL-3.0-or-later
// The game rules without a window: a recording host stands in for it, and the cases are tables.
#include "game/GameRules.h"
#include "game/Banner.h"
#include "game/GameHost.h"
#include "game/GameRecord.h"
#include "platform/Exception.h"
#include "replay/HeadlessSession.h"
#include "support/HistoryPrinting.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <map>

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
    std::vector<GameRecord> records;  // the finished games handed out
    QString promptText;
    std::vector<int> weightsAsked;  // the armings of the practice game that asked for weights

    void playSound(const QString& name) override { sounds << name; }
    void setCaption(const QString& text) override { caption = text; }
    void showPrompt(bool shown) override
    {
        prompt = shown;
        if (shown) promptText = QStringLiteral("スペースを押すと始まります");
    }
    void setPromptText(const QString& text) override { promptText = text; }
    void showTitleText(bool shown) override { titleText = shown; }
    void writeCountdownLine(const QString& line) override { lines << line; }
    void repaintNow() override {}
    void enableRecordResets(bool enabled) override { resets = enabled; }
    bool playfieldReady() override { return true; }
    void clearPlayfield() override {}
    void presentPlayfield() override {}
    void setFrameTimerEnabled(bool enabled) override { frameTimer = enabled; }
    void setCountdownEnabled(GameKind game, bool enabled) override { countdowns[int(game)] = enabled; }
    bool countdownEnabled(GameKind game) const override { return countdowns[int(game)]; }
    bool confirm(const QString&, const QString&) override { return answer; }
    void recordFinishedGame(const GameRecord& record) override { records.push_back(record); }
    void askForLetterWeights(int arming) override { weightsAsked.push_back(arming); }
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

// The record of `game` that eight bytes of "Best.dat" hold.
int32_t bestIn(const QByteArray& bytes, GameKind game)
{
    const int at = game == GameKind::Typing ? 0 : 4;
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
    return int32_t(value);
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
        // One record of the game, with its result.
        ASSERT_EQ(host.records.size(), 1u);
        const GameRecord& record = host.records.front();
        EXPECT_EQ(record.game, row.game);
        EXPECT_EQ(record.count, row.count);
        EXPECT_EQ(record.bestBefore, bestIn(row.stored, row.game));
        EXPECT_EQ(record.newBest, row.sound == "Best");
        host.records.clear();
    }
}

// Another copy of the game stores a record while this one plays (after its arming read the
// file): the end compares the count with the file's record as well. A count that does not beat
// it sets no record: "Wrong", "End", nothing stored, and both best fields take the file's
// records; one that beats both is stored as ever. Resets still store their preset record.
TEST_F(Rules, AnotherCopysRecordSinceTheArming)
{
    struct Row {
        const char* name;
        QByteArray storedMeanwhile;
        int32_t count;
        QString sound, banner;
        QByteArray storedAfter;
        int32_t typingBestAfter, hittingBestAfter;
    };
    const Row rows[] = {
        {"a better record meanwhile", records(40, 31), 2, "Wrong", "End", records(40, 31), 40, 31},
        {"the same count meanwhile", records(20, 30), 20, "Wrong", "End", records(20, 30), 20, 30},
        {"a lower record meanwhile", records(5, 32), 6, "Best", "New", records(6, 32), 6, 32},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        putRecords(records(1, 30));
        rules.showTitleScreen();
        enter(Phase::TypingRunning);
        putRecords(row.storedMeanwhile);
        state().score = row.count;
        for (int tick = 0; tick < 61; ++tick) rules.countdownTick(GameKind::Typing);
        EXPECT_EQ(host.sounds, QStringList{row.sound});
        EXPECT_EQ(banners(), QStringList{row.banner});
        EXPECT_EQ(recordsOnDisk(), row.storedAfter);
        EXPECT_EQ(state().typingBest, row.typingBestAfter);
        EXPECT_EQ(state().hittingBest, row.hittingBestAfter);
        ASSERT_EQ(host.records.size(), 1u);
        EXPECT_EQ(host.records.front().newBest, row.sound == "Best");
        host.records.clear();
    }
    rules.showTitleScreen();
    rules.resetTypingRecord();
    EXPECT_EQ(recordsOnDisk(), records(35, 32)) << "a reset lowers the record as it always has";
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
    ASSERT_EQ(host.records.size(), 1u) << "the history hears of the game all the same";
    EXPECT_EQ(host.records.front().count, 50);
    EXPECT_FALSE(host.records.front().newBest) << "the history would mark a record Best.dat does not hold";
    EXPECT_TRUE(host.records.front().bestNotStored);
}

namespace {
// The figures a test expects, added up event by event as the rules should report them.
struct ExpectedFigures {
    std::array<LetterFigures, 26> letters{};
    std::array<int64_t, 26> keyedAfterMs{};

    LetterFigures& of(uint8_t letter) { return letters[size_t(letter - 'A')]; }
    void stood(uint8_t letter) { of(letter).stood += 1; }
    void typed(uint8_t letter, int64_t afterMs)
    {
        of(letter).typed += 1;
        keyedAfterMs[size_t(letter - 'A')] += afterMs;
        of(letter).meanTypeMs = double(keyedAfterMs[size_t(letter - 'A')]) / of(letter).typed;
    }
};
}  // namespace

// A typing game's record: each letter stands when its column takes it (the nine at Space, then
// each replacement), is typed on its first key while it stands, timed by the game clock from
// standing to that key; a key of a falling letter is no event; each key that cost a point is a
// wrong key by its code; the result is the count against the best before it.
TEST_F(Rules, TypingGameRecord)
{
    enter(Phase::TypingArmed);
    session.gameClock = 1000;
    rules.judgeKey(32);
    const OneBased<uint8_t, 9> first = state().columnLetter;
    ExpectedFigures expected;
    for (int k = 1; k <= 9; ++k) expected.stood(first[k]);

    session.gameClock = 1400;
    rules.judgeKey(first[3]);
    expected.typed(first[3], 400);
    session.gameClock = 1450;
    rules.judgeKey(first[3]);  // falling already
    rules.judgeKey('1');
    rules.judgeKey(32);
    session.gameClock = 2000;
    for (int frame = 0; frame < 73; ++frame) rules.runFrame();  // column 3 takes a new letter in the 73rd
    const uint8_t next = state().columnLetter[3];
    expected.stood(next);
    session.gameClock = 2300;
    rules.judgeKey(next);
    expected.typed(next, 300);
    session.gameClock = 2900;
    rules.judgeKey(first[9]);
    expected.typed(first[9], 1900);
    session.clock = 45'296'789;  // 12:34:56.789 UTC: the game ends
    for (int tick = 0; tick < 61; ++tick) rules.countdownTick(GameKind::Typing);

    ASSERT_EQ(host.records.size(), 1u);
    const GameRecord& record = host.records.front();
    EXPECT_EQ(record.game, GameKind::Typing);
    EXPECT_EQ(record.count, 1);  // three letters, two wrong keys
    EXPECT_EQ(record.bestBefore, 40);
    EXPECT_FALSE(record.newBest);
    EXPECT_EQ(record.playedAt, (WallTime{946'684'800'000 + 45'296'789, 540}));
    EXPECT_EQ(record.letters, expected.letters);
    EXPECT_EQ(record.wrongKeys, (std::map<uint16_t, int32_t>{{32, 1}, {'1', 1}}));
}

// A hitting game's record: a letter is dropped on its first key while it stands and scored
// when the ball meets it; a letter dropped where the ball is not falls through unscored.
TEST_F(Rules, HittingGameRecord)
{
    enter(Phase::HittingArmed);
    rules.judgeKey(32);
    const OneBased<uint8_t, 9> first = state().columnLetter;
    ExpectedFigures expected;
    for (int k = 1; k <= 9; ++k) expected.stood(first[k]);
    auto dropped = [&](uint8_t letter, bool scored) {
        expected.of(letter).dropped += 1;
        expected.of(letter).scored += scored;
    };

    rules.judgeKey(first[1]);
    rules.judgeKey(first[1]);  // falling already
    dropped(first[1], true);   // met in frame 18, at y 36 with the ball at x 18
    for (int frame = 0; frame < 19; ++frame) rules.runFrame();
    ASSERT_EQ(state().score, 1);
    expected.stood(state().columnLetter[1]);  // its replacement, in frame 19
    rules.judgeKey(first[9]);
    dropped(first[9], false);  // column 9 falls while the ball sweeps the left half
    for (int frame = 0; frame < 73; ++frame) rules.runFrame();
    expected.stood(state().columnLetter[9]);
    rules.judgeKey('1');
    for (int tick = 0; tick < 61; ++tick) rules.countdownTick(GameKind::Hitting);

    ASSERT_EQ(host.records.size(), 1u);
    const GameRecord& record = host.records.front();
    EXPECT_EQ(record.game, GameKind::Hitting);
    EXPECT_EQ(record.count, 0);
    EXPECT_EQ(record.bestBefore, 30);
    EXPECT_EQ(record.letters, expected.letters);
    EXPECT_EQ(record.wrongKeys, (std::map<uint16_t, int32_t>{{'1', 1}}));
}

// Only a game that reaches its result is recorded: one left for the title screen, armed anew or
// closed midway hands out nothing, and neither does the tick of a later game that was dropped.
// An arming that fails on "Best.dat" leaves the running game, and its record, as they were.
TEST_F(Rules, OnlyFinishedGamesAreRecorded)
{
    struct Row {
        const char* name;
        std::function<void(GameRules&)> leave;
    };
    const Row rows[] = {
        {"title screen", [](GameRules& r) { r.showTitleScreen(); }},
        {"typing game armed", [](GameRules& r) { r.armTypingGame(); }},
        {"hitting game armed", [](GameRules& r) { r.armHittingGame(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const Phase phase : {Phase::TypingRunning, Phase::HittingRunning}) {
            rules.showTitleScreen();
            enter(phase);
            const GameKind game = phase == Phase::TypingRunning ? GameKind::Typing : GameKind::Hitting;
            rules.judgeKey(state().columnLetter[2]);
            for (int tick = 0; tick < 30; ++tick) rules.countdownTick(game);
            row.leave(rules);
            for (int tick = 0; tick < 61; ++tick) rules.countdownTick(game);
            EXPECT_TRUE(host.records.empty());
        }
    }
    {
        SCOPED_TRACE("closed");
        RecordingHost other;
        {
            GameRules closing(other);
            closing.startUp();
            closing.armTypingGame();
            closing.judgeKey(32);
            for (int tick = 0; tick < 60; ++tick) closing.countdownTick(GameKind::Typing);
        }
        EXPECT_TRUE(other.records.empty());
    }
    {
        SCOPED_TRACE("arming fails while a game runs");
        enter(Phase::TypingRunning);
        QFile::remove(dir.filePath("Best.dat"));
        ASSERT_TRUE(QDir(dir.path()).mkdir("Best.dat"));
        EXPECT_THROW(rules.armHittingGame(), InOutError);
        for (int tick = 0; tick < 61; ++tick) rules.countdownTick(GameKind::Typing);
        ASSERT_EQ(host.records.size(), 1u);
        EXPECT_EQ(host.records.front().game, GameKind::Typing);
        ASSERT_TRUE(QDir(dir.path()).rmdir("Best.dat"));
    }
}

// The practice game: armed without reading "Best.dat" (its bytes, even unreadable ones, stay as
// they are), it waits for its weights (Space does nothing before them, and weights of an older
// arming are dropped), then plays as the typing game on its countdown and ends with "TIME UP"
// and "Wrong" whatever the count, recorded as a practice game with no best.
TEST_F(Rules, PracticeGameHasNoRecordAndWaitsForItsWeights)
{
    putRecords(QByteArray("\x01\x02", 2));  // a Best.dat the two games would refuse
    rules.armPracticeGame();
    EXPECT_EQ(host.caption, QStringLiteral("Vantorel - 苦手練習"));
    EXPECT_EQ(host.promptText, QStringLiteral("成績を読んでいます…"));
    ASSERT_EQ(host.weightsAsked, (std::vector<int>{1}));
    EXPECT_EQ(state().typingArmed, 1);
    EXPECT_FALSE(rules.judgeKey(32)) << "Space before the weights";
    EXPECT_FALSE(host.countdowns[int(GameKind::Typing)]);

    rules.armPracticeGame();  // armed again: the first read's weights are of no use
    ASSERT_EQ(host.weightsAsked, (std::vector<int>{1, 2}));
    LetterWeights onlyQ = LetterWeights::even(WeightsSource::History);
    onlyQ.weights.fill(1);
    onlyQ.weights['Q' - 'A'] = 100'000;
    rules.takeLetterWeights(1, LetterWeights::even(WeightsSource::NoHistory));
    EXPECT_FALSE(rules.letterWeights());
    rules.takeLetterWeights(2, onlyQ);
    ASSERT_TRUE(rules.letterWeights());
    EXPECT_EQ(host.promptText, QStringLiteral("苦手多め スペースで開始"));

    host.sounds.clear();
    EXPECT_TRUE(rules.judgeKey(32));
    EXPECT_TRUE(host.countdowns[int(GameKind::Typing)]);
    // Q weighs 4,000 times any other letter: it stands, in one column (the other columns are drawn
    // from the same seed, the letters taken drawn again).
    int withQ = 0;
    for (int k = 1; k <= 9; ++k) withQ += state().columnLetter[k] == 'Q';
    EXPECT_EQ(withQ, 1);
    rules.judgeKey('Q');
    rules.judgeKey('Q');  // falling already: no point, no wrong key
    for (int tick = 0; tick < 61; ++tick) rules.countdownTick(GameKind::Typing);
    EXPECT_EQ(host.lines.front(), QStringLiteral("残り 60 秒     1 タイプ"));
    EXPECT_EQ(host.sounds.back(), QStringLiteral("Wrong"));
    EXPECT_EQ(banners(), QStringList{QStringLiteral("End")});
    EXPECT_EQ(recordsOnDisk(), QByteArray("\x01\x02", 2));
    ASSERT_EQ(host.records.size(), 1u);
    EXPECT_EQ(host.records[0].game, GameKind::Practice);
    EXPECT_EQ(host.records[0].count, 1);
    EXPECT_EQ(host.records[0].bestBefore, 0);
    EXPECT_FALSE(host.records[0].newBest);
    EXPECT_EQ(host.records[0].letter('Q').typed, 1);
    EXPECT_EQ(state().typingArmed, 0);
    EXPECT_FALSE(rules.practice());
}

// Enter with a result on show arms the game that ended again, the practice game included; on
// the title screen, while a game is armed or runs, it is what it was (nothing, a wrong key).
TEST_F(Rules, EnterAtAResultArmsTheSameGame)
{
    rules.judgeKey(13);
    EXPECT_EQ(state().typingArmed + state().hittingArmed, 0) << "Enter on the title screen";
    for (const GameKind game : {GameKind::Typing, GameKind::Hitting, GameKind::Practice}) {
        SCOPED_TRACE(gameKindName(game));
        if (game == GameKind::Typing) rules.armTypingGame();
        if (game == GameKind::Hitting) rules.armHittingGame();
        if (game == GameKind::Practice) {
            rules.armPracticeGame();
            rules.takeLetterWeights(host.weightsAsked.back(), LetterWeights::even(WeightsSource::NoHistory));
            EXPECT_EQ(host.promptText, QStringLiteral("成績なし 均等 スペースで開始"));
        }
        const GameKind countdown = game == GameKind::Hitting ? GameKind::Hitting : GameKind::Typing;
        rules.judgeKey(13);  // armed: nothing
        EXPECT_EQ(state().score, 0);
        rules.judgeKey(32);
        rules.judgeKey(13);  // running: a wrong key
        EXPECT_EQ(state().score, -1);
        for (int tick = 0; tick < 61; ++tick) rules.countdownTick(countdown);
        ASSERT_EQ(state().typingArmed + state().hittingArmed, 0);
        const size_t asked = host.weightsAsked.size();
        host.sounds.clear();
        rules.judgeKey(13);
        EXPECT_EQ(host.sounds, QStringList{QStringLiteral("Push")});
        EXPECT_EQ(countdown == GameKind::Typing ? state().typingArmed : state().hittingArmed, 1);
        EXPECT_EQ(rules.practice(), game == GameKind::Practice);
        EXPECT_EQ(host.weightsAsked.size(), asked + (game == GameKind::Practice ? 1 : 0));
        EXPECT_TRUE(host.prompt);
        rules.showTitleScreen();
    }
    rules.judgeKey(13);
    EXPECT_EQ(state().typingArmed + state().hittingArmed, 0) << "Enter on the title screen after a game";
}
