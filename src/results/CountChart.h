// SPDX-License-Identifier: GPL-3.0-or-later
// The results window's chart of counts.
#pragma once

#include <QCoreApplication>
#include <Qt>

class QChart;
class QChartView;
class QColor;
class QLineSeries;
class QValueAxis;
class QWidget;

namespace vantorel {

struct ResultsFigures;

// The count of every game, and each game's best count as a dashed line; the three games on one
// axis of game numbers, told apart by colour (the practice game has no best, so no dashed line).
class CountChart final {
    Q_DECLARE_TR_FUNCTIONS(ResultsWindow)

public:
    explicit CountChart(QWidget* parent);
    QChartView* view() const { return view_; }
    // The width of the plot in device pixels, 0 before the chart is laid out.
    int plotPixels() const;

    void show(const ResultsFigures& figures);

private:
    QLineSeries* addLine(const QString& name, const QColor& colour, Qt::PenStyle style);

    QChart* chart_;
    QChartView* view_;
    QValueAxis* x_;
    QValueAxis* y_;
    QLineSeries* typing_;
    QLineSeries* typingBest_;
    QLineSeries* hitting_;
    QLineSeries* hittingBest_;
    QLineSeries* practice_;
};

}  // namespace vantorel
