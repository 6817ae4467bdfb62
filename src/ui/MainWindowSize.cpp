// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's size: its zoom factor, full screen, and the factor of a first start.
#include "ui/MainWindow.h"

#include "placement/PlacementStore.h"
#include "placement/WindowSettings.h"
#include "platform/FramePlacement.h"
#include "platform/ScreenFit.h"
#include "surface/DrawingSurface.h"
#include "ui/ClientLook.h"
#include "ui/CountdownLine.h"
#include "ui/StripLabel.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QWindow>

namespace vantorel {

// The stored factor, else the first start's; never one whose window would not fit.
int MainWindow::startZoom() const
{
    int zoom = readStoredZoom(kMenuZooms).value_or(0);
    const QSize available = screen() ? screen()->availableGeometry().size() : QSize(1024, 768);
    if (zoom == 0) zoom = firstStartZoom(clientSizeAtOne(), chromeSize(), available);
    while (zoom > 1 && !zoomFits(clientSizeAtOne(), zoom, chromeSize(), available)) --zoom;
    return zoom;
}

void MainWindow::layOutClient(int zoom)
{
    client_->setFixedSize(clientSizeAtOne() * zoom);
    for (QLabel* label : {promptLabel_, titleLabel_}) {
        static_cast<StripLabel*>(label)->setZoom(zoom);
        label->adjustSize();
    }
    promptLabel_->move(48 * zoom, 8 * zoom);
    titleLabel_->move(92 * zoom, 8 * zoom);
    countdownLine_->setZoom(zoom);
    surface_->setZoom(zoom);
    surface_->move(0, kStripHeight * zoom);
    // Laid out at once, the window's size and the centring included.
    if (QLayout* centring = centralWidget()->layout()) centring->activate();
    if (layout()) layout()->activate();
}

int MainWindow::shownZoom() const { return surface_->zoom(); }

QSize MainWindow::chromeSize() const
{
    QMargins frame = frameMarginsOf(*this);
    if (frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0) frame = QMargins();
    return {frame.left() + frame.right(), menuBar()->sizeHint().height() + frame.top() + frame.bottom()};
}

void MainWindow::updateWindowSizeItems()
{
    const QSize available = screen() ? screen()->availableGeometry().size() : QSize();
    for (int z = 1; z <= kMenuZooms; ++z) {
        QAction* item = menu_.zooms[z - 1];
        item->setEnabled(z == zoom_ || zoomFits(clientSizeAtOne(), z, chromeSize(), available));
        item->setChecked(z == zoom_);
    }
    menu_.fullScreen->setChecked(fullScreen_);
}

void MainWindow::setZoom(int zoom)
{
    const QSize available = screen() ? screen()->availableGeometry().size() : QSize();
    if (zoom >= 1 && zoom <= kMenuZooms &&
        (zoom == zoom_ || zoomFits(clientSizeAtOne(), zoom, chromeSize(), available))) {
        zoom_ = zoom;
        if (!fullScreen_) {
            layOutClient(zoom);
            // Grown at its top-left corner, the window may reach past the screen: it moves to the
            // nearest place where it shows whole.
            if (screen() && !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
                const QRect outer(pos(), size().grownBy(frameMarginsOf(*this)));
                const QPoint whole = nearestWholePosition(outer, screen()->availableGeometry());
                if (whole != pos()) move(whole);
            }
        }
    }
    updateWindowSizeItems();
}

void MainWindow::chooseZoom(int zoom)
{
    if (fullScreen_) setFullScreen(false);
    setZoom(zoom);
    // Chosen, it is kept, also when it is the first start's: a chosen factor always wins.
    if (zoom_ == zoom) storeZoom(zoom);
}

void MainWindow::setFullScreen(bool on)
{
    if (on != fullScreen_) {
        fullScreen_ = on;
        if (on) {
            windowedPosition_ = pos();
            windowedClient_ = geometry().topLeft();
            // What is stored, should the game end in full screen, is the window as it is now.
            placementStore_->holdNormalRectangle();
            // The client at the largest factor that fits below the menu bar, centred on black.
            layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
            setMinimumSize(0, 0);
            setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            const QSize screenSize = screen() ? screen()->geometry().size() : size();
            const QSize room(screenSize.width(), screenSize.height() - menuBar()->sizeHint().height());
            layOutClient(largestZoomWithin(clientSizeAtOne(), room, DrawingSurface::kMaxZoom));
            setMinimumSize(0, 0);
            // A window manager refuses full screen to a window of fixed size: the window has
            // told it that it is resizable now, and asks once that has reached it.
            if (isVisible()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (fullScreen_) showFullScreen();
        } else {
            layOutClient(zoom_);
            if (isVisible())
                showNormal();
            else
                setWindowState(windowState() & ~Qt::WindowFullScreen);
            layout()->setSizeConstraint(QLayout::SetFixedSize);
            layout()->activate();
            setFixedSize(sizeHint());
            // Back where it was. A window manager frames it again only later, and may first put
            // it where the full screen was: once framed, its frame goes where it was.
            if (isVisible()) {
                windowHandle()->setPosition(windowedClient_);
                returningFrame_ = true;
            } else {
                move(windowedPosition_);
            }
            // The window's own moves and sizes are noted again from here.
            placementStore_->releaseNormalRectangle();
        }
    }
    updateWindowSizeItems();
}

bool MainWindow::event(QEvent* event)
{
    const bool handled = MainWindowBase::event(event);
    if (returningFrame_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        !(windowState() & (Qt::WindowFullScreen | Qt::WindowMinimized | Qt::WindowMaximized))) {
        // The client's place, which the frame's follows whatever the manager reports of it.
        const QMargins frame = frameMarginsOf(*this);
        if (frame.left() >= 0 && frame.top() >= 0 && !frame.isNull()) {
            returningFrame_ = false;
            if (geometry().topLeft() != windowedClient_) windowHandle()->setPosition(windowedClient_);
        }
    }
    return handled;
}

void MainWindow::switchFullScreen()
{
    // The click has flipped the check mark already; F11 as well.
    setFullScreen(!fullScreen_);
}

}  // namespace vantorel
