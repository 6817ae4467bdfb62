// SPDX-License-Identifier: GPL-3.0-or-later
// The one line said when Qt's window platform cannot start, from what Qt said while it tried:
// the messages of Qt 6.4 as they come, with and without the plugin, with and without a display.
#include "platform/WindowPlatformTrouble.h"

#include <gtest/gtest.h>

using namespace vantorel;

TEST(WindowPlatformTrouble, NamesWhatIsMissing)
{
    const QString notFound = QStringLiteral("Could not find the Qt platform plugin \"%1\" in \"\"");
    const QString cannotLoad =
        QStringLiteral("Could not load the Qt platform plugin \"%1\" in \"\" even though it was found.");
    const QString wlDisplay = QStringLiteral("Failed to create wl_display (No such file or directory)");
    const QString xcbDisplay = QStringLiteral("could not connect to display ");
    const struct {
        const char* name;
        QStringList qtSaid;
        DisplayEnvironment environment;
        QString expected;
    } cases[] = {
        {"X without DISPLAY",
         {xcbDisplay, cannotLoad.arg("xcb")},
         {"", "", ""},
         "no usable display (DISPLAY is not set)"},
        {"X with DISPLAY unreachable",
         {xcbDisplay, cannotLoad.arg("xcb")},
         {"xcb", ":1987", ""},
         "no usable display (DISPLAY cannot be reached)"},
        {"X's plugin missing",
         {notFound.arg("xcb")},
         {"", ":0", ""},
         "Qt's X11 platform plugin is not installed (Debian's package libqt6gui6)"},
        {"Wayland's plugin missing, no X",
         {notFound.arg("wayland")},
         {"wayland", "", "wayland-0"},
         "Qt's Wayland platform plugin is not installed (Debian's package qt6-wayland)"},
        {"Wayland's plugin missing, Xwayland running",
         {notFound.arg("wayland")},
         {"wayland", ":0", "wayland-0"},
         "Qt's Wayland platform plugin is not installed (Debian's package qt6-wayland); without "
         "QT_QPA_PLATFORM=wayland the game runs through X"},
        {"no compositor",
         {wlDisplay, cannotLoad.arg("wayland")},
         {"wayland", ":0", "wayland-9"},
         "no Wayland compositor (WAYLAND_DISPLAY=wayland-9 cannot be reached)"},
        {"no compositor, WAYLAND_DISPLAY not set",
         {wlDisplay, cannotLoad.arg("wayland-egl")},
         {"wayland-egl", "", ""},
         "no Wayland compositor (WAYLAND_DISPLAY is not set)"},
        {"-platform names another than QT_QPA_PLATFORM",
         {notFound.arg("wayland")},
         {"xcb", "", ""},
         "Qt's Wayland platform plugin is not installed (Debian's package qt6-wayland)"},
        {"a fallback list, the last tried counts",
         {notFound.arg("wayland"), xcbDisplay, cannotLoad.arg("xcb")},
         {"wayland;xcb", "", ""},
         "no usable display (DISPLAY is not set)"},
        {"an unknown platform", {notFound.arg("vnc2")}, {"vnc2", ":0", ""}, "Qt has no platform plugin \"vnc2\""},
        {"another platform that fails",
         {cannotLoad.arg("eglfs")},
         {"eglfs", ":0", ""},
         "Qt's platform \"eglfs\" cannot start"},
        {"Qt said nothing useful, Wayland asked for",
         {},
         {"wayland", "", "w"},
         "no Wayland compositor (WAYLAND_DISPLAY=w cannot be reached)"},
    };
    for (const auto& c : cases) EXPECT_EQ(whyNoWindowPlatform(c.qtSaid, c.environment), c.expected) << c.name;
}
