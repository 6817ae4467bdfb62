// SPDX-License-Identifier: GPL-3.0-or-later
// Painting a widget's picture at factor 1, enlarged to its zoom factor.
#pragma once

#include <functional>

class QPainter;
class QSize;
class QWidget;

namespace vantorel {

// Paints what `draw` draws on a widget of `base` size enlarged `zoom` times, each pixel a square
// block as on the playfield: drawn at factor 1 (at the screen's device pixel ratio) on a picture
// of its own, then enlarged. At factor 1 it draws on the widget itself.
void paintEnlarged(QWidget& widget, const QSize& base, int zoom, const std::function<void(QPainter&)>& draw);

}  // namespace vantorel
