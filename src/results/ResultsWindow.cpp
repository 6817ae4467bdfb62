// SPDX-License-Identifier: GPL-3.0-or-later
// The results window: layout, the three charts, the table of the last games and the status line.
#include "results/ResultsWindow.h"

#include "history/HistoryWriter.h"
#include "results/ResultsFigures.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QGraphicsLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QMetaObject>
#include <QShowEvent>
#include <QStackedBarSeries>
#include <QTableWidget>
#include <QTimeZone>
#include <QTimer>
#include <QToolTip>
#include <QValueAxis>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace vantorel {
namespace {

// The game's look: black ground, the typing game in the red of its strip, the hitting game in
// the yellow of its ball, text in the dialogs' face at 12 pixels.
const QColor kGround(0, 0, 0);
const QColor kPlot(16, 16, 16);
const QColor kGrid(56, 56, 56);
const QColor kText(210, 210, 210);
const QColor kDim(140, 140, 140);
const QColor kTitle(255, 255, 0);
const QColor kTyping(255, 48, 48);
const QColor kTypingDim(120, 40, 40);
const QColor kHitting(255, 216, 0);
const QColor kHittingDim(120, 100, 16);

constexpr int kPointsShownUpTo = 60;  // beyond that many games the points would crowd the lines
// The chart of counts takes a column of games per pixel of its plot's width, and this many
// before it has been laid out (about its width in the window's first size).
constexpr int kCountColumnsAtFirst = 360;

// The games by the last words of their menu names, short enough for a legend and a table cell.
QString typingName() { return QCoreApplication::translate("ResultsWindow", "打てるかな"); }
QString hittingName() { return QCoreApplication::translate("ResultsWindow", "当てられるかな"); }

QFont uiFont(int pixels, bool bold = false)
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

// A value axis from 0 (or below, for negative counts) to a round step above `top`, with about
// four ticks at multiples of 1, 2 or 5 times a power of ten.
void fitAxis(QValueAxis* axis, double bottom, double top, double smallestStep = 1.0)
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

QString localTime(const WallTime& at)
{
    // The local time of the player then, whatever the zone is now.
    const QDateTime local =
        QDateTime::fromMSecsSinceEpoch(at.utcMs + int64_t(at.utcOffsetMinutes) * 60000, QTimeZone::utc());
    return local.toString(QStringLiteral("M/d HH:mm"));
}

}  // namespace

// The window's reading thread: each read asked for is done there, one at a time, and the
// summary handed back to the window on its own thread. A read asked for while one is running is
// done after it (several such become one).
class ResultsReading final {
public:
    using Deliver = std::function<void(const HistorySummary&)>;
    ResultsReading(QString path, QObject* receiver, Deliver deliver)
        : path_(std::move(path)), receiver_(receiver), deliver_(std::move(deliver)), worker_([this] { work(); })
    {
    }
    // Ends a running read at its next step and the thread.
    ~ResultsReading()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            cancel_ = true;
        }
        wake_.notify_all();
        worker_.join();
    }

    void ask(const HistoryReader::Request& request)
    {
        {
            std::lock_guard lock(mutex_);
            pending_ = request;
        }
        wake_.notify_one();
    }

    void waitUntilRead()
    {
        {
            std::unique_lock lock(mutex_);
            idle_.wait(lock, [this] { return !pending_ && !reading_; });
        }
        QCoreApplication::sendPostedEvents(receiver_, QEvent::MetaCall);
    }

private:
    void work()
    {
        // Below the game's priority, as the writer's thread: the game's frames come first.
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
        // Named, to be told apart from the libraries' unnamed threads (in a debugger, and by the
        // sound start, which raises those OpenAL starts).
        ::pthread_setname_np(::pthread_self(), "results-read");
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || pending_; });
            if (stopping_) return;
            const HistoryReader::Request request = *pending_;
            pending_.reset();
            reading_ = true;
            lock.unlock();

            const HistorySummary summary = HistoryReader(path_).read(request, &cancel_);
            QMetaObject::invokeMethod(
                receiver_, [deliver = deliver_, summary] { deliver(summary); }, Qt::QueuedConnection);

            lock.lock();
            reading_ = false;
            if (!pending_) {
                lock.unlock();
                idle_.notify_all();
                lock.lock();
            }
        }
    }

    const QString path_;
    QObject* const receiver_;
    const Deliver deliver_;
    std::atomic<bool> cancel_ = false;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::optional<HistoryReader::Request> pending_;
    bool reading_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

