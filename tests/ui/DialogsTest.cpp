// SPDX-License-Identifier: GPL-3.0-or-later
// The Readme viewer and the About box: what they show, their layout, their keys and their errors.
#include "Version.h"
#include "ui/AboutBox.h"
#include "ui/ReadmeDialog.h"

#include "ui/ReadmeView.h"

#include "platform/Application.h"
#include "platform/FileRoutines.h"
#include "replay/FaultInjectingFileSystem.h"
#include "replay/HeadlessSession.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

using namespace vantorel;

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// Each test runs in an empty current directory with the error report recorded.
class DialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        previousDir_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
        application().title = "Vantorel";
    }
    void TearDown() override { QDir::setCurrent(previousDir_); }
    void writeReadme(const QByteArray& bytes)
    {
        QFile file(dir_.filePath("Readme.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // The next widget Tab moves to: the next one in the focus chain that takes tab focus.
    static QWidget* nextTabStop(QWidget* from)
    {
        QWidget* next = from->nextInFocusChain();
        while (next != from && !(next->focusPolicy() & Qt::TabFocus && next->isEnabled()))
            next = next->nextInFocusChain();
        return next;
    }
    static void press(QWidget* target, int key)
    {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Return ? "\r" : QString());
        QCoreApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &up);
    }

    QTemporaryDir dir_;
    QString previousDir_;
    HeadlessSession session;
    RecordingModalUi& ui_ = session.boxes;
};

// The viewer starts with one empty line; each file line follows on its own view line, and the
// view ends with a break. The file is read by every new viewer, so edits show at the next one.
TEST_F(DialogTest, ViewerShowsTheFileAfterAnEmptyLine)
{
    writeReadme("\x83\x51\x81\x5b\x83\x80\r\nsecond\nhalf\r\n");
    ReadmeDialog first(nullptr);
    EXPECT_TRUE(ui_.errors.isEmpty());
    EXPECT_EQ(first.viewLines(), QStringList({"", u("ゲーム"), "second\nhalf"}));
    EXPECT_EQ(first.view->paragraphs(), first.viewLines());

    writeReadme("changed\r\n");
    ReadmeDialog second(nullptr);
    EXPECT_EQ(second.viewLines(), QStringList({"", "changed"}));
}

// A missing file goes to the default error report with a full stop added; the viewer is still
// made and shows only its empty first line.
TEST_F(DialogTest, ViewerWithoutReadmeReportsAndShowsEmptyLine)
{
    ReadmeDialog dialog(nullptr);
    EXPECT_EQ(ui_.errors, QStringList{u("Vantorel|ﾌｧｲﾙが見つかりません.")});
    EXPECT_EQ(dialog.viewLines(), QStringList{QString()});
    EXPECT_EQ(dialog.view->paragraphs(), QStringList{QString()});
}

// A read error part-way is reported once, and the lines read before it are on show.
TEST_F(DialogTest, ViewerKeepsLinesReadBeforeAFailure)
{
    QByteArray bytes;
    for (int i = 0; i < 40'000; ++i) bytes += "line " + QByteArray::number(i) + "\r\n";
    writeReadme(bytes);
    FaultInjectingFileSystem faults;
    ScopedFileSystem scope(faults);
    faults.arm(FileStep::Read, EIO, 2);
    ReadmeDialog dialog(nullptr);
    EXPECT_EQ(ui_.errors, QStringList{u("Vantorel|I/O ｴﾗｰ (1117)")});
    ASSERT_GT(dialog.viewLines().size(), 1);
    EXPECT_EQ(dialog.viewLines().at(1), "line 0");
    EXPECT_EQ(dialog.view->paragraphs(), dialog.viewLines());
}

// Both dialogs: fixed size, a close box but no minimize, maximize or help button, and the
// dialog font resolving to a face that has Japanese.
void expectFixedDialog(const QDialog& dialog, QSize size)
{
    EXPECT_EQ(dialog.size(), size);
    EXPECT_EQ(dialog.minimumSize(), size);
    EXPECT_EQ(dialog.maximumSize(), size);
    const Qt::WindowFlags flags = dialog.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags &
                 (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint));
    EXPECT_EQ(dialog.font().pixelSize(), 12);
    EXPECT_TRUE(dialog.font().families().contains(u("ＭＳ Ｐゴシック")));
    const QString face = QFontInfo(dialog.font()).family();
    EXPECT_TRUE(face == u("ＭＳ Ｐゴシック") || face == "IPAPGothic") << face.toStdString();
}

