// The main window as it comes up: its menu tree, layout, the game state's start values, and the
// hidden dialogs made with it.
#include "ui/ReadmeView.h"
#include "ui/ReadmeDialog.h"
#include "ui/Program.h"
#include "ui/MainWindow.h"
#include "platform/Application.h"
#include "platform/ProgramPath.h"
#include "support/MainWindowFixture.h"
#include "surface/DrawingSurface.h"
#include "surface/FrameTimer.h"
#include "platform/IntervalTimer.h"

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
using MainForm = testing_support::MainFormFixture;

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
} // namespace

// The menu tree in display order: names, captions with their access keys, check marks.
TEST_F(MainForm, MenuTreeMatchesTheLayout)
{
    QStringList tree;
    for (QAction* top : form->menuBar()->actions()) {
        tree << top->objectName() + " " + top->text();
        describe(top->menu(), 1, tree);
    }
    const QStringList expected = {
        "G1 ｹﾞｰﾑ(&G)",
        "  T1 タイトル画面(&T)",
        "  U2 どれだけ打てるかな(&U)",
        "    U1 ｹﾞｰﾑｽﾀｰﾄ(&S)",
        "    I1 最高記録初期化(&I)",
        "  A2 どれだけ当てられるかな(&A)",
        "    A1 ｹﾞｰﾑｽﾀｰﾄ(&S)",
        "    I2 最高記録初期化(&I)",
        "S1 設定(&S)",
        "  OptionSound 効果音を鳴らす [x]",
        "Help1 ﾍﾙﾌﾟ(&H)",
        "  ReadmeR1 Readmeを読む(&R)",
        "  N1 -",
        "  About1 ﾊﾞｰｼﾞｮﾝ情報(&A)",
    };
    EXPECT_EQ(tree, expected);
    for (QAction* action : form->findChildren<QAction*>())
        EXPECT_TRUE(action->shortcut().isEmpty()) << action->objectName().toStdString();
}

// Fixed 288 x 130 client area at (390, 130), black, only Label2 showing, no maximize button.
TEST_F(MainForm, WindowLayout)
{
    EXPECT_EQ(form->windowTitle(), "Vantorel");
    EXPECT_EQ(form->centralWidget()->size(), QSize(288, 130));
    EXPECT_EQ(form->pos(), QPoint(390, 130));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(form->DXDraw1->geometry(), QRect(0, 32, 288, 98));
    EXPECT_EQ(form->Label1->pos(), QPoint(48, 8));
    EXPECT_EQ(form->Label2->pos(), QPoint(92, 8));
    EXPECT_EQ(form->Label1->text(), "スペースを押すと始まります");
    EXPECT_EQ(form->Label2->text(), "タッチタイピングゲーム");
    EXPECT_TRUE(form->Label1->isHidden());
    EXPECT_FALSE(form->Label2->isHidden());
    EXPECT_TRUE(form->Label2->font().italic());
    EXPECT_EQ(form->Label2->font().pixelSize(), 19);
    EXPECT_EQ(form->Label1->font().pixelSize(), 16);
}

// After FormCreate: the title screen, and the fields at their start values.
TEST_F(MainForm, StartValues)
{
    EXPECT_TRUE(ui.errors.isEmpty()) << ui.errors.join("\n").toStdString();
    for (int k = 1; k <= 26; ++k) EXPECT_EQ(form->Letters[k], 64 + k);
    for (int c = 1; c <= 9; ++c) {
        EXPECT_EQ(form->ColumnLetter[c], 0);
        EXPECT_EQ(form->ColumnFalling[c], 0);
        EXPECT_EQ(form->ColumnHit[c], 0);
    }
    EXPECT_EQ(form->TypeBest, 0);
    EXPECT_EQ(form->HitBest, 0);
    EXPECT_EQ(form->TypeSecondsLeft, 60);
    EXPECT_EQ(form->HitSecondsLeft, 60);
    EXPECT_EQ(form->Score, 0);
    EXPECT_EQ(form->TamaToRight, 1);
    EXPECT_EQ(form->TypeArmed, 0);
    EXPECT_EQ(form->HitArmed, 0);
    EXPECT_TRUE(form->DXTimer1->Enabled());
    EXPECT_FALSE(form->Timer1->Enabled());
    EXPECT_FALSE(form->Timer2->Enabled());
    EXPECT_TRUE(form->I1->isEnabled());
    EXPECT_TRUE(form->I2->isEnabled());
    ASSERT_EQ(form->DXSpriteEngine1.Engine()->Children().size(), 1u) << "the title banner";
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
    testing_support::RecordingUi ui;
    Application.steppedByHand = true;
    {
        QFile readme(dir.filePath("Readme.txt"));
        ASSERT_TRUE(readme.open(QIODevice::WriteOnly));
        readme.write("first\r\nsecond\r\n");
    }
    {
        ProgramSession session;
        const auto* viewer = session.form().findChild<TOKBottomDlg1*>();
        ASSERT_NE(viewer, nullptr);
        EXPECT_TRUE(viewer->isHidden());
        EXPECT_EQ(viewer->viewLines(), QStringList{QString()});
        EXPECT_EQ(viewer->RichEdit1->paragraphs(), QStringList{QString()});
        EXPECT_TRUE(ui.errors.isEmpty());
    }
    QFile::remove(dir.filePath("Readme.txt"));
    {
        ProgramSession session;
        EXPECT_EQ(ui.errors, QStringList{QStringLiteral("Vantorel|") + QString::fromUtf8("ﾌｧｲﾙが見つかりません.")});
    }
    Application.steppedByHand = false;
    QDir::setCurrent(previous);
}

// The sounds are heard only while a window of the program is active: the main form's sound
// device follows the application's state as the window system reports it.
TEST_F(MainForm, SoundsAreHeardOnlyWhileAWindowOfTheProgramIsActive)
{
    EXPECT_EQ(form->DXSound1.Audible(), QGuiApplication::applicationState() == Qt::ApplicationActive);
    form->show();
    QCoreApplication::processEvents();
    ASSERT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
    EXPECT_TRUE(form->DXSound1.Audible());
    // Another program's window takes the focus, then the player comes back.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(form->DXSound1.Audible());
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(form->DXSound1.Audible());
}
