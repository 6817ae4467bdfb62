// SPDX-License-Identifier: GPL-3.0-or-later
// The one seam every modal box goes through: real boxes on the desktop, recorded by the driver and tests.
#pragma once

#include <QString>

class QDialog;
class QWidget;

namespace vantorel {

class ModalUi {
public:
    virtual ~ModalUi() = default;
    // The default error report's box: caption, error icon, OK.
    virtual void showError(const QString& caption, const QString& text) = 0;
    // The yes/no confirmation: true when "はい(&Y)" was chosen.
    virtual bool confirm(const QString& text, const QString& caption) = 0;
    // Shows `dialog` modally (frames and timers go on) and returns its result.
    virtual int execDialog(QDialog& dialog) = 0;
};

// Real message boxes and dialogs.
class DesktopModalUi : public ModalUi {
public:
    void showError(const QString& caption, const QString& text) override;
    bool confirm(const QString& text, const QString& caption) override;
    int execDialog(QDialog& dialog) override;
};

// No boxes at all, for a program that is ending unattended: each error is one line on standard
// error ("caption: text"), every confirmation is answered no, no dialog is shown (result 0,
// as if cancelled).
class NoBoxModalUi : public ModalUi {
public:
    void showError(const QString& caption, const QString& text) override;
    bool confirm(const QString&, const QString&) override { return false; }
    int execDialog(QDialog&) override { return 0; }
};

}  // namespace vantorel
