// SPDX-License-Identifier: GPL-3.0-or-later
// The help dialogs' window: border, size, position and font.
#include "ui/FixedDialog.h"

#include "platform/FramePlacement.h"

#include <QFont>
#include <QKeyEvent>

namespace vantorel {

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
    setFixedSize(clientSize);
    setSizeGripEnabled(false);
    centreByFrame(*this);
}

void FixedDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace vantorel
