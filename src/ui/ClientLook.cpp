// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ClientLook.h"

#include "platform/Fonts.h"

#include <QLabel>
#include <QPalette>

namespace vantorel {

QFont windowFont()
{
    QFont font(QString::fromUtf8(kDefaultJapaneseFace));
    font.setPixelSize(16);
    font.setBold(true);
    return font;
}

QFont titleFont()
{
    QFont font(QString::fromUtf8(kDefaultJapaneseFace));
    font.setPixelSize(19);
    font.setBold(true);
    font.setItalic(true);
    return font;
}

void makeOpaque(QLabel* label, const QColor& text)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, text);
    label->setPalette(palette);
    label->setAutoFillBackground(true);
}

}  // namespace vantorel
