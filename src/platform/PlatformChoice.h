// SPDX-License-Identifier: GPL-3.0-or-later
// The choice of Qt's window-system platform, made before the application object exists.
#pragma once

namespace vantorel {

// Wayland lets no program place its own window, so on a Wayland session with XWayland at hand
// (WAYLAND_DISPLAY and DISPLAY set) and no platform chosen by the user (QT_QPA_PLATFORM unset
// or empty), asks Qt for its X11 platform: QT_QPA_PLATFORM=xcb. Call before QApplication.
void preferX11WhereWaylandCannotPlaceWindows();

// Qt's X11 platform sends pictures to the X server through shared memory (MIT-SHM), which costs a
// round trip to the server before every paint and twice the context switches; the playfield's
// small changed strips go faster in the request itself. Sets QT_XCB_NO_MITSHM=1 unless the user
// has set it; set to 0 it is taken away, as Qt would read any value as "no shared memory".
// Call before QApplication.
void presentWithoutSharedMemory();

}  // namespace vantorel
