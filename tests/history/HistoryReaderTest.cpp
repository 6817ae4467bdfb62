// SPDX-License-Identifier: GPL-3.0-or-later
// The results window's read of the history agrees with the games stored, in columns of any width,
// never writes, and ends early when asked to.
#include "history/HistoryReader.h"

#include "support/SampleHistory.h"
#include "support/SummaryModel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vantorel {
namespace {

using testing_support::summaryOf;

class Reader : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path() const { return dir.filePath(QStringLiteral("History.sqlite")); }
    // `practiceEvery` > 0: every so many typing games is a practice game instead (no best).
    std::vector<GameRecord> store(int n, int practiceEvery = 0)
    {
        std::vector<GameRecord> games = sample::games(n);
        int typing = 0;
        for (GameRecord& g : games)
            if (g.game == GameKind::Typing && practiceEvery > 0 && ++typing % practiceEvery == 0) {
                g.game = GameKind::Practice;
                g.bestBefore = 0;
                g.newBest = false;
            }
        const HistoryStore history(path());
        for (GameRecord& g : games) EXPECT_TRUE(history.append(g).ok);
        return games;
    }
    QByteArray bytes() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

void expectSame(const HistorySummary& read, const HistorySummary& model)
{
    EXPECT_TRUE(read.status.ok) << read.status.message.toStdString();
    EXPECT_EQ(read.games, model.games);
    EXPECT_EQ(read.gamesPerColumn, model.gamesPerColumn);
    EXPECT_EQ(read.lastGames, model.lastGames);
    const auto sameLetters = [](const std::array<LetterTotals, 26>& read, const std::array<LetterTotals, 26>& model) {
        for (size_t i = 0; i < 26; ++i) {
            SCOPED_TRACE(std::string(1, char('A' + i)));
            const LetterTotals& a = read[i];
            const LetterTotals& b = model[i];
            EXPECT_EQ(a.stood, b.stood);
            EXPECT_EQ(a.typed, b.typed);
            EXPECT_EQ(a.dropped, b.dropped);
            EXPECT_EQ(a.scored, b.scored);
            EXPECT_NEAR(a.typedMs, b.typedMs, 1e-6 * std::max(1.0, b.typedMs));
        }
    };
    for (const auto& [r, m] : {std::pair{&read.typing, &model.typing}, std::pair{&read.hitting, &model.hitting},
                               std::pair{&read.practice, &model.practice}}) {
        EXPECT_EQ(r->columns, m->columns);
        EXPECT_EQ(r->recentGames, m->recentGames);
        sameLetters(r->recentLetters, m->recentLetters);
        EXPECT_EQ(r->earlierGames, m->earlierGames);
        sameLetters(r->earlierLetters, m->earlierLetters);
    }
}

// What SQLite works out is what the games themselves give: one game a column, a few games a
// column, all in one, and fewer recent games than there are.
TEST_F(Reader, AgreesWithTheStoredGames)
{
    const std::vector<GameRecord> games = store(47);
    const QByteArray before = bytes();
    for (const int columns : {600, 47, 10, 3, 1}) {
        SCOPED_TRACE(columns);
        HistoryReader::Request request;
        request.columns = columns;
        expectSame(HistoryReader(path()).read(request), summaryOf(games, request));
    }
    HistoryReader::Request few;
    few.recentGames = 4;
    few.lastGames = 2;
    expectSame(HistoryReader(path()).read(few), summaryOf(games, few));
    EXPECT_EQ(bytes(), before) << "reading changed the history";
}

// Practice games have columns of their own; their letters count with the typing game's, in the
// recent games and in the games before those. The practice game's own read (typing letters
// only) gives the same recent letters and nothing else.
TEST_F(Reader, PracticeGamesCountWithTheTypingLetters)
{
    const std::vector<GameRecord> games = store(90, 3);
    for (const int recent : {20, 7}) {
        SCOPED_TRACE(recent);
        HistoryReader::Request request;
        request.recentGames = recent;
        const HistorySummary model = summaryOf(games, request);
        ASSERT_FALSE(model.practice.columns.empty());
        ASSERT_EQ(model.typing.earlierGames, recent);
        expectSame(HistoryReader(path()).read(request), model);

        const HistorySummary whole = HistoryReader(path()).read(request);
        request.typingLettersOnly = true;
        const HistorySummary letters = HistoryReader(path()).read(request);
        EXPECT_TRUE(letters.status.ok);
        EXPECT_EQ(letters.typing.recentGames, model.typing.recentGames);
        EXPECT_EQ(letters.typing.recentLetters, whole.typing.recentLetters);
        EXPECT_TRUE(letters.typing.columns.empty());
        EXPECT_TRUE(letters.lastGames.empty());
        EXPECT_EQ(letters.typing.earlierGames, 0);
    }
}

// No file is an empty history, and reading makes none; a damaged one is set aside, stamped with
// the request's time, as the store does.
TEST_F(Reader, MissingAndDamagedFiles)
{
    const HistorySummary none = HistoryReader(path()).read({});
    EXPECT_TRUE(none.status.ok);
    EXPECT_TRUE(none.status.message.isEmpty());
    EXPECT_EQ(none.games, 0);
    EXPECT_FALSE(QFile::exists(path()));

    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("not a database at all").repeated(100));
    file.close();
    HistoryReader::Request request;
    request.now = {946684800000, 540};  // 2000-01-01 09:00 in Japan
    const HistorySummary damaged = HistoryReader(path()).read(request);
    EXPECT_TRUE(damaged.status.ok);
    EXPECT_EQ(damaged.status.message,
              path() + QStringLiteral(
                           " は壊れていたので History.sqlite.damaged-20000101-090000 として残し、新しく始めました"));
    EXPECT_TRUE(QFile::exists(path() + QStringLiteral(".damaged-20000101-090000")));
}

// A read asked to stop ends with a failed status before it has read the columns.
TEST_F(Reader, StopsWhenAsked)
{
    store(5);
    const std::atomic<bool> cancel = true;
    const HistorySummary read = HistoryReader(path()).read({}, &cancel);
    EXPECT_FALSE(read.status.ok);
    EXPECT_EQ(read.games, 0);
}

}  // namespace
}  // namespace vantorel
