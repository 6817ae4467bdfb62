// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/CountChart.h"

#include "results/ChartLook.h"
#include "results/ResultsFigures.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>

namespace vantorel {

namespace {
constexpr int kPointsShownUpTo = 60;  // beyond that many games the points would crowd the lines
}  // namespace

CountChart::CountChart(QWidget* parent) : chart_(darkChart(tr("ゲームごとの結果"))), view_(viewOf(chart_, parent))
{
    x_ = new QValueAxis;
    y_ = new QValueAxis;
    styleAxis(x_);
    styleAxis(y_);
    x_->setTitleText(tr("何ゲーム目"));
    chart_->addAxis(x_, Qt::AlignBottom);
    chart_->addAxis(y_, Qt::AlignLeft);
    typing_ = addLine(typingName(), kTyping, Qt::SolidLine);
    typingBest_ = addLine(tr("最高"), kTyping, Qt::DashLine);
    hitting_ = addLine(hittingName(), kHitting, Qt::SolidLine);
    hittingBest_ = addLine(tr("最高"), kHitting, Qt::DashLine);
    practice_ = addLine(practiceName(), kPractice, Qt::SolidLine);
}

int CountChart::plotPixels() const { return int(chart_->plotArea().width() * view_->devicePixelRatioF()); }

void CountChart::show(const ResultsFigures& figures)
{
    double low = 0, high = 10;
    int64_t games = 0;
    // A column of one game is its point, and its best a step over its width; a column of
    // many stands at its middle from the lowest count to the highest, its best a step over
    // all of them.
    auto fill = [&](QLineSeries* counts, QLineSeries* best, const std::vector<CountColumn>& columns) {
        QList<QPointF> countPoints, bestPoints;
        for (const CountColumn& c : columns) {
            const double middle = (double(c.firstGame) + double(c.lastGame)) / 2;
            countPoints << QPointF(middle, c.lowest);
            if (c.highest != c.lowest) countPoints << QPointF(middle, c.highest);
            bestPoints << QPointF(double(c.firstGame) - 0.5, c.best) << QPointF(double(c.lastGame) + 0.5, c.best);
            low = std::min<double>(low, c.lowest);
            high = std::max<double>({high, double(c.highest), double(c.best)});
            games = std::max(games, c.lastGame);
        }
        counts->replace(countPoints);
        if (best) best->replace(bestPoints);
    };
    fill(typing_, typingBest_, figures.typing);
    fill(hitting_, hittingBest_, figures.hitting);
    fill(practice_, nullptr, figures.practice);
    const bool points = games <= kPointsShownUpTo;
    for (QLineSeries* counts : {typing_, hitting_, practice_}) counts->setPointsVisible(points);
    // Room above the highest point, so a best count is never drawn on the frame.
    fitAxis(y_, low, high + std::max(1.0, (high - low) / 10.0));
    // Whole-numbered ticks, and half a game of room at each end, so no point sits on the frame.
    const double right = double(std::max<int64_t>(games, 10));
    fitAxis(x_, 0, right);
    x_->setRange(0.5, right + 0.5);
}

QLineSeries* CountChart::addLine(const QString& name, const QColor& colour, Qt::PenStyle style)
{
    auto* series = new QLineSeries;
    series->setName(name);
    QPen pen(colour, style == Qt::SolidLine ? 2.0 : 1.5, style);
    series->setPen(pen);
    series->setMarkerSize(5);
    chart_->addSeries(series);
    series->attachAxis(x_);
    series->attachAxis(y_);
    return series;
}

}  // namespace vantorel
