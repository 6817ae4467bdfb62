// The form base class.
#include "platform/DXForm.h"

#include <QCoreApplication>

namespace vantorel {

TDXForm::TDXForm(QWidget* parent) : QMainWindow(parent) {}

QEvent::Type TDXForm::windowDestroyEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void TDXForm::destroyWindowHandle()
{
    if (handleDestroyed_) return;
    // Set before the event goes out, so a handler that calls back in returns at once.
    handleDestroyed_ = true;
    QEvent event(windowDestroyEventType());
    // sendEvent delivers synchronously: handlers finish before destroy() takes the native window.
    QCoreApplication::sendEvent(this, &event);
    destroy();
}

} // namespace vantorel