// The count of every game, and each game's best count as a dashed line; both games on one axis
// of game numbers, told apart by colour.
class CountChart final {
    Q_DECLARE_TR_FUNCTIONS(ResultsWindow)

public:
    explicit CountChart(QWidget* parent) : chart_(darkChart(tr("ゲームごとの結果"))), view_(viewOf(chart_, parent))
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
    }
    QChartView* view() const { return view_; }
    // The width of the plot in device pixels, 0 before the chart is laid out.
    int plotPixels() const { return int(chart_->plotArea().width() * view_->devicePixelRatioF()); }

    void show(const ResultsFigures& figures)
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
            best->replace(bestPoints);
        };
        fill(typing_, typingBest_, figures.typing);
        fill(hitting_, hittingBest_, figures.hitting);
        const bool points = games <= kPointsShownUpTo;
        typing_->setPointsVisible(points);
        hitting_->setPointsVisible(points);
        // Room above the highest point, so a best count is never drawn on the frame.
        fitAxis(y_, low, high + std::max(1.0, (high - low) / 10.0));
        // Whole-numbered ticks, and half a game of room at each end, so no point sits on the frame.
        const double right = double(std::max<int64_t>(games, 10));
        fitAxis(x_, 0, right);
        x_->setRange(0.5, right + 0.5);
    }

private:
    QLineSeries* addLine(const QString& name, const QColor& colour, Qt::PenStyle style)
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

    QChart* chart_;
    QChartView* view_;
    QValueAxis* x_;
    QValueAxis* y_;
    QLineSeries* typing_;
    QLineSeries* typingBest_;
    QLineSeries* hitting_;
    QLineSeries* hittingBest_;
};

// The 26 letters as bars; the weak ones stand out in the game's bright colour, and a letter that
// stood but gave nothing (never typed, never met) as a hatched bar over the chart's full height
// in that colour. Three stacked sets, each letter in exactly one of them, keep every letter in
// its own place. Each bar's tooltip gives its figures.
class LetterChart final {
    Q_DECLARE_TR_FUNCTIONS(ResultsWindow)

public:
    using Tip = std::function<QString(char letter, const LetterBar& bar)>;
    LetterChart(const QString& title, const QString& unit, const QString& neverName, Tip tipOf, const QColor& bright,
                const QColor& dim, QWidget* parent)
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
    QChartView* view() const { return view_; }
    // The title and the legend of the weakest letters, as shown.
    QString line() const { return chart_->title() + QStringLiteral(" | ") + weak_->label(); }
    QString tip(int index) const
    {
        if (index < 0 || index >= 26) return QString();
        return tip_(static_cast<char>('A' + index), bars_[static_cast<size_t>(index)]);
    }

    // `scale` turns a figure into the axis's unit; `fixedTop` > 0 holds the axis at that top.
    void show(const std::array<LetterBar, 26>& bars, int games, double scale, double fixedTop)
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

private:
    QString title_;
    Tip tip_;
    QChart* chart_;
    QChartView* view_;
    QBarSet* others_;
    QBarSet* weak_;
    QBarSet* never_;
    QValueAxis* values_;
    std::array<LetterBar, 26> bars_{};
};

