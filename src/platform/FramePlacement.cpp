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
#include <cstdlib>
#include <utility>
#include <xcb/xcb.h>

namespace vantorel {
namespace {

constexpr Qt::WindowStates specialStates = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;

// The window that `window` names in its _NET_SUPPORTING_WM_CHECK property, or none.
xcb_window_t checkWindowOf(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t check)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t named = XCB_WINDOW_NONE;
    if (reply && reply->type == XCB_ATOM_WINDOW && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        named = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return named;
}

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

bool windowManagerRuns()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return true;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return true;
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, sizeof "_NET_SUPPORTING_WM_CHECK" - 1, "_NET_SUPPORTING_WM_CHECK"),
        nullptr);
    const xcb_atom_t check = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(atom);
    if (check == XCB_ATOM_NONE) return false;
    // A manager that ended leaves the root's property naming a window that is gone: the check
    // window names itself while its manager runs.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_window_t named = checkWindowOf(connection, root, check);
    return named != XCB_WINDOW_NONE && checkWindowOf(connection, named, check) == named;
}

}  // namespace vantorel
