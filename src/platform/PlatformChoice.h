// The choice of Qt's window-system platform, made before the application object exists.
#pragma once

namespace vantorel {

// Wayland lets no program place its own window, so on a Wayland session with XWayland at hand
// (WAYLAND_DISPLAY and DISPLAY set) and no platform chosen by the user (QT_QPA_PLATFORM unset
// or empty), asks Qt for its X11 platform: QT_QPA_PLATFORM=xcb. Call before QApplication.
void preferX11WhereWaylandCannotPlaceWindows();

}  // namespace vantorel
