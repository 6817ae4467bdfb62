// SPDX-License-Identifier: GPL-3.0-or-later
// The About box: its layout; it does nothing but close.
#include "ui/AboutBox.h"

#include "Version.h"
#include "pictures/ProgramIcon.h"

#include <QLabel>
#include <QPushButton>

namespace vantorel {

// Lays out the whole dialog in its constructor: four child widgets, owned by the dialog and put at
// fixed client coordinates, over the window that FixedDialog sizes and centres. The OK button ends
// it through accept().
AboutBox::AboutBox(QWidget* owner) : FixedDialog(owner, QStringLiteral("Vantorelのﾊﾞｰｼﾞｮﾝ情報"), QSize(188, 67))
{
    setObjectName(QStringLiteral("aboutBox"));

    iconLabel = new QLabel(this);
    iconLabel->setObjectName(QStringLiteral("iconLabel"));
    iconLabel->setGeometry(8, 5, 33, 33);
    iconLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);  // natural size, from the top-left corner
    iconLabel->setPixmap(programIconPixmap());

    productName = new QLabel(QStringLiteral("Vantorel var") + QString::fromLatin1(kVersion), this);
    productName->setObjectName(QStringLiteral("productName"));
    productName->move(48, 8);
    // move() sets only the position; without this the label would keep a new child's default size
    // and could cut its text off.
    productName->adjustSize();

    comment = new QLabel(QStringLiteral("タイピング練習ゲーム"), this);
    comment->setObjectName(QStringLiteral("comment"));
    comment->move(48, 24);
    comment->adjustSize();

    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setGeometry(56, 44, 82, 21);
    // Enter reaches this button through QDialog's key handling, which FixedDialog leaves in place
    // for keys other than Esc.
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    okButton->setFocus();
}

}  // namespace vantorel
