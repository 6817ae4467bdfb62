// The driver's modal seam: error boxes, confirmations and dialogs as printed lines.
#include "replay/RecordingModalUi.h"

#include "dialogs/Unit3.h"
#include "replay/JsonWriter.h"

#include <cstring>

namespace vantorel {

void RecordingModalUi::showError(const QString&, const QString& text)
{
    print_("error " + text.toStdString());
}

bool RecordingModalUi::confirm(const QString& text, const QString&)
{
    print_("confirm " + text.toStdString());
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