ResultsWindow::ResultsWindow(const QString& historyPath, HistoryWriter* writer, QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      historyPath_(historyPath), writer_(writer)
{
    setObjectName(QStringLiteral("ResultsWindow"));
    setWindowTitle(tr("Vantorelの成績"));
    setFont(uiFont(12));
    QPalette dark = palette();
    dark.setColor(QPalette::Window, kGround);
    dark.setColor(QPalette::WindowText, kText);
    dark.setColor(QPalette::Base, kGround);
    dark.setColor(QPalette::AlternateBase, kPlot);
    dark.setColor(QPalette::Text, kText);
    dark.setColor(QPalette::Button, kPlot);
    dark.setColor(QPalette::ButtonText, kDim);
    setPalette(dark);
    setAutoFillBackground(true);

    counts_ = std::make_unique<CountChart>(this);
    typingLetters_ = std::make_unique<LetterChart>(
        tr("打つまでの時間"), tr("秒"), tr("打たれず"),
        [](char letter, const LetterBar& bar) {
            const QString name(QChar::fromLatin1(letter));
            if (bar.value)
                return tr("%1: 平均 %2 秒、%3 回打ちました")
                    .arg(name, QString::number(*bar.value / 1000.0, 'f', 2))
                    .arg(bar.measured);
            if (bar.never) return tr("%1: %2 回出て、一度も打たれていません").arg(name).arg(bar.stood);
            return tr("%1: 出ていません").arg(name);
        },
        kTyping, kTypingDim, this);
    hittingLetters_ = std::make_unique<LetterChart>(
        tr("当てた割合"), tr("%"), tr("当たらず"),
        [](char letter, const LetterBar& bar) {
            const QString name(QChar::fromLatin1(letter));
            if (bar.value && !bar.never)
                return tr("%1: %2 %、%3 回落として %4 回当たりました")
                    .arg(name, QString::number(*bar.value, 'f', 0))
                    .arg(bar.measured)
                    .arg(bar.scored);
            if (bar.measured > 0) return tr("%1: %2 回落として、一度も当たっていません").arg(name).arg(bar.measured);
            if (bar.never) return tr("%1: %2 回出て、一度も落としていません").arg(name).arg(bar.stood);
            return tr("%1: 出ていません").arg(name);
        },
        kHitting, kHittingDim, this);

    table_ = new QTableWidget(0, 5, this);
    table_->setHorizontalHeaderLabels({tr("日時"), tr("ｹﾞｰﾑ"), tr("結果"), tr("過去最高"), tr("ﾐｽ")});
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setFocusPolicy(Qt::NoFocus);
    table_->setShowGrid(false);
    table_->setFrameShape(QFrame::NoFrame);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->verticalHeader()->setDefaultSectionSize(18);
    table_->horizontalHeader()->setFont(uiFont(12));
    table_->horizontalHeader()->setHighlightSections(false);
    table_->horizontalHeader()->setStyleSheet(QStringLiteral(
        "QHeaderView::section { background: #101010; color: #ffff00; border: none; border-bottom: 1px solid #383838; padding: 1px 4px; }"));
    table_->setStyleSheet(QStringLiteral("QTableWidget { background: #000000; color: #d2d2d2; }"));
    // Every column as wide as its widest cell (a three-digit count with its ★ too); the room
    // left over goes to the last.
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    auto* tableTitle = new QLabel(tr("最近のゲーム"), this);
    tableTitle->setFont(uiFont(12, true));
    tableTitle->setStyleSheet(QStringLiteral("color: #ffff00;"));
    tableTitle->setAlignment(Qt::AlignHCenter);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setTextFormat(Qt::PlainText);
    status_->setContentsMargins(6, 2, 6, 2);

    // The counts and the last games side by side; below them the letters, each chart over the
    // full width so that all 26 letters have room for their names.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 4);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    auto* tableBox = new QVBoxLayout;
    tableBox->setSpacing(2);
    tableBox->addWidget(tableTitle);
    tableBox->addWidget(table_);
    grid->addWidget(counts_->view(), 0, 0);
    grid->addLayout(tableBox, 0, 1);
    grid->addWidget(typingLetters_->view(), 1, 0, 1, 2);
    grid->addWidget(hittingLetters_->view(), 2, 0, 1, 2);
    grid->addWidget(status_, 3, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(0, 4);
    grid->setRowStretch(1, 3);
    grid->setRowStretch(2, 3);
    // Resizable, the charts following; its owner keeps it within the screen and where it was.
    resize(780, 600);
    setMinimumSize(360, 280);

    stepTimer_ = new QTimer(this);
    stepTimer_->setInterval(0);
    connect(stepTimer_, &QTimer::timeout, this, &ResultsWindow::runStep);
    reading_ = std::make_unique<ResultsReading>(historyPath_, this,
                                                [this](const HistorySummary& summary) { showRead(summary); });

    if (writer_)
        connect(writer_, &HistoryWriter::written, this, [this](qint64, const HistoryStatus& status) {
            // A store that failed changed nothing: only the status line has news (shown at once,
            // and at the next opening), and a file another copy holds locked is not waited for
            // once more.
            if (!status.ok)
                showStatus();
            else if (isVisible())
                refresh();
        });
}

// The charts' views are child widgets; the helpers that fill them go with the window. The
// reading thread ends first: a read still running stops at its next step.
ResultsWindow::~ResultsWindow() = default;

void ResultsWindow::showEvent(QShowEvent* event)
{
    // Opened (not merely brought back from the taskbar): read what is stored now.
    if (!event->spontaneous()) refresh();
    QWidget::showEvent(event);
}

void ResultsWindow::refresh()
{
    HistoryReader::Request request;
    const int pixels = counts_->plotPixels();
    request.columns = pixels > 0 ? pixels : kCountColumnsAtFirst;
    request.recentGames = ResultsFigures::kRecentGames;
    request.lastGames = ResultsFigures::kTableRows;
    request.now = wallClockNow();
    reading_->ask(request);
}

void ResultsWindow::waitUntilRead()
{
    reading_->waitUntilRead();
    while (!steps_.empty()) runStep();
}

// What was read is shown in steps, one chart (or the table) per turn of the event loop, so the
// game's frame timer runs between them: each takes a few milliseconds.
void ResultsWindow::showRead(const HistorySummary& summary)
{
    const auto figures = std::make_shared<const ResultsFigures>(summarizeResults(summary));
    steps_.clear();  // a newer read replaces what is still to be shown of an older one
    steps_.push_back([this, figures] { counts_->show(*figures); });
    steps_.push_back(
        [this, figures] { typingLetters_->show(figures->typingMeanMs, figures->recentTypingGames, 0.001, 0); });
    steps_.push_back([this, figures] {
        hittingLetters_->show(figures->hittingScoredPercent, figures->recentHittingGames, 1.0, 100);
    });
    steps_.push_back([this, figures, status = summary.status, games = summary.games] {
        showGames(*figures);
        readStatus_ = status;
        gamesRead_ = games;
        showStatus();
        emit refreshed();
    });
    stepTimer_->start();
}

void ResultsWindow::runStep()
{
    if (steps_.empty()) return;
    const std::function<void()> step = std::move(steps_.front());
    steps_.pop_front();
    if (steps_.empty()) stepTimer_->stop();
    step();
}

void ResultsWindow::showGames(const ResultsFigures& figures)
{
    const int rows = static_cast<int>(figures.lastGames.size());
    table_->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        const GameRow& game = figures.lastGames[static_cast<size_t>(row)];
        const bool typing = game.game == GameKind::Typing;
        const QString result = (typing ? tr("%1ﾀｲﾌﾟ") : tr("%1当てた")).arg(game.count) +
                               (game.newBest ? QStringLiteral(" ★") : QString());
        const QString cells[] = {localTime(game.playedAt), typing ? typingName() : hittingName(), result,
                                 QString::number(game.bestBefore), QString::number(game.wrongKeys)};
        for (int column = 0; column < 5; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            item->setTextAlignment(column >= 2 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
            if (column == 1) item->setForeground(typing ? kTyping : kHitting);
            if (column == 2 && game.newBest) item->setForeground(kTitle);
            table_->setItem(row, column, item);
        }
    }
}

void ResultsWindow::showStatus()
{
    const HistoryStatus& read = readStatus_;
    const int64_t games = gamesRead_;
    const HistoryStatus written = writer_ ? writer_->lastStatus() : HistoryStatus{};
    QString text, tip;
    bool trouble = true;
    if (!written.ok) {
        // The latest store failed: that game is lost, which the line says before all else (a
        // read that failed as well is in the tooltip).
        text = written.message;
        tip = read.ok || read.message.isEmpty() ? text : text + u'\n' + read.message;
    } else if (!read.ok) {
        text = read.message;
    } else {
        trouble = false;
        if (!read.message.isEmpty())
            text = read.message;
        else if (!written.message.isEmpty())
            text = written.message;
        else if (games == 0)
            text = tr("まだ記録がありません。ゲームを最後まで遊ぶと記録されます");
        else
            text = tr("これまでに %n ゲームを記録しました", nullptr, int(games));
    }
    statusText_ = text;
    status_->setStyleSheet(trouble ? QStringLiteral("color: #ff6060;") : QStringLiteral("color: #8c8c8c;"));
    status_->setText(status_->fontMetrics().elidedText(text, Qt::ElideMiddle, width() - 12));
    status_->setToolTip(tip.isEmpty() ? text : tip);
}

QString ResultsWindow::statusText() const { return statusText_; }

QStringList ResultsWindow::letterChartLines() const { return {typingLetters_->line(), hittingLetters_->line()}; }

QString ResultsWindow::letterToolTip(int chart, char letter) const
{
    return (chart == 0 ? typingLetters_ : hittingLetters_)->tip(letter - 'A');
}

QStringList ResultsWindow::tableLines() const
{
    QStringList lines;
    for (int row = 0; row < table_->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table_->columnCount(); ++column) cells << table_->item(row, column)->text();
        lines << cells.join(u'|');
    }
    return lines;
}

}  // namespace vantorel
