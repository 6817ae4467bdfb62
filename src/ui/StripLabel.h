// SPDX-License-Identifier: GPL-3.0-or-later
// A label of the main window's strip.
#pragma once

#include <QLabel>

namespace vantorel {

// At a zoom factor it shows its text as at factor 1, enlarged.
class StripLabel final : public QLabel {
public:
    StripLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}
    void setZoom(int zoom);
    QSize sizeHint() const override { return QLabel::sizeHint() * zoom_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int zoom_ = 1;
};

}  // namespace vantorel
