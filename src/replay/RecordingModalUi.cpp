// SPDX-License-Identifier: GPL-3.0-or-later
// The recording stand-in for the modal boxes.
#include "replay/RecordingModalUi.h"

#include "replay/DriverVocabulary.h"
#include "replay/JsonWriter.h"
#include "ui/ReadmeDialog.h"

namespace vantorel {

namespace {
// The caption is left out of the line while it is the one every such box has; any other is
// shown, so a scenario notices it.
std::string unlessUsual(const QString& caption, const char* usual)
{
    return caption == QString::fromUtf8(usual) ? std::string() : " (caption: " + caption.toStdString() + ")";
}
}  // namespace

void RecordingModalUi::showError(const QString& caption, const QString& text)
{
    errors << caption + "|" + text;
    if (print) print("error " + text.toStdString() + unlessUsual(caption, "Vantorel"));
}

bool RecordingModalUi::confirm(const QString& text, const QString& caption)
{
    confirmations << text;
    if (print) print("confirm " + text.toStdString() + unlessUsual(caption, "確認"));
    return answer;
}

int RecordingModalUi::execDialog(QDialog& dialog)
{
    const std::string name = dialogWord(dialog);
    dialogs << QString::fromStdString(name);
    if (print) {
        if (const auto* viewer = dynamic_cast<const ReadmeDialog*>(&dialog)) {
            JsonWriter lines;
            lines.beginArray();
            for (const QString& line : viewer->viewLines()) lines.value(line.toStdString());
            lines.endArray();
            print("view " + lines.text());
        }
        print("dialog " + name);
    }
    return dialogResult;
}

}  // namespace vantorel
