// SPDX-License-Identifier: GPL-3.0-or-later
// A read-only text view for big plain texts: paragraphs wrapped at the view's width, a vertical scroll bar.
#pragma once

#include <QAbstractScrollArea>
#include <QStringList>
#include <compare>
#include <vector>

namespace vantorel {

// Shows a list of paragraphs, each followed by a line break (so the last row is empty). Long
// paragraphs wrap at the right edge: after spaces, and anywhere between Japanese characters
// (not before closing punctuation such as "、" or "」"), else anywhere when a word is too long.
// An LF inside a paragraph breaks the row there without ending the paragraph.
// Rows are worked out only when the view is shown at a width, and then in one pass over the
// text, so tens of megabytes open quickly and a view that is never shown costs nothing.
// Keys: arrows, Page Up/Down, Home/End scroll; Ctrl+A selects all, Ctrl+C copies the selection
// (also made with the mouse); Enter is kept by the view (it does not close a dialog).
class ReadmeView final : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ReadmeView(QWidget* parent = nullptr);
    ~ReadmeView() override;

    void setParagraphs(const QStringList& paragraphs);
    const QStringList& paragraphs() const { return paragraphs_; }

    // The rows at the current width (laid out on demand): which paragraph each belongs to and
    // the text it shows. For tests and the scripted driver.
    qsizetype rowCount();
    qsizetype rowParagraph(qsizetype row);
    QString rowText(qsizetype row);
    qreal wrapWidth() const;  // the room a row's text has
    int rowHeight() const;

    // The selected text, paragraphs separated by "\n" (a paragraph's own break included).
    QString selectedText() const;
    void selectAll();

    // Margin between the frame and the text.
    static constexpr int margin = 3;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    struct Row {
        qsizetype paragraph;
        qsizetype start;
        qsizetype length;
    };

    // A place in the text: before unit `offset` of `paragraph`; paragraph == count: the end.
    struct Place {
        qsizetype paragraph = 0;
        qsizetype offset = 0;
        auto operator<=>(const Place&) const = default;
    };

    Place placeAt(const QPoint& point);
    void paintRow(QPainter& painter, const Row& row, qreal baseline, qsizetype from, qsizetype to);
    void layoutRows();
    void ensureRows();
    void updateScrollBar();
    void wrapParagraph(qsizetype paragraph);
    qreal advance(const QString& text, qsizetype at, qreal x);
    int visibleRows() const;
    bool surelyTallerThanView() const;

    QStringList paragraphs_;
    std::vector<Row> rows_;
    std::vector<float> advances_;  // per UTF-16 unit, filled as characters are met; < 0: not yet
    qsizetype textUnits_ = 0;
    qreal laidOutWidth_ = -1;  // the width the rows were made for; < 0: make them again
    qreal tabStop_ = 0;
    Place anchor_, cursor_;  // the selection runs between them
};

}  // namespace vantorel
