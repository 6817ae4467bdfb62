// The driver's modal seam: every box and dialog is printed as a line instead of being shown.
#pragma once

#include "platform/ModalUi.h"

#include <functional>
#include <string>

namespace vantorel {

class RecordingModalUi final : public ModalUi {
public:
    // Every printed line goes to `print`, without its line end.
    explicit RecordingModalUi(std::function<void(const std::string&)> print) : print_(std::move(print)) {}

    // How confirmation boxes are answered ("はい(&Y)" when true); no until changed.
    bool answer = false;

    // `error TEXT`: the text as the error report's box would show it. A caption other than
    // "Vantorel" (the application title) is added as " (caption: ...)"; for confirmation boxes
    // one other than "確認".
    void showError(const QString& caption, const QString& text) override;
    // `confirm TEXT`; returns `answer`.
    bool confirm(const QString& text, const QString& caption) override;
    // `view [...]` (the Readme viewer's lines, as JSON) for TOKBottomDlg1, then `dialog CLASS`;
    // the dialog is not shown and its result is OK (1).
    int execDialog(QDialog& dialog, const char* className) override;

private:
    std::function<void(const std::string&)> print_;
};

} // namespace vantorel
