// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: its title, the default error report and the modal seam.
#pragma once

#include <QString>
#include <exception>
#include <functional>

namespace vantorel {

class ModalUi;

// The error report's text: the message with "." added when its last character sorts above ".".
QString errorReportText(const QString& message);

class Application {
public:
    QString title;

    // Where modal boxes go; the desktop boxes unless a driver or test installed its own, none
    // while the program ends by a signal.
    ModalUi& modalUi();
    void setModalUi(ModalUi* ui);  // nullptr restores the desktop boxes

    // When set, timers never fire by themselves: the driver and tests step them by hand.
    bool steppedByHand = false;

    // Set once a signal has asked the program to end (SIGTERM at logout, ...). From then on no
    // box is shown: errors go to standard error, confirmations are answered no and dialogs
    // close at once as if cancelled, so nothing waits for a user who has gone.
    bool endingBySignal = false;

    // The default error report for an error that escaped an event handler.
    void showException(const std::exception& error);

    // Runs one event handler; an error escaping it is reported and the program goes on.
    template <typename F> void guard(F&& handler) noexcept
    {
        try {
            handler();
        } catch (const std::exception& error) {
            showException(error);
        } catch (...) {
            reportUnknown();
        }
    }

private:
    void reportUnknown();
    ModalUi* modalUi_ = nullptr;
};

// The one application object.
Application& application();

}  // namespace vantorel
