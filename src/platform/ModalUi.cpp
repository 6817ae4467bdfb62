// SPDX-License-Identifier: GPL-3.0-or-later
// Desktop message boxes: the error report and the yes/no confirmation, centred on the screen;
// the keyboard goes back to the game when a box or dialog closes.
#include "platform/ModalUi.h"

#include "platform/FramePlacement.h"
#include "platform/MainWindowBase.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>

namespace vantorel {
namespace {

// Once a box or dialog has closed, the keyboard goes back to the game: to the box or dialog
// still open beneath it, else to the main window. Without a window manager nothing else gives
// it back, and keys would be dead until a click.
struct KeyboardBackToTheGame {
    ~KeyboardBackToTheGame()
    {
        QWidget* next = QApplication::activeModalWidget();
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (auto window = windows.begin(); !next && window != windows.end(); ++window)
            if (qobject_cast<MainWindowBase*>(*window) && !(*window)->parentWidget()) next = *window;
        if (next && next->isVisible()) next->activateWindow();
    }
};

}  // namespace

void DesktopModalUi::showError(const QString& caption, const QString& text)
{
    // Without a screen (the display has gone) the report goes to standard error.
    if (!QGuiApplication::primaryScreen()) {
        std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(), text.toLocal8Bit().constData());
        return;
    }
    // Text-only buttons in every box: a standard button would carry the style's icon.
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::NoButton, QApplication::activeWindow());
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    centreByFrame(box);
    const KeyboardBackToTheGame back;
    box.exec();
}

bool DesktopModalUi::confirm(const QString& text, const QString& caption)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, nullptr);
    QPushButton* yes = box.addButton(QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    centreByFrame(box);
    const KeyboardBackToTheGame back;
    box.exec();
    return box.clickedButton() == yes;
}

int DesktopModalUi::execDialog(QDialog& dialog)
{
    const KeyboardBackToTheGame back;
    return dialog.exec();
}

void NoBoxModalUi::showError(const QString& caption, const QString& text)
{
    std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(), text.toLocal8Bit().constData());
    std::fflush(stderr);
}

}  // namespace vantorel
