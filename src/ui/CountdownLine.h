// SPDX-License-Identifier: GPL-3.0-or-later
// The countdown line of the main window's strip.
#pragma once

#include <QString>
#include <QWidget>

namespace vantorel {

// The countdown line, written straight onto the strip above the labels. It stays until the
// game repaints the window; an ordinary expose paints it again.
class CountdownLine final : public QWidget {
public:
    explicit CountdownLine(QWidget* parent);
    void setZoom(int zoom);
    const QString& text() const { return text_; }
    void write(const QString& text);
    void erase() { text_.clear(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    int zoom_ = 1;
};

}  // namespace vantorel
