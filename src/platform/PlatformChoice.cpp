// SPDX-License-Identifier: GPL-3.0-or-later
// The choice of Qt's window-system platform, made before the application object exists.
#include "platform/PlatformChoice.h"

#include <QByteArray>
#include <QtGlobal>

namespace vantorel {

void preferX11WhereWaylandCannotPlaceWindows()
{
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("xcb"));
}

void presentWithoutSharedMemory()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", QByteArrayLiteral("1"));
    else if (qgetenv("QT_XCB_NO_MITSHM") == "0")
        qunsetenv("QT_XCB_NO_MITSHM");
}

}  // namespace vantorel
