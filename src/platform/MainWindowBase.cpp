// SPDX-License-Identifier: GPL-3.0-or-later
// The main-window base class.
#include "platform/MainWindowBase.h"

#include <QCoreApplication>
#include <QShowEvent>
#include <utility>

namespace vantorel {

MainWindowBase::MainWindowBase(QWidget* parent) : QMainWindow(parent) {}

QEvent::Type MainWindowBase::windowDestroyEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void MainWindowBase::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Asked before the window is mapped, the activation is made as soon as it is.
    if (!event->spontaneous() && !parentWidget()) activateWindow();
}

void MainWindowBase::destroyWindowHandle()
{
    if (handleDestroyed_) return;
    handleDestroyed_ = true;
    QEvent event(windowDestroyEventType());
    QCoreApplication::sendEvent(this, &event);
    destroy();
    if (std::exception_ptr error = std::exchange(postponedError_, nullptr)) std::rethrow_exception(error);
}

}  // namespace vantorel
