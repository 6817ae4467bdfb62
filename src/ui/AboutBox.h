// SPDX-License-Identifier: GPL-3.0-or-later
// The About box: the program icon, the product name with its version, one line of ours.
#pragma once

#include "ui/FixedDialog.h"

class QLabel;
class QPushButton;

namespace vantorel {

class AboutBox final : public FixedDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* owner);

    QLabel* iconLabel;
    QLabel* productName;
    QLabel* comment;
    QPushButton* okButton;
};

}  // namespace vantorel
