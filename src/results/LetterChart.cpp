// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/LetterChart.h"

#include "results/ChartLook.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QStackedBarSeries>
#include <QToolTip>
#include <QValueAxis>
#include <algorithm>

namespace vantorel {

LetterChart::LetterChart(const QString& title, const QString& unit, const QString& neverName, Tip tipOf,
                         const QColor& bright, const QColor& dim, QWidget* parent)
    : title_(title), tip_(std::move(tipOf)), chart_(darkChart(title)), view_(viewOf(chart_, parent))
{
    others_ = new QBarSet(tr("ほかの文字"));
    others_->setColor(dim);
    others_->setBorderColor(dim);
    others_->setLabelColor(kText);
    weak_ = new QBarSet(tr("苦手:"));
    weak_->setColor(bright);
    weak_->setBorderColor(bright);
    weak_->setLabelColor(kText);
    never_ = new QBarSet(neverName);
    never_->setBrush(QBrush(bright, Qt::BDiagPattern));
    never_->setBorderColor(bright);
    never_->setLabelColor(kText);
    auto* series = new QStackedBarSeries;
    series->append(others_);
    series->append(weak_);
    series->append(never_);
    series->setBarWidth(0.7);
    chart_->addSeries(series);
    QObject::connect(series, &QAbstractBarSeries::hovered, view_, [this](bool on, int index) {
        if (on)
            QToolTip::showText(QCursor::pos(), tip(index), view_);
        else
            QToolTip::hideText();
    });

    auto* letters = new QBarCategoryAxis;
    for (char c = 'A'; c <= 'Z'; ++c) letters->append(QString(QChar(c)));
    styleAxis(letters);
    letters->setGridLineVisible(false);
    values_ = new QValueAxis;
    styleAxis(values_);
    values_->setTitleText(unit);
    chart_->addAxis(letters, Qt::AlignBottom);
    chart_->addAxis(values_, Qt::AlignLeft);
    chart_->legend()->setAlignment(Qt::AlignRight);
    series->attachAxis(letters);
    series->attachAxis(values_);
}

QString LetterChart::line() const { return chart_->title() + QStringLiteral(" | ") + weak_->label(); }

QString LetterChart::tip(int index) const
{
    if (index < 0 || index >= 26) return QString();
    return tip_(static_cast<char>('A' + index), bars_[static_cast<size_t>(index)]);
}

void LetterChart::show(const std::array<LetterBar, 26>& bars, int games, double scale, double fixedTop)
{
    bars_ = bars;
    double top = fixedTop;
    for (const LetterBar& bar : bars) top = std::max(top, bar.value.value_or(0.0) * scale);
    fitAxis(values_, 0, std::max(top, 1.0), 0.1);
    // A measured 0 still shows as a sliver, unlike a letter with nothing measured.
    const double sliver = values_->max() / 80.0;
    QList<qreal> others, weak, never;
    QString weakLetters;
    for (size_t i = 0; i < bars.size(); ++i) {
        const LetterBar& bar = bars[i];
        const double value = bar.value ? std::max(*bar.value * scale, sliver) : 0.0;
        others << (bar.weak || bar.never ? 0.0 : value);
        weak << (bar.weak && !bar.never ? value : 0.0);
        never << (bar.never ? values_->max() : 0.0);
        if (bar.weak) weakLetters += QStringLiteral(" ") + QChar(char16_t(u'A' + i));
    }
    others_->remove(0, others_->count());
    weak_->remove(0, weak_->count());
    never_->remove(0, never_->count());
    others_->append(others);
    weak_->append(weak);
    never_->append(never);
    weak_->setLabel(tr("苦手:") + (weakLetters.isEmpty() ? tr(" なし") : weakLetters));
    chart_->setTitle(games > 0 ? tr("%1 (最近の%nゲーム)", nullptr, int(games)).arg(title_) : title_);
}

}  // namespace vantorel
