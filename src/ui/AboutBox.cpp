// The About box: its layout; it does nothing but close.
#include "ui/AboutBox.h"

#include "pictures/ProgramIcon.h"

#include <QLabel>
#include <QPushButton>

namespace vantorel {

TAboutBox::TAboutBox(QWidget* owner)
    : FixedDialog(owner, QStringLiteral("Vantorelのﾊﾞｰｼﾞｮﾝ情報"), QSize(188, 67))
{
    setObjectName(QStringLiteral("AboutBox"));

    ProgramIcon = new QLabel(this);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(8, 5, 33, 33);
    ProgramIcon->setAlignment(Qt::AlignLeft | Qt::AlignTop);  // natural size, from the top-left corner
    ProgramIcon->setPixmap(programIconPixmap());

    ProductName = new QLabel(QStringLiteral("Vantorel var0.3"), this);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    ProductName->move(48, 8);
    ProductName->adjustSize();

    Comments = new QLabel(QStringLiteral("タイピング練習ゲーム"), this);
    Comments->setObjectName(QStringLiteral("Comments"));
    Comments->move(48, 24);
    Comments->adjustSize();

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(56, 44, 82, 21);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    OKButton->setFocus();
}

} // namespace vantorel
