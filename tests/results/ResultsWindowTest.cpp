// SPDX-License-Identifier: GPL-3.0-or-later
// The results window renders the history off screen, follows the writer, and says in one line
// why the history could not be read or written.
#include "results/ResultsWindow.h"

#include "history/HistoryWriter.h"
#include "support/HistoryPrinting.h"
#include "support/SampleHistory.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace vantorel {
namespace {

class Results : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        games = sample::games(6);
        const HistoryStore store(path());
        for (GameRecord& g : games) ASSERT_TRUE(store.append(g).ok);
    }
    QString path() const { return dir.filePath(QStringLiteral("History.sqlite")); }
    QByteArray bytes() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    std::vector<GameRecord> games;
};

// Pixels of exactly this colour: the bars of the weakest letters and the lines are drawn in it.
int pixelsOf(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour;
    return n;
}

TEST_F(Results, ShowsTheStoredGames)
{
    const QByteArray before = bytes();
    ResultsWindow window(path(), nullptr);
    window.show();
    window.waitUntilRead();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Vantorelの成績"));
    EXPECT_EQ(window.statusText(), QStringLiteral("これまでに 6 ゲームを記録しました"));

    const QStringList lines = window.tableLines();
    ASSERT_EQ(lines.size(), 6);
    const GameRecord& newest = games.back();
    EXPECT_TRUE(lines.front().contains(QString::number(newest.count))) << lines.front().toStdString();
    EXPECT_TRUE(lines.front().startsWith(QStringLiteral("12/20 "))) << lines.front().toStdString();

    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shot.size(), window.size());
    EXPECT_GT(pixelsOf(shot, qRgb(255, 48, 48)), 200) << "no typing-game figures drawn";
    EXPECT_GT(pixelsOf(shot, qRgb(255, 216, 0)), 200) << "no hitting-game figures drawn";
    EXPECT_EQ(bytes(), before) << "reading changed the history";
}

// A game stored while the window is on show appears at once; while it is hidden, at the next show.
TEST_F(Results, FollowsTheWriter)
{
    HistoryWriter writer(path());
    ResultsWindow window(path(), &writer);
    window.show();
    window.waitUntilRead();
    GameRecord next = sample::games(7).back();
    next.count = 4321;
    writer.submit(next);
    writer.waitUntilWritten();
    window.waitUntilRead();
    EXPECT_EQ(window.statusText(), QStringLiteral("これまでに 7 ゲームを記録しました"));
    EXPECT_TRUE(window.tableLines().front().contains(QStringLiteral("4321")))
        << window.tableLines().front().toStdString();

    window.hide();
    writer.submit(next);
    writer.waitUntilWritten();
    window.waitUntilRead();
    EXPECT_EQ(window.statusText(), QStringLiteral("これまでに 7 ゲームを記録しました"));
    window.show();
    window.waitUntilRead();
    EXPECT_EQ(window.statusText(), QStringLiteral("これまでに 8 ゲームを記録しました"));
}

// The status line: a failed read, then a failed write, then a file set aside, then no games.
TEST_F(Results, StatusLineSaysWhy)
{
    {
        const QString folder = dir.filePath(QStringLiteral("Folder.sqlite"));
        ASSERT_TRUE(QDir().mkdir(folder));
        ResultsWindow window(folder, nullptr);
        window.show();
        window.waitUntilRead();
        EXPECT_EQ(window.statusText(), folder + QStringLiteral(" から成績を読み込めません: 同じ名前のﾌｫﾙﾀﾞがあります"));
        EXPECT_TRUE(window.tableLines().isEmpty());
        EXPECT_FALSE(window.grab().isNull());
    }
    {
        HistoryStore::Options full;
        full.maxPageCount = 1;  // no page more than the file has now
        HistoryWriter writer(path(), full);
        ResultsWindow window(path(), &writer);
        window.show();
        window.waitUntilRead();
        GameRecord big = games.front();
        for (uint16_t code = 0; code < 2000; ++code) big.wrongKeys[code] = 1;
        writer.submit(big);
        writer.waitUntilWritten();
        window.waitUntilRead();
        EXPECT_EQ(window.statusText(), path() + QStringLiteral(" に成績を書き込めません: ﾃﾞｨｽｸがいっぱいです"));
        EXPECT_EQ(window.tableLines().size(), 6) << "what is stored is still shown";
    }
    {
        const QString damaged = dir.filePath(QStringLiteral("Damaged.sqlite"));
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("not a database at all").repeated(100));
        file.close();
        ResultsWindow window(damaged, nullptr);
        window.show();
        window.waitUntilRead();
        EXPECT_TRUE(
            window.statusText().startsWith(damaged + QStringLiteral(" は壊れていたので Damaged.sqlite.damaged-")))
            << window.statusText().toStdString();
    }
    {
        ResultsWindow window(dir.filePath(QStringLiteral("None.sqlite")), nullptr);
        window.show();
        window.waitUntilRead();
        EXPECT_EQ(window.statusText(), QStringLiteral("まだ記録がありません。ゲームを最後まで遊ぶと記録されます"));
        EXPECT_FALSE(window.grab().isNull());
    }
}

