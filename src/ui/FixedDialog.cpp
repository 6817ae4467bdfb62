// SPDX-License-Identifier: GPL-3.0-or-later
// The help dialogs' window: border, size, position and font.
#include "ui/FixedDialog.h"

#include "platform/FramePlacement.h"
#include "platform/ScreenFit.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>

namespace vantorel {

// Gives the help dialogs their common window: the constructor sets the font, fixes the size that
// fittedClientSize() allows on the owner's screen, and then has the window centred. Key presses
// pass through keyPressEvent(), which holds back a plain Esc.
QFont msPGothicFont(int pixelHeight)
{
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")});
    font.setPixelSize(pixelHeight);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

FixedDialog::FixedDialog(QWidget* owner, const QString& caption, const QSize& clientSize)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(caption);
    setFont(msPGothicFont(12));
    setFixedSize(fittedClientSize(owner, clientSize));
    setSizeGripEnabled(false);
    centreByFrame(*this);
}

QSize FixedDialog::fittedClientSize(const QWidget* owner, const QSize& design)
{
    // The owner may be a child widget; its top-level window is the one with a frame and a screen.
    const QWidget* window = owner ? owner->window() : nullptr;
    const QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return design;
    // The frame is known only once shown: the owner's stands in (a window manager frames its
    // dialogs much alike), else none.
    QMargins frame = window ? frameMarginsOf(*window) : QMargins();
    // One negative margin makes the whole measurement unusable, so all four sides count as zero.
    if (frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0) frame = QMargins();
    return clientSizeWithin(design, frame, screen->availableGeometry().size());
}

}  // namespace vantorel
