// SPDX-License-Identifier: GPL-3.0-or-later
// The results window renders the history off screen, follows the writer, and says in one line
// why the history could not be read or written.
#include "results/ResultsWindow.h"

#include "history/HistoryWriter.h"
#include "support/HistoryPrinting.h"
#include "support/SampleHistory.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
    GameRecord next = sample::games(7).back();
    next.count = 4321;
    writer.submit(next);
    writer.waitUntilWritten();
    EXPECT_EQ(window.statusText(), QStringLiteral("これまでに 7 ゲームを記録しました"));
    EXPECT_TRUE(window.tableLines().front().contains(QStringLiteral("4321")))
        << window.tableLines().front().toStdString();

    window.hide();
    writer.submit(next);
    writer.waitUntilWritten();
    EXPECT_EQ(window.statusText(), QStringLiteral("これまでに 7 ゲームを記録しました"));
    window.show();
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
        GameRecord big = games.front();
        for (uint16_t code = 0; code < 2000; ++code) big.wrongKeys[code] = 1;
        writer.submit(big);
        writer.waitUntilWritten();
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
        EXPECT_TRUE(
            window.statusText().startsWith(damaged + QStringLiteral(" は壊れていたので Damaged.sqlite.damaged-")))
            << window.statusText().toStdString();
    }
    {
        ResultsWindow window(dir.filePath(QStringLiteral("None.sqlite")), nullptr);
        window.show();
        EXPECT_EQ(window.statusText(), QStringLiteral("まだ記録がありません。ゲームを最後まで遊ぶと記録されます"));
        EXPECT_FALSE(window.grab().isNull());
    }
}

}  // namespace
}  // namespace vantorel
