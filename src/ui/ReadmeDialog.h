// SPDX-License-Identifier: GPL-3.0-or-later
// The Readme viewer: shows "Readme.txt" of the current directory for reading.
#pragma once

#include "ui/FixedDialog.h"

#include <QStringList>

class QFrame;
class QPushButton;

namespace vantorel {

class ReadmeView;

class ReadmeDialog final : public FixedDialog {
    Q_OBJECT
public:
    // What the dialog does with the text it reads: keeps it to show, or only reads it through
    // (the hidden viewer made at start-up, which is never shown: its read reports what is wrong
    // with the file, and a big text takes no memory for the whole run).
    enum class Text { Kept, ReadThrough };

    // Builds the dialog and reads "Readme.txt"; an error from it goes to
    // the default error report and the dialog is created all the same.
    explicit ReadmeDialog(QWidget* owner, Text text = Text::Kept);

    // The view's lines as they were appended: the initial empty line, then one per file line.
    const QStringList& viewLines() const { return viewLines_; }

    ReadmeView* view;
    QFrame* buttonPanel;
    QPushButton* okButton;

private:
    // Loads "Readme.txt" into the view; a file error leaves it, after the lines read so far are shown.
    void readReadme();

    const Text text_;
    QStringList viewLines_{QString()};
};

}  // namespace vantorel
