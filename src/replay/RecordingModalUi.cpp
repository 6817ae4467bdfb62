// The driver's modal seam: error boxes, confirmations and dialogs as printed lines.
#include "replay/RecordingModalUi.h"

#include "ui/ReadmeDialog.h"
#include "replay/JsonWriter.h"

#include <cstring>

namespace vantorel {

namespace {
// The caption is left out of the line while it is the one every such box has; any other is
// shown, so a scenario notices it.
std::string unlessUsual(const QString& caption, const char* usual)
{
    return caption == QString::fromUtf8(usual) ? std::string() : " (caption: " + caption.toStdString() + ")";
}
} // namespace

void RecordingModalUi::showError(const QString& caption, const QString& text)
{
    print_("error " + text.toStdString() + unlessUsual(caption, "Vantorel"));
}

bool RecordingModalUi::confirm(const QString& text, const QString& caption)
{
    print_("confirm " + text.toStdString() + unlessUsual(caption, "確認"));
    return answer;
}

int RecordingModalUi::execDialog(QDialog& dialog, const char* className)
{
    if (std::strcmp(className, "TOKBottomDlg1") == 0) {
        if (const auto* viewer = dynamic_cast<const TOKBottomDlg1*>(&dialog)) {
            JsonWriter lines;
            lines.beginArray();
            for (const QString& line : viewer->viewLines()) lines.value(line.toStdString());
            lines.endArray();
            print_("view " + lines.text());
        }
    }
    print_(std::string("dialog ") + className);
    return 1;
}

} // namespace vantorel