TEST_F(DialogTest, ViewerLayout)
{
    writeReadme("a\r\n");
    ReadmeDialog dialog(nullptr);
    EXPECT_EQ(dialog.objectName(), "readmeDialog");
    EXPECT_EQ(dialog.windowTitle(), u("VantorelのReadme"));
    expectFixedDialog(dialog, {531, 365});

    ReadmeView* view = dialog.view;
    EXPECT_EQ(view->objectName(), "readmeView");
    EXPECT_EQ(view->geometry(), QRect(0, 0, 531, 324));
    EXPECT_EQ(view->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(view->font(), dialog.font());

    EXPECT_EQ(dialog.buttonPanel->geometry(), QRect(0, 324, 531, 41));
    EXPECT_EQ(dialog.okButton->parentWidget(), dialog.buttonPanel);
    EXPECT_EQ(dialog.okButton->geometry(), QRect(231, 8, 75, 25));
    EXPECT_EQ(dialog.okButton->text(), "OK");
    EXPECT_TRUE(dialog.okButton->isDefault());

    // The view comes first in tab order and has the focus when the dialog opens.
    EXPECT_EQ(nextTabStop(view), dialog.okButton);
    EXPECT_EQ(nextTabStop(dialog.okButton), view);
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.focusWidget(), view);
}

// Enter in the view stays there; Enter on OK closes with result 1; Esc closes with result 0,
// from the view and from the button.
TEST_F(DialogTest, ViewerKeys)
{
    writeReadme("a\r\n");
    ReadmeDialog dialog(nullptr);
    dialog.show();
    QApplication::processEvents();
    press(dialog.view, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);

    dialog.okButton->setFocus();
    press(dialog.okButton, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 1);

    for (QWidget* focus : {static_cast<QWidget*>(dialog.view), static_cast<QWidget*>(dialog.okButton)}) {
        dialog.show();
        QApplication::processEvents();
        focus->setFocus();
        press(focus, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible()) << focus->metaObject()->className();
        EXPECT_EQ(dialog.result(), 0);
    }
}

TEST_F(DialogTest, AboutBoxLayout)
{
    AboutBox dialog(nullptr);
    EXPECT_EQ(dialog.objectName(), "aboutBox");
    EXPECT_EQ(dialog.windowTitle(), u("Vantorelのﾊﾞｰｼﾞｮﾝ情報"));
    expectFixedDialog(dialog, {188, 67});

    EXPECT_EQ(dialog.iconLabel->geometry(), QRect(8, 5, 33, 33));
    EXPECT_EQ(dialog.iconLabel->pixmap().size(), QSize(32, 32));
    EXPECT_EQ(dialog.productName->text(), QStringLiteral("Vantorel var") + kVersion);
    EXPECT_EQ(dialog.productName->pos(), QPoint(48, 8));
    EXPECT_EQ(dialog.comment->pos(), QPoint(48, 24));
    EXPECT_FALSE(dialog.comment->text().isEmpty());
    EXPECT_FALSE(dialog.comment->text().contains('\n'));
    EXPECT_LE(dialog.comment->geometry().right(), 188) << "the line must fit the box";
    EXPECT_LE(dialog.productName->geometry().right(), 188);

    EXPECT_EQ(dialog.okButton->geometry(), QRect(56, 44, 82, 21));
    EXPECT_EQ(dialog.okButton->text(), "OK");
    EXPECT_TRUE(dialog.okButton->isDefault());
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.focusWidget(), dialog.okButton);
}

// The About box closes with OK (Enter or Space on it) and result 1, and with Esc and result 0.
TEST_F(DialogTest, AboutBoxKeys)
{
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Space), int(Qt::Key_Escape)}) {
        AboutBox dialog(nullptr);
        dialog.show();
        QApplication::processEvents();
        press(dialog.okButton, key);
        EXPECT_FALSE(dialog.isVisible()) << key;
        EXPECT_EQ(dialog.result(), key == Qt::Key_Escape ? 0 : 1) << key;
    }
}

}  // namespace
