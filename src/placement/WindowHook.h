// SPDX-License-Identifier: GPL-3.0-or-later
// The window hook: sees every event of its window before the window does.
#pragma once

#include <QMetaObject>
#include <QObject>

class QEvent;
class QWidget;

namespace vantorel {

// The hook is a Qt event filter on the window: every event sent to the window reaches
// handleWindowEvent first, and goes on to the window unless handleWindowEvent handled it. The component is
// owned by its owner (a QObject child of it) and is named by its objectName.
class WindowHook : public QObject {
    Q_OBJECT
public:
    explicit WindowHook(QWidget* owner);
    // Removes the hook if the window still exists; does not save.
    ~WindowHook() override;

    QWidget* hookedWindow() const { return hookedWindow_; }

    // Unhooks the window hooked so far, then hooks `window` (none when null). Only the window that
    // exists now is hooked: once the destroy event of MainWindowBase has passed, the hook is gone
    // with the window, although hookedWindow still names it.
    void setHookedWindow(QWidget* window);

    // True while the hook is on the window's window.
    bool hooked() const { return hooked_; }

protected:
    // Handles one event of the hooked window; true when handled, so the window never sees it.
    // The default passes every event on.
    virtual bool handleWindowEvent(QEvent* event);

    bool eventFilter(QObject* watched, QEvent* event) final;

private:
    // The removal notification: the hooked window is being destroyed, its filters with it.
    void hookedWindowDestroyed();

    QWidget* hookedWindow_ = nullptr;
    bool hooked_ = false;
    QMetaObject::Connection removal_;
};

}  // namespace vantorel
