// SPDX-License-Identifier: GPL-3.0-or-later
// The one stand-in for the modal boxes: records what would be shown instead of showing it.
#pragma once

#include "platform/ModalUi.h"

#include <QStringList>
#include <functional>
#include <string>

namespace vantorel {

// Never blocks. Each box is recorded, and printed as the driver prints it when `print` is set.
class RecordingModalUi final : public ModalUi {
public:
    // Each box as a line, without its line end: `error TEXT` (the text as the error report's
    // box would show it), `confirm TEXT`, `view [...]` (the Readme viewer's lines as JSON, just
    // before its dialog line) and `dialog CLASS`. A caption other than the usual one
    // ("Vantorel", the application title; "確認" for a confirmation) is added as " (caption: ...)".
    std::function<void(const std::string&)> print;

    QStringList errors;         // "caption|text"
    QStringList confirmations;  // the texts
    QStringList dialogs;        // the dialogs by the driver's names: TAboutBox, TOKBottomDlg1
    bool answer = false;        // the answer to every confirmation ("はい(&Y)" when true)
    int dialogResult = 1;       // what every dialog returns (1: closed with OK)

    void showError(const QString& caption, const QString& text) override;
    bool confirm(const QString& text, const QString& caption) override;
    int execDialog(QDialog& dialog) override;
};

}  // namespace vantorel
