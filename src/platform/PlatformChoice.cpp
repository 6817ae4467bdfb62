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

}  // namespace vantorel
