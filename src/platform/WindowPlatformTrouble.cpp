// SPDX-License-Identifier: GPL-3.0-or-later
// Why Qt's window-system platform could not start.
#include "platform/WindowPlatformTrouble.h"

#include <QRegularExpression>
#include <QtGlobal>

namespace vantorel {

DisplayEnvironment DisplayEnvironment::current()
{
    return {qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("DISPLAY"),
            qEnvironmentVariable("WAYLAND_DISPLAY")};
}

QString whyNoWindowPlatform(const QStringList& qtSaid, const DisplayEnvironment& environment)
{
    // Qt names the plugin it tried: 'Could not find the Qt platform plugin "wayland" in ""', or
    // '... "xcb" in "" even though it was found.' when the plugin is there but cannot start.
    static const QRegularExpression tried(QStringLiteral("Qt platform plugin \"([^\"]+)\""));
    QString platform;
    bool missing = false;
    for (const QString& message : qtSaid)
        if (const QRegularExpressionMatch match = tried.match(message); match.hasMatch()) {
            platform = match.captured(1);
            missing = message.contains(QLatin1String("Could not find"));
        }
    if (platform.isEmpty()) platform = environment.platform.section(QLatin1Char(';'), 0, 0).trimmed();
    if (platform.isEmpty() || platform.startsWith(QLatin1String("xcb"))) {
        if (missing) return QStringLiteral("Qt's X11 platform plugin is not installed (Debian's package libqt6gui6)");
        return QStringLiteral("no usable display (%1)")
            .arg(environment.display.isEmpty() ? QStringLiteral("DISPLAY is not set")
                                               : QStringLiteral("DISPLAY cannot be reached"));
    }
    if (platform.startsWith(QLatin1String("wayland"))) {
        if (missing) {
            QString why =
                QStringLiteral("Qt's Wayland platform plugin is not installed (Debian's package qt6-wayland)");
            if (!environment.display.isEmpty())
                why += QStringLiteral("; without QT_QPA_PLATFORM=%1 the game runs through X").arg(platform);
            return why;
        }
        return QStringLiteral("no Wayland compositor (%1)")
            .arg(environment.waylandDisplay.isEmpty()
                     ? QStringLiteral("WAYLAND_DISPLAY is not set")
                     : QStringLiteral("WAYLAND_DISPLAY=%1 cannot be reached").arg(environment.waylandDisplay));
    }
    if (missing) return QStringLiteral("Qt has no platform plugin \"%1\"").arg(platform);
    return QStringLiteral("Qt's platform \"%1\" cannot start").arg(platform);
}

}  // namespace vantorel
