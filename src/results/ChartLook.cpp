// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/ChartLook.h"

#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QGraphicsLayout>
#include <QLegend>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace vantorel {

QString typingName() { return QCoreApplication::translate("ResultsWindow", "打てるかな"); }
QString hittingName() { return QCoreApplication::translate("ResultsWindow", "当てられるかな"); }
QString practiceName() { return QCoreApplication::translate("ResultsWindow", "苦手練習"); }

QFont uiFont(int pixels, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")});
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QChart* darkChart(const QString& title)
{
    auto* chart = new QChart;
    chart->setBackgroundBrush(kGround);
    chart->setBackgroundRoundness(0);
    chart->setPlotAreaBackgroundBrush(kPlot);
    chart->setPlotAreaBackgroundVisible(true);
    chart->setTitle(title);
    chart->setTitleFont(uiFont(12, true));
    chart->setTitleBrush(kTitle);
    chart->setMargins(QMargins(2, 0, 6, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->legend()->setFont(uiFont(12));
    chart->legend()->setLabelColor(kText);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setAnimationOptions(QChart::NoAnimation);
    return chart;
}

void styleAxis(QAbstractAxis* axis)
{
    axis->setLabelsFont(uiFont(12));
    axis->setLabelsColor(kText);
    axis->setTitleFont(uiFont(12));
    axis->setTitleBrush(kDim);
    axis->setLinePenColor(kGrid);
    axis->setGridLineColor(kGrid);
    axis->setMinorGridLineVisible(false);
}

void fitAxis(QValueAxis* axis, double bottom, double top, double smallestStep)
{
    bottom = std::min(0.0, std::floor(bottom));
    top = std::max(top, bottom + smallestStep);
    const double rough = (top - bottom) / 4.0;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    double step = 10.0 * magnitude;
    for (const double factor : {1.0, 2.0, 5.0})
        if (rough <= factor * magnitude) {
            step = factor * magnitude;
            break;
        }
    step = std::max(step, smallestStep);
    axis->setRange(std::floor(bottom / step) * step, std::ceil(top / step) * step);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0.0);
    axis->setTickInterval(step);
    axis->setLabelFormat(step < 1.0 ? QStringLiteral("%.1f") : QStringLiteral("%d"));
}

QChartView* viewOf(QChart* chart, QWidget* parent)
{
    auto* view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFrameShape(QFrame::NoFrame);
    view->setBackgroundBrush(kGround);
    return view;
}

}  // namespace vantorel
