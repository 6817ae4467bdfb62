// SPDX-License-Identifier: GPL-3.0-or-later
// The results window's look, shared by its charts and its table: colours, fonts, chart and axis
// styles, and the games' short names.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QAbstractAxis;
class QChart;
class QChartView;
class QValueAxis;
class QWidget;

namespace vantorel {

// The game's look: black ground, the typing game in the red of its strip, the hitting game in
// the yellow of its ball, text in the dialogs' face at 12 pixels.
inline const QColor kGround(0, 0, 0);
inline const QColor kPlot(16, 16, 16);
inline const QColor kGrid(56, 56, 56);
inline const QColor kText(210, 210, 210);
inline const QColor kDim(140, 140, 140);
inline const QColor kTitle(255, 255, 0);
inline const QColor kTyping(255, 48, 48);
inline const QColor kTypingDim(120, 40, 40);
inline const QColor kHitting(255, 216, 0);
inline const QColor kHittingDim(120, 100, 16);
inline const QColor kPractice(64, 200, 255);  // the practice game: a cold blue, apart from both

// The games by the last words of their menu names, short enough for a legend and a table cell.
QString typingName();
QString hittingName();
QString practiceName();

QFont uiFont(int pixels, bool bold = false);
QChart* darkChart(const QString& title);
void styleAxis(QAbstractAxis* axis);
// A value axis from 0 (or below, for negative counts) to a round step above `top`, with about
// four ticks at multiples of 1, 2 or 5 times a power of ten.
void fitAxis(QValueAxis* axis, double bottom, double top, double smallestStep = 1.0);
QChartView* viewOf(QChart* chart, QWidget* parent);

}  // namespace vantorel
