// SPDX-License-Identifier: GPL-3.0-or-later
// The help dialogs' window: fixed size, dialog border with a close box only, centred, the dialog font.
#pragma once

#include <QDialog>

class QFont;
class QSize;

namespace vantorel {

// "ＭＳ Ｐゴシック" at the given character height; IPA P Gothic stands in where that face is
// missing, so Japanese text always has a face that shows it.
QFont msPGothicFont(int pixelHeight);

class FixedDialog : public QDialog {
    Q_OBJECT
public:
    // A dialog owned by `owner` with the given caption and client area, centred by its frame on
    // the owner's screen (the primary screen without an owner) whenever it is shown. On a screen
    // whose available area cannot hold that client area with a frame around it, the client area
    // is shrunk to what it can hold: the dialog lays its parts out by its size().
    FixedDialog(QWidget* owner, const QString& caption, const QSize& clientSize);

    // The client size a dialog of `design` size gets on the owner's screen.
    static QSize fittedClientSize(const QWidget* owner, const QSize& design);
};

}  // namespace vantorel
