// A stand-in for the modal boxes in tests: records what would be shown, never blocks.
#pragma once

#include "platform/Application.h"
#include "platform/ModalUi.h"

#include <QStringList>

namespace vantorel::testing_support {

// Records each error box as "caption|text" and each confirmation's text; answers
// confirmations with `answer` and closes dialogs at once with `dialogResult`.
// Installed as the application's modal seam for its lifetime.
class RecordingUi final : public ModalUi {
public:
    RecordingUi() { Application.setModalUi(this); }
    ~RecordingUi() override { Application.setModalUi(nullptr); }
    RecordingUi(const RecordingUi&) = delete;
    RecordingUi& operator=(const RecordingUi&) = delete;

    QStringList errors;
    QStringList confirmations;
    QStringList dialogs;
    bool answer = false;
    int dialogResult = 1;

    void showError(const QString& caption, const QString& text) override { errors << caption + "|" + text; }
    bool confirm(const QString& text, const QString&) override
    {
        confirmations << text;
        return answer;
    }
    int execDialog(QDialog&, const char* className) override
    {
        dialogs << QString::fromLatin1(className);
        return dialogResult;
    }
};

} // namespace vantorel::testing_support
