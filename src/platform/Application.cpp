// SPDX-License-Identifier: GPL-3.0-or-later
// The application object and its default error report.
#include "platform/Application.h"

#include "platform/Exception.h"
#include "platform/ModalUi.h"

namespace vantorel {

Application& application()
{
    static Application instance;
    return instance;
}

QString errorReportText(const QString& message)
{
    // QChar compares UTF-16 code values, so "不明なエラーです" gains a "." while text ending in "." or "!"
    // stays as it is. Empty text is tested first because back() needs a character.
    if (!message.isEmpty() && message.back() > QChar('.')) return message + QChar('.');
    return message;
}

ModalUi& Application::modalUi()
{
    static DesktopModalUi desktop;
    static NoBoxModalUi noBoxes;
    // Tested before modalUi_, so the ending overrides an installed ModalUi too.
    if (endingBySignal) return noBoxes;
    return modalUi_ ? *modalUi_ : desktop;
}

void Application::setModalUi(ModalUi* ui) { modalUi_ = ui; }

void Application::showException(const std::exception& error)
{
    // Only the program's own errors carry a QString; what() of others is read as UTF-8.
    const auto* own = dynamic_cast<const Exception*>(&error);
    const QString message = own ? own->message() : QString::fromUtf8(error.what());
    modalUi().showError(title, errorReportText(message));
}

void Application::reportUnknown() { modalUi().showError(title, errorReportText(QStringLiteral("不明なエラーです"))); }

}  // namespace vantorel
