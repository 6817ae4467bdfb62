// SPDX-License-Identifier: GPL-3.0-or-later
// Placing a top-level window by its frame, also when the window manager frames it only once shown.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>

class QWidget;

namespace vantorel {

// Where a window's frame goes, given the frame's outer size: its top-left corner.
using FramePlace = std::function<QPoint(const QSize& outer)>;

// Places the frame of `window` where `place` says each time the window is shown: before it is
// mapped, with the frame as far as it is known then (under a window manager that frames it
// only once mapped, the frame of another framed window of the program stands in, else none),
// and again whenever the outer size turns out otherwise: once the manager reports the
// window's own frame (the first report only), and whenever the window changes its own size
// (a message box sizes itself as it is shown). A move by the user is kept.
void placeByFrame(QWidget& window, FramePlace place);

// Centred by its frame on the available area of the screen of the window's parent, or of the
// primary screen for a window without a parent.
void centreByFrame(QWidget& window);

// The top-left corner of a rectangle of size `outer` centred in `area` (halves rounded down);
// one larger than the area starts at its left or top edge.
QPoint centredIn(const QRect& area, const QSize& outer);

// The frame around a top-level window's client area as Qt knows it now: none before the window
// manager has framed it (or without one); negative while a frame is being laid out.
QMargins frameMarginsOf(const QWidget& window);

// A native window made before it is mapped takes a widget move as its client's place. This
// asks for the frame's instead, so that a window manager puts the frame at the widget's pos();
// the native window's size is set first so that showing the widget finds nothing to change
// and keeps the request. Nothing for a widget without a native window yet.
void placeFrameOfNativeWindow(QWidget& window);

// Whether a window manager runs on the X display (one that names its check window on the root
// window, as every EWMH manager does). Off X (Wayland, offscreen) a compositor or Qt itself
// places and sizes windows, and the answer is yes.
bool windowManagerRuns();

}  // namespace vantorel
