// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/PaintEnlarged.h"

#include "surface/DrawingSurface.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

namespace vantorel {

void paintEnlarged(QWidget& widget, const QSize& base, int zoom, const std::function<void(QPainter&)>& draw)
{
    QPainter painter(&widget);
    if (zoom == 1) {
        draw(painter);
        return;
    }
    const qreal ratio = widget.devicePixelRatioF();
    QImage picture((QSizeF(base) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    picture.setDevicePixelRatio(ratio);
    {
        QPainter onPicture(&picture);
        onPicture.setFont(widget.font());
        draw(onPicture);
    }
    QImage enlarged(picture.size() * zoom, QImage::Format_ARGB32_Premultiplied);
    enlargeInto(picture, enlarged, zoom, picture.rect());
    enlarged.setDevicePixelRatio(ratio);
    painter.drawImage(QPoint(0, 0), enlarged);
}

}  // namespace vantorel
