// The About box `TAboutBox`: the program icon, the product name with its version, one line of ours.
#pragma once

#include "ui/FixedDialog.h"

class QLabel;
class QPushButton;

namespace vantorel {

class TAboutBox final : public FixedDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* owner);

    QLabel* ProgramIcon;
    QLabel* ProductName;
    QLabel* Comments;
    QPushButton* OKButton;
};

} // namespace vantorel
