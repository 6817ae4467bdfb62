// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's client area at factor 1: its size, the strip's height and the fonts written
// on the strip.
#pragma once

#include <QColor>
#include <QFont>
#include <QSize>

class QLabel;

namespace vantorel {

constexpr int kClientWidth = 288;
constexpr int kClientHeight = 130;
constexpr int kStripHeight = 32;

inline QSize clientSizeAtOne() { return {kClientWidth, kClientHeight}; }

// The window's font: bold, red, 16 px, the Japanese default face.
QFont windowFont();
// Label2's own font: bold italic, 19 px.
QFont titleFont();
// A label on black, its text in `text`.
void makeOpaque(QLabel* label, const QColor& text);

}  // namespace vantorel
