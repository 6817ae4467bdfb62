// SPDX-License-Identifier: GPL-3.0-or-later
// The results window renders the history off screen, follows the writer, and says in one line
// why the history could not be read or written.
#include "results/ResultsWindow.h"

#include "history/HistoryWriter.h"
#include "support/HistoryPrinting.h"
#include "support/SampleHistory.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTranslator>
#include <algorithm>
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

// Practice games: in the table under their own name and colour with no best, in the chart of
// counts in that colour, and in 打つまでの時間 with the typing games; each typing bar's tooltip
// gives the letter's time over the 20 such games before the recent ones as well.
TEST_F(Results, PracticeGamesShowWithTheTypingLetters)
{
    QTemporaryDir other;
    const QString file = other.filePath(QStringLiteral("History.sqlite"));
    const HistoryStore store(file);
    for (int i = 0; i < 40; ++i) {
        GameRecord g = games.front();
        g.game = i % 2 ? GameKind::Practice : GameKind::Typing;
        g.bestBefore = i % 2 ? 0 : 35;
        g.newBest = false;
        g.letters = {};
        g.letter('A') = {1, 1, 0, 0, 500.0};
        // Q quicker in the last 20 games than in the 20 before.
        g.letter('Q') = {2, 2, 0, 0, i < 20 ? 1600.0 : 800.0};
        ASSERT_TRUE(store.append(g).ok);
    }
    ResultsWindow window(file, nullptr);
    window.show();
    window.waitUntilRead();
    const QStringList lines = window.tableLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.front().contains(QStringLiteral("|苦手練習|"))) << lines.front().toStdString();
    EXPECT_TRUE(lines.front().contains(QStringLiteral("ﾀｲﾌﾟ|-|"))) << lines.front().toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("|打てるかな|"))) << lines[1].toStdString();
    EXPECT_EQ(window.letterChartLines().front(), QStringLiteral("打つまでの時間 (最近の20ゲーム) | 苦手: Q"));
    EXPECT_EQ(window.letterToolTip(0, 'Q'),
              QStringLiteral("Q: 平均 0.80 秒、40 回打ちました\nその前の 20 ゲームまででは平均 1.60 秒"));
    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(pixelsOf(shot, qRgb(64, 200, 255)), 100) << "no practice games drawn";
}

// Five weak letters at most are named; the tooltip of a weak letter beyond them says it is weak.
TEST_F(Results, WeakBeyondTheFiveSaySoInTheirTooltip)
{
    GameRecord typing = games.back();
    typing.game = GameKind::Typing;
    typing.letters = {};
    typing.letter('A') = {2, 2, 0, 0, 400.0};
    for (char letter = 'B'; letter <= 'H'; ++letter) typing.letter(letter) = {1, 0, 0, 0, std::nullopt};
    QTemporaryDir other;
    const QString file = other.filePath(QStringLiteral("History.sqlite"));
    ASSERT_TRUE(HistoryStore(file).append(typing).ok);
    ResultsWindow window(file, nullptr);
    window.show();
    window.waitUntilRead();
    EXPECT_EQ(window.letterChartLines().front(), QStringLiteral("打つまでの時間 (最近の1ゲーム) | 苦手: B C D E F"));
    EXPECT_EQ(window.letterToolTip(0, 'F'), QStringLiteral("F: 1 回出て、一度も打たれていません"));
    EXPECT_EQ(window.letterToolTip(0, 'G'),
              QStringLiteral("G: 1 回出て、一度も打たれていません\n苦手ですが、挙げるのは 5 文字までです"));
}

// The letters each letter chart writes under its bars, as drawn, with where they stand in the
// chart's view: a label cut short for want of room is not a letter ("..."), or is hidden.
struct Label {
    QString text;
    QRectF box;
};
struct ChartLabels {
    QRectF view;  // the part of the scene the view shows
    std::vector<Label> labels;
};
std::vector<ChartLabels> letterLabelsShown(const ResultsWindow& window)
{
    std::vector<ChartLabels> charts;
    for (const QChartView* view : window.findChildren<QChartView*>()) {
        if (view->chart()->axes(Qt::Horizontal).isEmpty() ||
            !qobject_cast<QBarCategoryAxis*>(view->chart()->axes(Qt::Horizontal).front()))
            continue;
        std::vector<Label> labels;
        for (const QGraphicsItem* item : view->scene()->items()) {
            QString shown;
            if (const auto* text = dynamic_cast<const QGraphicsTextItem*>(item))
                shown = text->toPlainText();
            else if (const auto* simple = dynamic_cast<const QGraphicsSimpleTextItem*>(item))
                shown = simple->text();
            if (!item->isVisible() || shown.size() != 1 || shown.front() < u'A' || shown.front() > u'Z') continue;
            labels.push_back({shown, item->sceneBoundingRect()});
        }
        std::sort(labels.begin(), labels.end(), [](const Label& a, const Label& b) { return a.text < b.text; });
        charts.push_back({view->mapToScene(view->rect()).boundingRect(), labels});
    }
    return charts;
}

// Both letter charts name every letter under its bar, in both languages, at the window's
// first size and at its smallest: the legend beside a chart never narrows it so far that a
// label is cut.
TEST_F(Results, EveryLetterLabelShowsAtTheFirstAndTheSmallestSize)
{
    QStringList all;
    for (char c = 'A'; c <= 'Z'; ++c) all << QString(QChar(c));
    for (const bool english : {false, true}) {
        QTranslator translator;
        if (english) {
            ASSERT_TRUE(translator.load(QStringLiteral(":/i18n/vantorel_en.qm")));
            QCoreApplication::installTranslator(&translator);
        }
        {
            ResultsWindow window(path(), nullptr);
            const QSize first = window.size();
            for (const QSize& size : {first, window.minimumSize()}) {
                SCOPED_TRACE(testing::Message()
                             << (english ? "English " : "Japanese ") << size.width() << " x " << size.height());
                window.resize(size);
                window.show();
                window.waitUntilRead();
                // The charts lay their axes out as they are drawn.
                QApplication::processEvents();
                window.grab();
                QApplication::processEvents();
                const auto charts = letterLabelsShown(window);
                ASSERT_EQ(charts.size(), 2u);
                for (const auto& [view, labels] : charts) {
                    QStringList letters;
                    for (const Label& label : labels) letters << label.text;
                    EXPECT_EQ(letters.join(u' '), all.join(u' '));
                    // Each whole in the view, in alphabetical order from left to right, none on another.
                    for (size_t i = 0; i < labels.size(); ++i) {
                        EXPECT_TRUE(view.contains(labels[i].box)) << labels[i].text.toStdString();
                        if (i > 0) {
                            EXPECT_LE(labels[i - 1].box.right(), labels[i].box.left()) << labels[i].text.toStdString();
                        }
                    }
                }
            }
        }
        if (english) QCoreApplication::removeTranslator(&translator);
    }
}

// Esc closes the window, wherever the keyboard is in it.
TEST_F(Results, EscCloses)
{
    ResultsWindow window(path(), nullptr);
    std::vector<QWidget*> targets{&window};
    for (QChartView* view : window.findChildren<QChartView*>()) targets.push_back(view);
    for (QWidget* target : targets) {
        window.show();
        window.waitUntilRead();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        EXPECT_FALSE(window.isVisible()) << target->metaObject()->className();
    }
}

}  // namespace
}  // namespace vantorel
