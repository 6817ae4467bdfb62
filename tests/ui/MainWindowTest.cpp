// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as it comes up: its menu tree, layout, the game state's start values, and the
// hidden dialogs made with it.
#include "ui/MainWindow.h"
#include "history/HistoryWriter.h"
#include "platform/Application.h"
#include "platform/IntervalTimer.h"
#include "platform/ProgramPath.h"
#include "results/ResultsWindow.h"
#include "support/MainWindowFixture.h"
#include "surface/DrawingSurface.h"
#include "surface/FrameTimer.h"
#include "ui/Program.h"
#include "ui/ReadmeDialog.h"
#include "ui/ReadmeView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace vantorel;

namespace {
using MainWindowAtStart = testing_support::MainWindowFixture;

// One line per item: depth, object name, caption, then flags.
void describe(QMenu* menu, int depth, QStringList& out)
{
    for (QAction* action : menu->actions()) {
        QString line = QString(depth * 2, ' ') + action->objectName() + " " +
                       (action->isSeparator() ? QStringLiteral("-") : action->text());
        if (action->isCheckable()) line += action->isChecked() ? " [x]" : " [ ]";
        if (!action->isEnabled()) line += " disabled";
        out << line;
        if (action->menu()) describe(action->menu(), depth + 1, out);
    }
}
}  // namespace

// The menu tree in display order: names, captions with their access keys, check marks.
TEST_F(MainWindowAtStart, MenuTreeMatchesTheLayout)
{
    QStringList tree;
    for (QAction* top : window->menuBar()->actions()) {
        tree << top->objectName() + " " + top->text();
        describe(top->menu(), 1, tree);
    }
    const QStringList expected = {
        "gameMenu ｹﾞｰﾑ(&G)",
        "  titleScreen タイトル画面(&T)",
        "  typingGameMenu どれだけ打てるかな(&U)",
        "    armTypingGame ｹﾞｰﾑｽﾀｰﾄ(&S)",
        "    resetTypingRecord 最高記録初期化(&I)",
        "  hittingGameMenu どれだけ当てられるかな(&A)",
        "    armHittingGame ｹﾞｰﾑｽﾀｰﾄ(&S)",
        "    resetHittingRecord 最高記録初期化(&I)",
        "  armPracticeGame 苦手練習(&P)",
        "  gameSeparator -",
        "  results 成績(&R)…",
        "settingsMenu 設定(&S)",
        "  soundEffects 効果音を鳴らす [x]",
        "  windowSizeMenu 画面の大きさ(&Z)",
        "    zoom1 1倍(&1) [x]",
        "    zoom2 2倍(&2) [ ]",
        "    zoom3 3倍(&3) [ ] disabled",
        "    zoom4 4倍(&4) [ ] disabled",
        "    windowSizeSeparator -",
        "    fullScreen 全画面表示(&F) [ ]",
        "helpMenu ﾍﾙﾌﾟ(&H)",
        "  readme Readmeを読む(&R)",
        "  helpSeparator -",
        "  about ﾊﾞｰｼﾞｮﾝ情報(&A)",
    };
    EXPECT_EQ(tree, expected);
    // The one keyboard shortcut: F11 for the full screen.
    for (QAction* action : window->findChildren<QAction*>())
        EXPECT_EQ(action->shortcut(), action == window->menu().fullScreen ? QKeySequence(Qt::Key_F11) : QKeySequence())
            << action->objectName().toStdString();
}

// Every prompt of the practice game stands whole on the strip, as the typing game's does.
TEST_F(MainWindowAtStart, PracticePromptsFitTheStrip)
{
    EXPECT_EQ(practicePromptsCutOff().join(QStringLiteral(" / ")).toStdString(), "");
}

// Fixed 288 x 130 client area at (390, 130), black, only Label2 showing, no maximize button.
TEST_F(MainWindowAtStart, WindowLayout)
{
    EXPECT_EQ(window->windowTitle(), "Vantorel");
    EXPECT_EQ(window->centralWidget()->size(), QSize(288, 130));
    EXPECT_EQ(window->pos(), QPoint(390, 130));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(window->playfieldSurface()->geometry(), QRect(0, 32, 288, 98));
    EXPECT_EQ(window->promptLabel()->pos(), QPoint(48, 8));
    EXPECT_EQ(window->titleLabel()->pos(), QPoint(92, 8));
    EXPECT_EQ(window->promptLabel()->text(), "スペースを押すと始まります");
    EXPECT_EQ(window->titleLabel()->text(), "タッチタイピングゲーム");
    EXPECT_TRUE(window->promptLabel()->isHidden());
    EXPECT_FALSE(window->titleLabel()->isHidden());
    EXPECT_TRUE(window->titleLabel()->font().italic());
    EXPECT_EQ(window->titleLabel()->font().pixelSize(), 19);
    EXPECT_EQ(window->promptLabel()->font().pixelSize(), 16);
}

