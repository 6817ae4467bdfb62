// SPDX-License-Identifier: GPL-3.0-or-later
// Why Qt's window-system platform could not start, said in one line the user can act on.
#pragma once

#include <QString>
#include <QStringList>

namespace vantorel {

// What decides the window platform: QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY (an empty
// value counts as not set).
struct DisplayEnvironment {
    QString platform;
    QString display;
    QString waylandDisplay;
    static DisplayEnvironment current();
};

// The reason after "cannot open a window: ", from what Qt said while it tried (its messages, held
// back) and the environment: the platform plugin Qt names is not installed (for Wayland, with
// Debian's package qt6-wayland, and the way through X when DISPLAY is set); a Wayland platform
// with no compositor; X without a display, or with one that cannot be reached; any other
// platform that cannot start.
QString whyNoWindowPlatform(const QStringList& qtSaid, const DisplayEnvironment& environment);

}  // namespace vantorel
