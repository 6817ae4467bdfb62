// The Readme viewer: layout, and reading "Readme.txt" into its text view.
#include "ui/ReadmeDialog.h"

#include "ui/ReadmeText.h"
#include "ui/ReadmeView.h"
#include "platform/Application.h"

#include <QFrame>
#include <QPushButton>

namespace vantorel {

TOKBottomDlg1::TOKBottomDlg1(QWidget* owner, Text text)
    : FixedDialog(owner, QStringLiteral("VantorelのReadme"), QSize(531, 365)), text_(text)
{
    setObjectName(QStringLiteral("OKBottomDlg1"));

    RichEdit1 = new ReadmeView(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setGeometry(0, 0, 531, 324);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 324, 531, 41);
    Panel1->setFrameShape(QFrame::NoFrame);

    OKBtn = new QPushButton(QStringLiteral("OK"), Panel1);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(231, 8, 75, 25);
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

    setTabOrder(RichEdit1, OKBtn);
    RichEdit1->setFocus();
    RichEdit1->setParagraphs(viewLines_);

    Application.guard([this] { FormCreate(this); });
}

void TOKBottomDlg1::FormCreate(QObject*)
{
    if (text_ == Text::ReadThrough) {
        readTextFileLines("Readme.txt", [](std::string_view) {});
        return;
    }
    try {
        appendTextFileLines("Readme.txt", viewLines_);
    } catch (...) {
        RichEdit1->setParagraphs(viewLines_);
        throw;
    }
    RichEdit1->setParagraphs(viewLines_);
}

} // namespace vantorel