// A failed store says so in the open window at once, and in the window opened later in that
// run, even when the history cannot be read either (a folder that will not take the file).
TEST_F(Results, FailedStoreShownAtOnceAndLater)
{
    const QString folder = dir.filePath(QStringLiteral("shut"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString shut = folder + QStringLiteral("/History.sqlite");
    HistoryWriter writer(shut);
    {
        ResultsWindow window(shut, &writer);
        window.show();
        window.waitUntilRead();
        EXPECT_EQ(window.statusText(), QStringLiteral("まだ記録がありません。ゲームを最後まで遊ぶと記録されます"));
        ASSERT_TRUE(QDir().rmdir(folder));  // the folder goes while the window is open
        writer.submit(games.back());
        writer.waitUntilWritten();
        window.waitUntilRead();
        EXPECT_EQ(window.statusText(), shut + QStringLiteral(" に成績を書き込めません: ﾌｫﾙﾀﾞが見つかりません"));
    }
    ResultsWindow later(shut, &writer);
    later.show();
    later.waitUntilRead();
    EXPECT_EQ(later.statusText(), shut + QStringLiteral(" に成績を書き込めません: ﾌｫﾙﾀﾞが見つかりません"));
    EXPECT_TRUE(later.findChild<QLabel*>(QStringLiteral("status"))
                    ->toolTip()
                    .contains(QStringLiteral("から成績を読み込めません")));
}

// Every cell of the table of the last games shows whole: a three-digit count with its ★, a
// long game name, a long run of wrong keys.
TEST_F(Results, TableCellsFitTheirColumns)
{
    GameRecord wide = games.back();
    wide.game = GameKind::Hitting;
    wide.count = 105;
    wide.bestBefore = 104;
    wide.newBest = true;
    for (uint16_t code = 0; code < 120; ++code) wide.wrongKeys[code] = 1;
    ASSERT_TRUE(HistoryStore(path()).append(wide).ok);
    ResultsWindow window(path(), nullptr);
    window.show();
    window.waitUntilRead();
    ASSERT_TRUE(window.tableLines().front().contains(QStringLiteral("105当てた ★")))
        << window.tableLines().front().toStdString();
    auto* table = window.findChild<QTableWidget*>();
    ASSERT_NE(table, nullptr);
    int total = 0;
    for (int column = 0; column < table->columnCount(); ++column) {
        const int width = table->columnWidth(column);
        total += width;
        for (int row = 0; row < table->rowCount(); ++row) {
            const QString text = table->item(row, column)->text();
            EXPECT_GE(width, QFontMetrics(table->font()).horizontalAdvance(text) + 4)
                << "column " << column << " cuts off " << text.toStdString();
        }
    }
    EXPECT_LE(total, table->viewport()->width()) << "the columns run past the table";
}

// A letter that stood and was never typed (or never met by the ball) is drawn as the weakest:
// named under 苦手, a hatched bar in the bright colour, and its figures in the tooltip.
TEST_F(Results, NeverTypedLettersStandOut)
{
    GameRecord typing = games.back();
    typing.game = GameKind::Typing;
    typing.letters = {};
    for (char letter : {'A', 'B', 'C', 'D'}) typing.letter(letter) = {2, 2, 0, 0, 400.0};
    typing.letter('Q') = {3, 0, 0, 0, std::nullopt};
    GameRecord hitting = typing;
    hitting.game = GameKind::Hitting;
    hitting.letters = {};
    for (char letter : {'A', 'B', 'C', 'D'}) hitting.letter(letter) = {2, 0, 2, 2, std::nullopt};
    hitting.letter('K') = {4, 0, 4, 0, std::nullopt};
    hitting.letter('M') = {1, 0, 0, 0, std::nullopt};
    QTemporaryDir other;
    const QString file = other.filePath(QStringLiteral("History.sqlite"));
    ASSERT_TRUE(HistoryStore(file).append(typing).ok);
    ASSERT_TRUE(HistoryStore(file).append(hitting).ok);
    ResultsWindow window(file, nullptr);
    window.show();
    window.waitUntilRead();
    EXPECT_EQ(window.letterChartLines(), (QStringList{QStringLiteral("打つまでの時間 (最近の1ゲーム) | 苦手: Q"),
                                                      QStringLiteral("当てた割合 (最近の1ゲーム) | 苦手: K M")}));
    EXPECT_EQ(window.letterToolTip(0, 'Q'), QStringLiteral("Q: 3 回出て、一度も打たれていません"));
    EXPECT_EQ(window.letterToolTip(0, 'A'), QStringLiteral("A: 平均 0.40 秒、2 回打ちました"));
    EXPECT_EQ(window.letterToolTip(1, 'K'), QStringLiteral("K: 4 回落として、一度も当たっていません"));
    EXPECT_EQ(window.letterToolTip(1, 'M'), QStringLiteral("M: 1 回出て、一度も落としていません"));
    EXPECT_EQ(window.letterToolTip(1, 'A'), QStringLiteral("A: 100 %、2 回落として 2 回当たりました"));
    EXPECT_EQ(window.letterToolTip(1, 'Z'), QStringLiteral("Z: 出ていません"));
    // The typing chart's bright red over the bar's full height: far more of it than four
    // ordinary bars and no weak one would give.
    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(pixelsOf(shot, qRgb(255, 48, 48)), 150) << "no hatched bar for Q";
}

}  // namespace
}  // namespace vantorel
