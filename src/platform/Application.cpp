// The application object and its default error report.
#include "platform/Application.h"

#include "platform/Exception.h"
#include "platform/ModalUi.h"

namespace vantorel {

TApplication Application;

QString errorReportText(const QString& message)
{
    if (!message.isEmpty() && message.back() > QChar('.'))
        return message + QChar('.');
    return message;
}

ModalUi& TApplication::modalUi()
{
    static DesktopModalUi desktop;
    static NoBoxModalUi noBoxes;
    if (endingBySignal) return noBoxes;
    return modalUi_ ? *modalUi_ : desktop;
}

void TApplication::setModalUi(ModalUi* ui) { modalUi_ = ui; }

void TApplication::showException(const std::exception& error)
{
    const auto* own = dynamic_cast<const Exception*>(&error);
    const QString message = own ? own->message() : QString::fromUtf8(error.what());
    modalUi().showError(Title, errorReportText(message));
}

void TApplication::reportUnknown()
{
    modalUi().showError(Title, errorReportText(QStringLiteral("不明なエラーです")));
}

} // namespace vantorel
