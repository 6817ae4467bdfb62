// SPDX-License-Identifier: GPL-3.0-or-later
// The results window: layout, the table of the last games and the status line; its charts are
// CountChart and LetterChart, its reading thread ResultsReading.
#include "results/ResultsWindow.h"

#include "history/HistoryWriter.h"
#include "results/ChartLook.h"
#include "results/CountChart.h"
#include "results/LetterChart.h"
#include "results/ResultsFigures.h"
#include "results/ResultsReading.h"

#include <QChartView>
#include <QDateTime>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QShowEvent>
#include <QTableWidget>
#include <QTimeZone>
#include <QTimer>
#include <memory>

namespace vantorel {
namespace {

// The chart of counts takes a column of games per pixel of its plot's width, and this many
// before it has been laid out (about its width in the window's first size).
constexpr int kCountColumnsAtFirst = 360;

QString localTime(const WallTime& at)
{
    // The local time of the player then, whatever the zone is now.
    const QDateTime local =
        QDateTime::fromMSecsSinceEpoch(at.utcMs + int64_t(at.utcOffsetMinutes) * 60000, QTimeZone::utc());
    return local.toString(QStringLiteral("M/d HH:mm"));
}

}  // namespace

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
            QString tip = tr("%1: 出ていません").arg(name);
            if (bar.value)
                tip = tr("%1: 平均 %2 秒、%3 回打ちました")
                          .arg(name, QString::number(*bar.value / 1000.0, 'f', 2))
                          .arg(bar.measured);
            else if (bar.never)
                tip = tr("%1: %2 回出て、一度も打たれていません").arg(name).arg(bar.stood);
            // Quicker than before, or not: the games before the recent ones.
            if (bar.earlierValue)
                tip +=
                    u'\n' +
                    tr("その前の 20 ゲームまででは平均 %1 秒").arg(QString::number(*bar.earlierValue / 1000.0, 'f', 2));
            if (bar.alsoWeak) tip += u'\n' + tr("苦手ですが、挙げるのは 5 文字までです");
            return tip;
        },
        kTyping, kTypingDim, this);
    typingLetters_->setNote(
        tr("どれだけ打てるかなと苦手練習の最近の 20 ゲーム (バーの上で、その前の 20 ゲームと比べます)"));
    hittingLetters_ = std::make_unique<LetterChart>(
        tr("当てた割合"), tr("%"), tr("当たらず"),
        [](char letter, const LetterBar& bar) {
            const QString name(QChar::fromLatin1(letter));
            QString tip = tr("%1: 出ていません").arg(name);
            if (bar.value && !bar.never)
                tip = tr("%1: %2 %、%3 回落として %4 回当たりました")
                          .arg(name, QString::number(*bar.value, 'f', 0))
                          .arg(bar.measured)
                          .arg(bar.scored);
            else if (bar.measured > 0)
                tip = tr("%1: %2 回落として、一度も当たっていません").arg(name).arg(bar.measured);
            else if (bar.never)
                tip = tr("%1: %2 回出て、一度も落としていません").arg(name).arg(bar.stood);
            if (bar.alsoWeak) tip += u'\n' + tr("苦手ですが、挙げるのは 5 文字までです");
            return tip;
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
    resize(kFirstSize);
    setMinimumSize(kMinimumSize);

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

void ResultsWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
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
        const bool typing = typesLetters(game.game);
        const bool practice = game.game == GameKind::Practice;
        const QString result = (typing ? tr("%1ﾀｲﾌﾟ") : tr("%1当てた")).arg(game.count) +
                               (game.newBest ? QStringLiteral(" ★") : QString());
        const QString name = practice ? practiceName() : typing ? typingName() : hittingName();
        // A practice game has no best.
        const QString cells[] = {localTime(game.playedAt), name, result,
                                 practice ? QStringLiteral("-") : QString::number(game.bestBefore),
                                 QString::number(game.wrongKeys)};
        for (int column = 0; column < 5; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            item->setTextAlignment(column >= 2 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
            if (column == 1) item->setForeground(practice ? kPractice : typing ? kTyping : kHitting);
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