// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/StripLabel.h"

#include "ui/PaintEnlarged.h"

#include <QPainter>
#include <QStyle>

namespace vantorel {

void StripLabel::setZoom(int zoom)
{
    zoom_ = zoom;
    updateGeometry();
    update();
}

void StripLabel::paintEvent(QPaintEvent* event)
{
    if (zoom_ == 1) {
        QLabel::paintEvent(event);
        return;
    }
    const QSize base = QLabel::sizeHint();
    paintEnlarged(*this, base, zoom_, [&](QPainter& painter) {
        // What QLabel paints for a plain text, on the background it fills.
        painter.fillRect(QRect(QPoint(), base), palette().color(backgroundRole()));
        style()->drawItemText(&painter, QRect(QPoint(), base), QStyle::visualAlignment(layoutDirection(), alignment()),
                              palette(), isEnabled(), text(), foregroundRole());
    });
}

}  // namespace vantorel