// A new main window: the title screen, and the fields at their start values.
TEST_F(MainWindowAtStart, StartValues)
{
    EXPECT_TRUE(ui.errors.isEmpty()) << ui.errors.join("\n").toStdString();
    for (int k = 1; k <= 26; ++k) EXPECT_EQ(window->rules().state().letters[k], 64 + k);
    for (int c = 1; c <= 9; ++c) {
        EXPECT_EQ(window->rules().state().columnLetter[c], 0);
        EXPECT_EQ(window->rules().state().columnFalling[c], 0);
        EXPECT_EQ(window->rules().state().columnHit[c], 0);
    }
    EXPECT_EQ(window->rules().state().typingBest, 0);
    EXPECT_EQ(window->rules().state().hittingBest, 0);
    EXPECT_EQ(window->rules().state().typingSecondsLeft, 60);
    EXPECT_EQ(window->rules().state().hittingSecondsLeft, 60);
    EXPECT_EQ(window->rules().state().score, 0);
    EXPECT_EQ(window->rules().state().ballMovesRight, 1);
    EXPECT_EQ(window->rules().state().typingArmed, 0);
    EXPECT_EQ(window->rules().state().hittingArmed, 0);
    EXPECT_TRUE(window->frameTimer()->isEnabled());
    EXPECT_FALSE(window->countdown(GameKind::Typing)->isEnabled());
    EXPECT_FALSE(window->countdown(GameKind::Hitting)->isEnabled());
    EXPECT_TRUE(window->menu().resetTypingRecord->isEnabled());
    EXPECT_TRUE(window->menu().resetHittingRecord->isEnabled());
    ASSERT_EQ(window->rules().playfield().children().size(), 1u) << "the title banner";
}

// The start-up of the program: the hidden Readme viewer reads "Readme.txt" (its errors are
// reported before the main window shows) but keeps none of the text, which is never shown.
TEST(StartUp, HiddenViewerReadsTheReadmeButKeepsNoText)
{
    // The placement file stays beside the test program, where the other tests keep theirs.
    setProgramArgv0(QFile::encodeName(QCoreApplication::applicationFilePath()).constData());
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    HeadlessSession session;
    RecordingModalUi& ui = session.boxes;
    {
        QFile readme(dir.filePath("Readme.txt"));
        ASSERT_TRUE(readme.open(QIODevice::WriteOnly));
        readme.write("first\r\nsecond\r\n");
    }
    {
        ProgramSession program;
        const auto* viewer = program.window().findChild<ReadmeDialog*>();
        ASSERT_NE(viewer, nullptr);
        EXPECT_TRUE(viewer->isHidden());
        EXPECT_EQ(viewer->viewLines(), QStringList{QString()});
        EXPECT_EQ(viewer->view->paragraphs(), QStringList{QString()});
        EXPECT_TRUE(ui.errors.isEmpty());
    }
    QFile::remove(dir.filePath("Readme.txt"));
    {
        ProgramSession program;
        EXPECT_EQ(ui.errors, QStringList{QStringLiteral("Vantorel|") + QString::fromUtf8("ﾌｧｲﾙが見つかりません.")});
    }
    QDir::setCurrent(previous);
}

// The sounds are heard only while a window of the program is active: the main form's sound
// device follows the application's state as the window system reports it.
TEST_F(MainWindowAtStart, SoundsAreHeardOnlyWhileAWindowOfTheProgramIsActive)
{
    EXPECT_EQ(window->soundDevice().isAudible(), QGuiApplication::applicationState() == Qt::ApplicationActive);
    window->show();
    QCoreApplication::processEvents();
    ASSERT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
    EXPECT_TRUE(window->soundDevice().isAudible());
    // Another program's window takes the focus, then the player comes back.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(window->soundDevice().isAudible());
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(window->soundDevice().isAudible());
}

// 成績(R)… plays "Push" and opens one modeless window over "History.sqlite"; the game goes on
// beside it, and a game that ends while it is open shows in it at once. Choosing the item again
// brings the same window up, read again.
TEST_F(MainWindowAtStart, ResultsWindowFollowsTheGames)
{
    QStringList sounds;
    session.onSound = [&](const QString& name) { sounds << name; };
    putBestFile(testing_support::bestRecordBytes(40, 30));
    auto playTypingGame = [&] {
        window->menu().armTypingGame->trigger();
        window->rules().judgeKey(32);
        window->rules().judgeKey(window->rules().state().columnLetter[1]);
        for (int tick = 0; tick < 61; ++tick) window->countdown(GameKind::Typing)->trigger();
        window->historyWriter().waitUntilWritten();
    };
    playTypingGame();
    EXPECT_EQ(window->resultsWindow(), nullptr) << "made at the first look only";

    sounds.clear();
    window->menu().results->trigger();
    EXPECT_EQ(sounds, QStringList{"Push"});
    ResultsWindow* const results = window->resultsWindow();
    ASSERT_NE(results, nullptr);
    results->waitUntilRead();
    EXPECT_TRUE(results->isVisible());
    EXPECT_TRUE(results->isWindow());
    EXPECT_EQ(results->windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(results->statusText(), "これまでに 1 ゲームを記録しました");
    EXPECT_EQ(results->tableLines(), QStringList{"1/1 09:00|打てるかな|1ﾀｲﾌﾟ|40|0"});

    playTypingGame();
    results->waitUntilRead();
    EXPECT_EQ(results->statusText(), "これまでに 2 ゲームを記録しました");
    EXPECT_EQ(results->tableLines().size(), 2);

    window->menu().results->trigger();
    EXPECT_EQ(window->resultsWindow(), results);
    EXPECT_EQ(window->findChildren<ResultsWindow*>().size(), 1);
    EXPECT_TRUE(ui.errors.isEmpty()) << ui.errors.join("\n").toStdString();
}
