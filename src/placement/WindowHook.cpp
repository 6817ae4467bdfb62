// SPDX-License-Identifier: GPL-3.0-or-later
// The window hook: an event filter on the window, taken off when the window goes.
#include "placement/WindowHook.h"

#include "platform/MainWindowBase.h"

#include <QEvent>
#include <QWidget>

namespace vantorel {

WindowHook::WindowHook(QWidget* owner) : QObject(owner) {}

WindowHook::~WindowHook()
{
    if (hookedWindow_ && hooked_) hookedWindow_->removeEventFilter(this);
}

void WindowHook::setHookedWindow(QWidget* window)
{
    if (window == hookedWindow_) return;
    if (hookedWindow_) {
        if (hooked_) hookedWindow_->removeEventFilter(this);
        disconnect(removal_);
    }
    hookedWindow_ = window;
    hooked_ = false;
    if (window) {
        // No native window is created for this: a filter needs none, and a window created
        // before the first show would place its client area, not its frame, at pos().
        window->installEventFilter(this);
        hooked_ = true;
        removal_ = connect(window, &QObject::destroyed, this, &WindowHook::hookedWindowDestroyed);
    }
}

void WindowHook::hookedWindowDestroyed()
{
    hookedWindow_ = nullptr;
    hooked_ = false;
}

bool WindowHook::handleWindowEvent(QEvent*) { return false; }

bool WindowHook::eventFilter(QObject* watched, QEvent* event)
{
    if (!hooked_ || watched != hookedWindow_) return QObject::eventFilter(watched, event);
    if (event->type() != MainWindowBase::windowDestroyEventType()) return handleWindowEvent(event);

    // The window goes after this event, and the hook with it, also when handleWindowEvent throws.
    struct Unhook {
        WindowHook* self;
        ~Unhook()
        {
            if (self->hookedWindow_ && self->hooked_) self->hookedWindow_->removeEventFilter(self);
            self->hooked_ = false;
        }
    } unhook{this};
    try {
        return handleWindowEvent(event);
    } catch (...) {
        // Raised by destroyWindowHandle once the event has been delivered.
        auto* window = qobject_cast<MainWindowBase*>(hookedWindow_);
        if (!window) throw;
        window->postponeError(std::current_exception());
        return false;
    }
}

}  // namespace vantorel
