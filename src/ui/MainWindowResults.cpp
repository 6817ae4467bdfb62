// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's results window: made at the first look, its stored size and place.
#include "ui/MainWindow.h"

#include "placement/PlacementStore.h"
#include "placement/WindowSettings.h"
#include "platform/FramePlacement.h"
#include "platform/ScreenFit.h"
#include "results/ResultsWindow.h"

#include <QGuiApplication>
#include <QScreen>

namespace vantorel {

// The size the results window had when it last closed (at first its own), never below its
// minimum nor larger than the screen's available area (a damaged or hand-edited INI file).
void MainWindow::fitResultsWindow()
{
    resultsStored_ = readResultsGeometry();
    const QScreen* on = screen();
    if (!on) return;
    QMargins frame = frameMarginsOf(*this);
    if (frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0) frame = QMargins();
    const QSize available = on->availableGeometry().size();
    const QSize wanted = resultsStored_ ? resultsStored_->size() : resultsWindow_->size();
    // Only a screen too small for the window's minimum lowers it.
    resultsWindow_->setMinimumSize(clientSizeWithin(ResultsWindow::kMinimumSize, frame, available));
    resultsWindow_->resize(clientSizeWithin(wanted.expandedTo(ResultsWindow::kMinimumSize), frame, available));
}

// Where it last closed, whole on the screen it stood on; a place off every screen comes onto the
// primary screen, as the main window's does. Else beside the main window, to its right or,
// where that does not fit, to its left; whole on the main window's screen either way.
QPoint MainWindow::resultsPlace(const QSize& outer) const
{
    if (resultsStored_) {
        const QRect stored(resultsStored_->topLeft(), outer);
        for (const QScreen* each : QGuiApplication::screens())
            if (each->availableGeometry().intersects(stored))
                return nearestWholePosition(stored, each->availableGeometry());
        if (const QScreen* primary = QGuiApplication::primaryScreen())
            return nearestWholePosition(stored, primary->availableGeometry());
    }
    const QRect area = screen() ? screen()->availableGeometry() : QRect(QPoint(), outer);
    const QRect main = frameGeometry();
    constexpr int kGap = 8;
    QPoint place(main.right() + 1 + kGap, main.top());
    if (place.x() + outer.width() > area.right() + 1 && main.left() - kGap - outer.width() >= area.left())
        place.setX(main.left() - kGap - outer.width());
    return nearestWholePosition(QRect(place, outer), area);
}

void MainWindow::keepResultsGeometry()
{
    if (!resultsWindow_ || (resultsWindow_->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) return;
    storeResultsGeometry(QRect(resultsWindow_->frameGeometry().topLeft(), resultsWindow_->size()));
}

// Modeless: the game goes on beside it. Made at the first look, read again at each.
void MainWindow::showResults()
{
    playSound(QStringLiteral("Push"));
    if (!resultsWindow_) {
        resultsWindow_ = new ResultsWindow(kHistoryFile, &historyWriter(), this);
        // Its size and place are kept as it closes (eventFilter).
        resultsWindow_->installEventFilter(this);
        placeByFrame(*resultsWindow_, [this](const QSize& outer) { return resultsPlace(outer); });
    }
    if (resultsWindow_->isVisible()) {
        resultsWindow_->refresh();
        resultsWindow_->raise();
    } else {
        fitResultsWindow();
        resultsWindow_->show();
    }
    resultsWindow_->activateWindow();
}

}  // namespace vantorel
