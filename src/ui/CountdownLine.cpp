// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/CountdownLine.h"

#include "ui/ClientLook.h"
#include "ui/PaintEnlarged.h"

#include <QFontMetrics>
#include <QPainter>

namespace vantorel {

CountdownLine::CountdownLine(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(windowFont());
    setZoom(1);
}

void CountdownLine::setZoom(int zoom)
{
    zoom_ = zoom;
    setGeometry(0, 0, kClientWidth * zoom, kStripHeight * zoom);
    update();
}

void CountdownLine::write(const QString& text)
{
    text_ = text;
    repaint();
}

void CountdownLine::paintEvent(QPaintEvent*)
{
    if (text_.isEmpty()) return;
    paintEnlarged(*this, QSize(kClientWidth, kStripHeight), zoom_, [this](QPainter& painter) {
        painter.setFont(font());
        const QFontMetrics metrics(font());
        // Opaque text, on the window's background, its top-left corner at (65, 8).
        const QRect box(65, 8, metrics.horizontalAdvance(text_), metrics.height());
        painter.fillRect(box, Qt::black);
        painter.setPen(QColor(255, 0, 0));
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text_);
    });
}

}  // namespace vantorel
