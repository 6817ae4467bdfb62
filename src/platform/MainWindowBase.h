// SPDX-License-Identifier: GPL-3.0-or-later
// The main-window base class: a Qt main window that carries the task-bar entry itself.
#pragma once

#include <QEvent>
#include <QMainWindow>
#include <exception>

namespace vantorel {

class MainWindowBase : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindowBase(QWidget* parent = nullptr);

    // Sent to the window (through its event filters first) just before its window is destroyed;
    // a component that hooks the window sees it before the window does.
    static QEvent::Type windowDestroyEventType();

    // Destroys the window's native window: sends the window-destroy event, then lets the window go.
    // Runs once; a derived window calls it first thing in its destructor, while its members live.
    // An error a hook raised while handling the event is raised here, after the window is gone.
    void destroyWindowHandle();

    // For a hook whose handling of an event failed: Qt's event delivery cannot carry an
    // exception, so the error is kept and raised when the delivery is over.
    void postponeError(std::exception_ptr error) { postponedError_ = std::move(error); }

protected:
    bool windowHandleDestroyed() const { return handleDestroyed_; }
    // Shown by the program, the window takes the keyboard: without a window manager nothing
    // else would give it, and keys (Alt+G too) would be dead until a click.
    void showEvent(QShowEvent* event) override;

private:
    bool handleDestroyed_ = false;
    std::exception_ptr postponedError_;
};

}  // namespace vantorel
