// SPDX-License-Identifier: GPL-3.0-or-later
// Placing a top-level window by its frame, also when the window manager frames it only once shown.
#include "platform/FramePlacement.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <utility>

namespace vantorel {
namespace {

constexpr Qt::WindowStates specialStates = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;

bool laidOut(const QMargins& frame)
{
    return frame.left() >= 0 && frame.top() >= 0 && frame.right() >= 0 && frame.bottom() >= 0;
}

// The frame of another shown, framed top-level window of the program: the window manager
// gives a new window of the same kind the same, so it stands in until the new one is framed.
QMargins frameOfAnotherWindow(const QWidget& window)
{
    const QWidget* parent = window.parentWidget() ? window.parentWidget()->window() : nullptr;
    QMargins found;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == &window || !other->isVisible() || (other->windowState() & specialStates)) continue;
        const QMargins frame = frameMarginsOf(*other);
        if (!laidOut(frame) || frame.isNull()) continue;
        if (other == parent) return frame;
        if (found.isNull()) found = frame;
    }
    return found;
}

class FramePlacer final : public QObject {
public:
    FramePlacer(QWidget& window, FramePlace place) : QObject(&window), window_(window), place_(std::move(place))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &window_) return false;
        switch (event->type()) {
        case QEvent::Show:
            assumed_ = frameOfAnotherWindow(window_);
            framed_ = false;
            place(assumed_);
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::ActivationChange:
        case QEvent::WindowStateChange: follow(); break;
        default: break;
        }
        return false;
    }

private:
    // A new outer size places the window again: with its own frame once the manager has
    // reported it, until then with the one assumed. Only the first frame reported is taken:
    // a later change of the frame never takes back a window the user has moved.
    void follow()
    {
        if (!window_.isVisible() || (window_.windowState() & specialStates)) return;
        const QMargins own = frameMarginsOf(window_);
        if (!laidOut(own)) return;
        if (!framed_ && !own.isNull()) {
            framed_ = true;
            assumed_ = own;
        }
        if (window_.size().grownBy(assumed_) != placedFor_) place(assumed_);
    }

    void place(const QMargins& frame)
    {
        placedFor_ = window_.size().grownBy(frame);
        window_.move(place_(placedFor_));  // a framed window's position is its frame's
        // Until the window is framed a move places the client: ask for the frame there instead.
        if (frameMarginsOf(window_).isNull()) placeFrameOfNativeWindow(window_);
    }

    QWidget& window_;
    FramePlace place_;
    QMargins assumed_;
    QSize placedFor_;
    bool framed_ = false;  // assumed_ is the window's own frame
};

}  // namespace

QMargins frameMarginsOf(const QWidget& window)
{
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

void placeFrameOfNativeWindow(QWidget& window)
{
    QWindow* handle = window.windowHandle();
    if (!window.testAttribute(Qt::WA_WState_Created) || !handle) return;
    handle->resize(window.size());
    handle->setFramePosition(window.pos());
}

void placeByFrame(QWidget& window, FramePlace place) { new FramePlacer(window, std::move(place)); }

QPoint centredIn(const QRect& area, const QSize& outer)
{
    // Larger than the area, it keeps its title bar and top-left corner in it.
    return area.topLeft() +
           QPoint(std::max(0, (area.width() - outer.width()) / 2), std::max(0, (area.height() - outer.height()) / 2));
}

void centreByFrame(QWidget& window)
{
    placeByFrame(window, [&window](const QSize& outer) {
        const QWidget* parent = window.parentWidget();
        QScreen* screen =
            parent && parent->window()->screen() ? parent->window()->screen() : QGuiApplication::primaryScreen();
        return screen ? centredIn(screen->availableGeometry(), outer) : window.pos();
    });
}

}  // namespace vantorel
