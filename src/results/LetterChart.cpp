// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/LetterChart.h"

#include "results/ChartLook.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QGraphicsSimpleTextItem>
#include <QResizeEvent>
#include <QStackedBarSeries>
#include <QToolTip>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace vantorel {

namespace {
constexpr int kLetterGap = 3;  // between the plot's bottom and the letters

// Tells a widget's new width before the widget itself hears of its new size.
class WidthWatch final : public QObject {
public:
    WidthWatch(QWidget* watched, std::function<void(int)> tell) : QObject(watched), tell_(std::move(tell))
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) tell_(static_cast<QResizeEvent*>(event)->size().width());
        return false;
    }

private:
    std::function<void(int)> tell_;
};
}  // namespace

LetterChart::LetterChart(const QString& title, const QString& unit, const QString& neverName, Tip tipOf,
                         const QColor& bright, const QColor& dim, QWidget* parent)
    : title_(title), gamesTitle_(title), tip_(std::move(tipOf)), chart_(darkChart(title)), view_(viewOf(chart_, parent))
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
    letters->setLabelsVisible(false);
    for (size_t i = 0; i < letters_.size(); ++i) {
        letters_[i] = new QGraphicsSimpleTextItem(QString(QChar(char16_t(u'A' + i))), chart_);
        letters_[i]->setBrush(kText);
    }
    // Room below the plot for one line of them.
    const QMargins margins = chart_->margins();
    chart_->setMargins(margins + QMargins(0, 0, 0, QFontMetrics(uiFont(12)).height() + kLetterGap));
    QObject::connect(chart_, &QChart::plotAreaChanged, view_, [this] { placeLetters(); });
    // The legend's side is settled before the chart is laid out at the view's new size.
    new WidthWatch(view_, [this](int width) { fitLegendTo(width); });
    values_ = new QValueAxis;
    styleAxis(values_);
    values_->setTitleText(unit);
    chart_->addAxis(letters, Qt::AlignBottom);
    chart_->addAxis(values_, Qt::AlignLeft);
    chart_->legend()->setAlignment(Qt::AlignRight);
    series->attachAxis(letters);
    series->attachAxis(values_);
}

void LetterChart::fitLegendTo(int width)
{
    // The narrowest chart that leaves room for its legend beside the plot and for every letter
    // below it at the axis font's size, with either language's legend. Below a narrower one the
    // legend would take the height the plot needs at the window's smaller sizes.
    constexpr int kLegendBesideFrom = 580;
    const bool beside = width >= kLegendBesideFrom;
    if (beside == chart_->legend()->isVisible()) return;
    chart_->legend()->setVisible(beside);
    showTitle();
}

void LetterChart::showTitle()
{
    // Without its legend, the chart names the weakest letters in its title.
    chart_->setTitle(chart_->legend()->isVisible() ? gamesTitle_ : gamesTitle_ + QStringLiteral("  ") + weak_->label());
}

void LetterChart::placeLetters()
{
    const QRectF plot = chart_->plotArea();
    const qreal share = plot.width() / qreal(letters_.size());
    // A pixel of room on each side, so that no two letters touch once placed on whole pixels.
    QFont font = uiFont(12);
    for (int pixels = 12; pixels > 6; --pixels) {
        font.setPixelSize(pixels);
        qreal widest = 0;
        for (QGraphicsSimpleTextItem* letter : letters_) {
            letter->setFont(font);
            widest = std::max(widest, letter->boundingRect().width());
        }
        if (widest + 2 <= share) break;
    }
    for (size_t i = 0; i < letters_.size(); ++i) {
        QGraphicsSimpleTextItem* letter = letters_[i];
        const QRectF box = letter->boundingRect();
        const qreal middle = plot.left() + share * (qreal(i) + 0.5);
        letter->setPos(std::round(middle - box.width() / 2), plot.bottom() + kLetterGap);
    }
    if (note_) {
        const qreal below = plot.bottom() + kLetterGap + QFontMetrics(font).height() + kLetterGap;
        note_->setPos(std::round(plot.center().x() - note_->boundingRect().width() / 2), below);
    }
}

QString LetterChart::line() const { return gamesTitle_ + QStringLiteral(" | ") + weak_->label(); }

void LetterChart::setNote(const QString& note)
{
    if (!note_) {
        note_ = new QGraphicsSimpleTextItem(chart_);
        note_->setFont(uiFont(12));
        note_->setBrush(kDim);
        // One more line of room below the letters.
        chart_->setMargins(chart_->margins() + QMargins(0, 0, 0, QFontMetrics(uiFont(12)).height() + kLetterGap));
    }
    note_->setText(note);
    placeLetters();
}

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
    gamesTitle_ = games > 0 ? tr("%1 (最近の%nゲーム)", nullptr, int(games)).arg(title_) : title_;
    showTitle();
}

}  // namespace vantorel
