// SPDX-License-Identifier: GPL-3.0-or-later
// The results window "Vantorelの成績": the history of games as charts, a table and a status line.
#pragma once

#include "history/HistoryReader.h"

#include <QPointer>
#include <QSize>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>

class QLabel;
class QTableWidget;
class QTimer;
class QKeyEvent;
class QShowEvent;

namespace vantorel {

class CountChart;
class HistoryWriter;
class LetterChart;
class ResultsReading;
struct ResultsFigures;

// A modeless window over the history file: the count of every game with each game's best count
// as a line, the 26 letters over the last 20 games of each game (mean time to type, share
// scored) with the weakest marked, the last games as a table, and one status line that says why
// the history could not be read or written. It reads the file each time it is shown and
// whenever the writer reports a game stored while it is on show; reading never changes a sound
// history, and a failed read shows an empty history with its reason. The file is read on a
// thread of the window's own (HistoryReader): the window keeps what it shows until the new
// figures are ready, so a long history never holds up the game's frames.
class ResultsWindow final : public QWidget {
    Q_OBJECT
public:
    // `historyPath` is the store's file; `writer` (may be null) is the game's writer, whose
    // reports refresh the window and whose last failure the status line tells.
    ResultsWindow(const QString& historyPath, HistoryWriter* writer, QWidget* owner = nullptr);
    ~ResultsWindow() override;

    // Its size at first and the smallest it can be made (on a screen that holds it).
    static constexpr QSize kFirstSize{780, 600};
    static constexpr QSize kMinimumSize{360, 280};

    // Reads the history again and shows it once read (on the window's reading thread).
    void refresh();
    // Blocks until every read asked for has been shown; for the driver and the tests, never the
    // game's frames.
    void waitUntilRead();

    // The status line as shown (for the driver and the tests).
    QString statusText() const;
    // The games in the table, newest first, one line of its cells each (for the driver and the tests).
    QStringList tableLines() const;
    // Each letter chart's title and its legend of the weakest letters, one line each.
    QStringList letterChartLines() const;
    // The tooltip of a letter's bar: `chart` 0 for the typing game's, 1 for the hitting game's.
    QString letterToolTip(int chart, char letter) const;

signals:
    // The window has read the history again and shows what it read.
    void refreshed();

protected:
    void showEvent(QShowEvent* event) override;
    // Esc closes the window, as it closes the game's boxes.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showRead(const HistorySummary& summary);
    void runStep();
    void showGames(const ResultsFigures& figures);
    void showStatus();

    const QString historyPath_;
    QPointer<HistoryWriter> writer_;
    std::unique_ptr<CountChart> counts_;
    std::unique_ptr<LetterChart> typingLetters_;
    std::unique_ptr<LetterChart> hittingLetters_;
    QTableWidget* table_;
    QLabel* status_;
    QString statusText_;
    HistoryStatus readStatus_;  // of the last read
    int64_t gamesRead_ = 0;
    std::deque<std::function<void()>> steps_;  // of showing what was read
    QTimer* stepTimer_;
    std::unique_ptr<ResultsReading> reading_;
};

}  // namespace vantorel
