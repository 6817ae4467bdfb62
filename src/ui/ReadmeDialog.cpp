// SPDX-License-Identifier: GPL-3.0-or-later
// The Readme viewer: layout, and reading the Readme of the current language into its text view.
#include "ui/ReadmeDialog.h"

#include "platform/Application.h"
#include "platform/Language.h"
#include "ui/ReadmeText.h"
#include "ui/ReadmeView.h"

#include <QFrame>
#include <QPushButton>
#include <algorithm>

namespace vantorel {

std::string readmeFileName()
{
    const QString language = currentLanguage();
    if (language == QLatin1String(kOwnLanguage)) return "Readme.txt";
    return "Readme." + language.toStdString() + ".txt";
}

ReadmeDialog::ReadmeDialog(QWidget* owner, Text text)
    : FixedDialog(owner, tr("VantorelのReadme"), QSize(531, 365)), text_(text)
{
    setObjectName(QStringLiteral("readmeDialog"));

    // 531 x 365 where the screen holds it; on a smaller one the text's view takes what is left
    // above the button strip, and scrolls.
    const int width = this->width();
    const int panelTop = std::max(0, height() - 41);
    view = new ReadmeView(this);
    view->setObjectName(QStringLiteral("readmeView"));
    view->setGeometry(0, 0, width, panelTop);

    buttonPanel = new QFrame(this);
    buttonPanel->setObjectName(QStringLiteral("buttonPanel"));
    buttonPanel->setGeometry(0, panelTop, width, 41);
    buttonPanel->setFrameShape(QFrame::NoFrame);

    okButton = new QPushButton(QStringLiteral("OK"), buttonPanel);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setGeometry(std::max(0, 231 - (531 - width) / 2), 8, 75, 25);
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

    setTabOrder(view, okButton);
    view->setFocus();
    view->setParagraphs(viewLines_);

    application().guard([this] { readReadme(); });
}

void ReadmeDialog::readReadme()
{
    if (text_ == Text::ReadThrough) {
        readTextFileLines(readmeFileName(), [](std::string_view) {});
        return;
    }
    try {
        appendTextFileLines(readmeFileName(), viewLines_);
    } catch (...) {
        view->setParagraphs(viewLines_);
        throw;
    }
    view->setParagraphs(viewLines_);
}

}  // namespace vantorel
