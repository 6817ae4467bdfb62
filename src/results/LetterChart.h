// SPDX-License-Identifier: GPL-3.0-or-later
// The results window's chart of the 26 letters.
#pragma once

#include "results/ResultsFigures.h"

#include <QCoreApplication>
#include <QString>
#include <QtGlobal>
#include <array>
#include <functional>

class QBarSet;
class QGraphicsSimpleTextItem;
class QChart;
class QChartView;
class QColor;
class QValueAxis;
class QWidget;

namespace vantorel {

// The 26 letters as bars; the weak ones stand out in the game's bright colour, and a letter that
// stood but gave nothing (never typed, never met) as a hatched bar over the chart's full height
// in that colour. Three stacked sets, each letter in exactly one of them, keep every letter in
// its own place. Each bar's tooltip gives its figures.
class LetterChart final {
    Q_DECLARE_TR_FUNCTIONS(ResultsWindow)

public:
    using Tip = std::function<QString(char letter, const LetterBar& bar)>;
    LetterChart(const QString& title, const QString& unit, const QString& neverName, Tip tipOf, const QColor& bright,
                const QColor& dim, QWidget* parent);
    QChartView* view() const { return view_; }
    // The title and the legend of the weakest letters, as shown.
    QString line() const;
    QString tip(int index) const;
    // A line under the chart, below the letters.
    void setNote(const QString& note);

    // `scale` turns a figure into the axis's unit; `fixedTop` > 0 holds the axis at that top.
    void show(const std::array<LetterBar, 26>& bars, int games, double scale, double fixedTop);

private:
    // Writes each letter centred under its bar, in the largest size up to the axis font's at
    // which the widest letter fits its bar's share of the plot.
    void placeLetters();
    // The legend beside the plot in a chart at least so wide that the letters keep their full
    // size; in a narrower one none, its weakest letters in the title.
    void fitLegendTo(int width);
    void showTitle();

    QString title_;
    QString gamesTitle_;  // with the number of games it is over
    Tip tip_;
    QChart* chart_;
    QChartView* view_;
    QBarSet* others_;
    QBarSet* weak_;
    QBarSet* never_;
    QValueAxis* values_;
    std::array<LetterBar, 26> bars_{};
    // The letters under the bars. The axis's own labels are cut to "..." once a letter is wider
    // than its share less the axis's padding, which at the window's smaller sizes is every one.
    std::array<QGraphicsSimpleTextItem*, 26> letters_{};
    // The line under the letters, drawn as they are (an axis title would sit on them).
    QGraphicsSimpleTextItem* note_ = nullptr;
};

}  // namespace vantorel
