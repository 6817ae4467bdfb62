// SPDX-License-Identifier: GPL-3.0-or-later
// The read-only text view: row wrapping, painting and scrolling.
#include "ui/ReadmeView.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <limits>

namespace vantorel {

namespace {

// Line-breaking classes of the UTF-16 units, a small subset of the Unicode rules that suits
// Japanese text with some Latin words in it.
enum : unsigned char { wide = 1, noBreakBefore = 2, noBreakAfter = 4 };

// Gives one class byte for each of the 65,536 UTF-16 units, so wrapping looks a unit up by its
// value with no range check. The table is built at the first call and shared by all views.
const std::vector<unsigned char>& breakClasses()
{
    static const std::vector<unsigned char> classes = [] {
        std::vector<unsigned char> c(0x10000, 0);
        // Surrogates stay out of the wide range; otherwise a break could be offered between the
        // two halves of one character.
        for (char32_t u = 0x2E80; u < 0x10000; ++u)
            if (u < 0xD800 || u > 0xDFFF) c[u] = wide;
        const std::u16string_view closing =
            u"、。，．・：；？！゛゜ヽヾゝゞ々ーぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ）］｝」』】〉》〕’”"
            u"｡｣､･ｰﾞﾟｧｨｩｪｫｬｭｮｯ)]},.!?:;%";
        const std::u16string_view opening = u"（［｛「『【〈《〔‘“｢([{";
        // The flags are added to what is there: "、" ends up wide and noBreakBefore (3), while ")"
        // has only noBreakBefore (2).
        for (char16_t u : closing) c[u] |= noBreakBefore;
        for (char16_t u : opening) c[u] |= noBreakAfter;
        return c;
    }();
    return classes;
}

// The most units a row takes before wrapParagraph ends it whatever its width; without it, text of
// zero width would make one endless row.
constexpr qsizetype maxRowUnits = 1024;

bool isSpace(char16_t c) { return c == u' ' || c == u'\t'; }

// A row may end between `a` and `b`: after spaces (spaces at a row's end hang past the edge),
// and around Japanese characters except before closing and after opening punctuation.
bool canBreakBetween(const std::vector<unsigned char>& classes, char16_t a, char16_t b)
{
    // Tested before isSpace(a), so a run of spaces stays whole and the only break is after its
    // last one.
    if (isSpace(b)) return false;
    if (isSpace(a)) return true;
    const unsigned char ca = classes[a], cb = classes[b];
    if ((cb & noBreakBefore) || (ca & noBreakAfter)) return false;
    // Two units that are both not wide, such as "ab", give no break, which keeps Latin words
    // together; "かa" and "aか" may be split.
    return ((ca | cb) & wide) != 0;
}

}  // namespace

ReadmeView::ReadmeView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // layoutRows() foresees the bar's appearance only under this as-needed policy.
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
}

ReadmeView::~ReadmeView() = default;

// Replaces the text and drops the selection and the rows, since both hold indexes into the old
// paragraphs. The next ensureRows() lays the new text out.
void ReadmeView::setParagraphs(const QStringList& paragraphs)
{
    paragraphs_ = paragraphs;
    anchor_ = cursor_ = {};
    textUnits_ = 0;
    for (const QString& paragraph : paragraphs_) textUnits_ += paragraph.size();
    laidOutWidth_ = -1;
    rows_.clear();
    verticalScrollBar()->setValue(0);
    // A view that is not on screen is laid out when it is shown.
    if (isVisible()) ensureRows();
    viewport()->update();
}

qsizetype ReadmeView::rowCount()
{
    ensureRows();
    return qsizetype(rows_.size());
}

// `row` must be below rowCount(); at() throws std::out_of_range otherwise. The last row gives
// paragraphs().size(), which is no valid index into the list.
qsizetype ReadmeView::rowParagraph(qsizetype row)
{
    ensureRows();
    return rows_.at(size_t(row)).paragraph;
}

QString ReadmeView::rowText(qsizetype row)
{
    ensureRows();
    const Row& r = rows_.at(size_t(row));
    return r.paragraph < paragraphs_.size() ? paragraphs_[r.paragraph].mid(r.start, r.length) : QString();
}

// At least 1, so a real width never equals the -1 that marks the rows as out of date.
qreal ReadmeView::wrapWidth() const { return std::max(1, viewport()->width() - 2 * margin); }

// At least 1 because visibleRows(), paintEvent() and placeAt() divide by it.
int ReadmeView::rowHeight() const { return std::max(1, fontMetrics().lineSpacing()); }

// Counts whole rows only: a viewport 324 high with rows of 16 gives (324 - 3) / 16 = 20.
int ReadmeView::visibleRows() const { return std::max(1, (viewport()->height() - margin) / rowHeight()); }

// Must run before rows_ or advances_ is used. A finished layout has at least the closing empty
// row, so empty rows_ means that none was made. The widths compared are whole numbers held as
// reals, so the exact test is sound.
void ReadmeView::ensureRows()
{
    if (laidOutWidth_ != wrapWidth() || rows_.empty()) layoutRows();
}

bool ReadmeView::surelyTallerThanView() const
{
    // A row holds far fewer than 200 characters at this size; text with no width at all
    // (control characters) is rare enough to pay for a second layout.
    const qsizetype rows = visibleRows();
    // Each paragraph takes at least one row and the closing row adds one: with 20 visible rows, 20
    // paragraphs are already too many, and so are more than 4000 units in fewer paragraphs.
    return paragraphs_.size() + 1 > rows || textUnits_ > rows * 200;
}

void ReadmeView::layoutRows()
{
    // The width table is allocated at the first layout, not in the constructor, so a view that is
    // never laid out does not pay for it. A font change empties it, which brings it back here.
    if (advances_.empty()) advances_.assign(0x10000, -1.0f);
    // The lower limit of 1 keeps advance() from dividing by zero when it looks for the next tab
    // stop.
    tabStop_ = std::max<qreal>(1, 8 * QFontMetricsF(font()).averageCharWidth());
    laidOutWidth_ = wrapWidth();
    // When the scroll bar is about to appear, lay out once at the width that will be left.
    QScrollBar* bar = verticalScrollBar();
    if (verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && !bar->isVisibleTo(this) && surelyTallerThanView())
        laidOutWidth_ =
            std::max<qreal>(1, laidOutWidth_ - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar));
    rows_.clear();
    for (qsizetype p = 0; p < paragraphs_.size(); ++p) wrapParagraph(p);
    // Every paragraph is followed by a break: the row after the last one is empty.
    rows_.push_back({paragraphs_.size(), 0, 0});
    // Comes last: the new range can show or hide the bar, which resizes the viewport and enters
    // ensureRows() again through resizeEvent(). By then the rows and their width must agree; if
    // the forecast width was right, nothing is laid out twice.
    updateScrollBar();
}

// The width of unit `at` when it starts `x` from the row's left edge; only a tab depends on `x`.
// Wrapping, painting and mouse hits all add up these widths, so a change here moves all three
// together.
qreal ReadmeView::advance(const QString& text, qsizetype at, qreal x)
{
    const char16_t c = text[at].unicode();
    // With stops every 56, a tab at x = 70 is 56 - 14 = 42 wide and ends at 112; one exactly on a
    // stop takes a full 56.
    if (c == u'\t') return tabStop_ - std::fmod(x, tabStop_);
    if (QChar::isHighSurrogate(c) && at + 1 < text.size() && QChar::isLowSurrogate(text[at + 1].unicode()))
        return QFontMetricsF(font()).horizontalAdvance(text.mid(at, 2));
    // The high half has already been given the whole pair's width.
    if (QChar::isLowSurrogate(c) && at > 0 && QChar::isHighSurrogate(text[at - 1].unicode())) return 0;
    float& width = advances_[c];
    if (width < 0) width = float(QFontMetricsF(font()).horizontalAdvance(QChar(c)));
    return width;
}

// Fills rows greedily and, when a unit does not fit, goes back to the last allowed break. With
// units 10 wide and a width of 50, "abc def" overflows at "e"; breakAt is 4, so the row is "abc "
// and the next one starts with "d".
void ReadmeView::wrapParagraph(qsizetype paragraph)
{
    const auto& classes = breakClasses();
    const QString& text = paragraphs_[paragraph];
    const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype size = text.size();
    const qreal width = laidOutWidth_;
    qsizetype start = 0;     // first unit of the row being filled
    qsizetype breakAt = -1;  // the last place in it where the row may end
    qreal x = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = units[i];
        if (c == u'\n') {
            rows_.push_back({paragraph, start, i - start});
            start = i + 1;
            breakAt = -1;
            x = 0;
            continue;
        }
        qreal w = advance(text, i, x);
        // Characters without width (control characters) still end a row now and then.
        const bool full = (c != u' ' && x + w > width) || i - start >= maxRowUnits;
        // A row takes at least one unit even if that is wider than the view, so the loop always
        // advances. A low surrogate is let through to stay with its high half.
        if (full && i > start && !QChar::isLowSurrogate(c)) {
            const qsizetype end = breakAt > start ? breakAt : i;
            rows_.push_back({paragraph, start, end - start});
            start = end;
            breakAt = -1;
            x = 0;
            // The units carried over are measured again from the new row's start, because a tab
            // among them changes width with its position.
            for (qsizetype k = start; k < i; ++k) x += advance(text, k, x);
            w = advance(text, i, x);
        }
        x += w;
        if (i + 1 < size && canBreakBetween(classes, c, units[i + 1])) breakAt = i + 1;
    }
    // Also gives an empty paragraph its row, and a paragraph ending in LF an empty row after it.
    rows_.push_back({paragraph, start, size - start});
}

// The bar's value is the index of the top row. With 50 rows and 20 visible the range is 0 to 30,
// so the lowest position shows rows 30 to 49.
void ReadmeView::updateScrollBar()
{
    QScrollBar* bar = verticalScrollBar();
    const int visible = visibleRows();
    const qsizetype hidden = std::max<qsizetype>(0, qsizetype(rows_.size()) - visible);
    bar->setRange(0, int(std::min<qsizetype>(hidden, std::numeric_limits<int>::max())));
    bar->setPageStep(visible);
    bar->setSingleStep(1);
}

// Draws the row's units [from, to) at their places in the row; tabs are gaps up to the next stop.
void ReadmeView::paintRow(QPainter& painter, const Row& row, qreal baseline, qsizetype from, qsizetype to)
{
    const QString& text = paragraphs_[row.paragraph];
    qreal x = 0, segmentX = 0;
    qsizetype segment = -1;  // first unit of the run being collected
    const auto flush = [&](qsizetype end) {
        if (segment >= 0) painter.drawText(QPointF(margin + segmentX, baseline), text.mid(segment, end - segment));
        segment = -1;
    };
    // Walks the whole row even when only part is drawn, so that a selected part lands exactly over
    // the same text drawn before. A run ends at a tab or at the edge of [from, to).
    for (qsizetype k = row.start; k < row.start + row.length; ++k) {
        const bool drawn = k >= from && k < to && text[k] != QChar('\t');
        if (!drawn)
            flush(k);
        else if (segment < 0) {
            segment = k;
            segmentX = x;
        }
        x += advance(text, k, x);
    }
    flush(row.start + row.length);
}

void ReadmeView::paintEvent(QPaintEvent*)
{
    ensureRows();
    QPainter painter(viewport());
    painter.setFont(font());
    const QPalette& colours = palette();
    const int height = rowHeight();
    const int ascent = fontMetrics().ascent();
    // The mouse may have been dragged backwards, so the two ends are put in text order first.
    const Place selFrom = std::min(anchor_, cursor_), selTo = std::max(anchor_, cursor_);
    const qsizetype first = verticalScrollBar()->value();
    // Two extra rows cover the remainder lost in the division and a row cut off at the bottom
    // edge.
    const qsizetype last = std::min(qsizetype(rows_.size()), first + viewport()->height() / height + 2);
    for (qsizetype r = first; r < last; ++r) {
        const Row& row = rows_[size_t(r)];
        // This also skips the closing row, whose paragraph index is past the end of paragraphs_
        // and must not be looked up.
        if (row.length == 0) continue;
        const qreal top = margin + qreal(r - first) * height;
        painter.setPen(colours.color(QPalette::Text));
        paintRow(painter, row, top + ascent, row.start, row.start + row.length);
        // The selected part of the row: drawn again, highlighted.
        const qsizetype rowEnd = row.start + row.length;
        // Cuts the selection down to this row. For units 10 to 30 of paragraph 2 and a selection
        // from (2, 15) to (3, 4), `from` is 15 and `to` is 30. A row outside the selection gets
        // from >= to.
        const qsizetype from = Place{row.paragraph, row.start} < selFrom
                                   ? (selFrom.paragraph == row.paragraph ? std::min(selFrom.offset, rowEnd) : rowEnd)
                                   : row.start;
        const qsizetype to = Place{row.paragraph, rowEnd} > selTo
                                 ? (selTo.paragraph == row.paragraph ? std::max(selTo.offset, row.start) : row.start)
                                 : rowEnd;
        if (from >= to) continue;
        const QString& text = paragraphs_[row.paragraph];
        qreal x = 0, left = 0;
        for (qsizetype k = row.start; k < to; ++k) {
            if (k == from) left = x;
            x += advance(text, k, x);
        }
        const QRectF band(margin + left, top, x - left, height);
        painter.save();
        // Keeps the highlighted glyphs from spilling over the band onto unselected neighbours;
        // restore() lifts the clip before the next row.
        painter.setClipRect(band);
        painter.fillRect(band, colours.color(QPalette::Highlight));
        painter.setPen(colours.color(QPalette::HighlightedText));
        paintRow(painter, row, top + ascent, from, to);
        painter.restore();
    }
}

void ReadmeView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    ensureRows();
    // A change of height alone leaves the rows as they are but alters how many fit, so the range
    // is set here too.
    updateScrollBar();
}

void ReadmeView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        // With nothing selected the clipboard keeps what it had.
        if (anchor_ != cursor_) QGuiApplication::clipboard()->setText(selectedText());
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();  // the view keeps Enter
        return;
    case Qt::Key_Home: bar->triggerAction(QAbstractSlider::SliderToMinimum); return;
    case Qt::Key_End: bar->triggerAction(QAbstractSlider::SliderToMaximum); return;
    default: QAbstractScrollArea::keyPressEvent(event);  // arrows and pages; anything else goes on up
    }
}

void ReadmeView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        // The stored widths belong to the old font. A hidden view only drops them and is laid out
        // again when its rows are next needed.
        advances_.clear();
        laidOutWidth_ = -1;
        if (isVisible()) ensureRows();
        viewport()->update();
    }
    QAbstractScrollArea::changeEvent(event);
}

// Painting starts from the bar's value, so a scroll needs only a repaint.
void ReadmeView::scrollContentsBy(int, int) { viewport()->update(); }

ReadmeView::Place ReadmeView::placeAt(const QPoint& point)
{
    ensureRows();
    // The clamp sends points above or below the text to the nearest row, as happens while dragging
    // outside the view.
    const qsizetype row = std::clamp<qsizetype>(verticalScrollBar()->value() + (point.y() - margin) / rowHeight(), 0,
                                                qsizetype(rows_.size()) - 1);
    const Row& r = rows_[size_t(row)];
    if (r.paragraph >= paragraphs_.size()) return {r.paragraph, 0};
    const QString& text = paragraphs_[r.paragraph];
    qreal x = 0;
    for (qsizetype k = r.start; k < r.start + r.length; ++k) {
        const qreal w = advance(text, k, x);
        // Picks the nearer gap: for a unit 10 wide starting at 20, a point at 24 falls before it
        // and one at 26 after it.
        if (point.x() - margin < x + w / 2) return {r.paragraph, k};
        x += w;
    }
    return {r.paragraph, r.start + r.length};
}

void ReadmeView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
    cursor_ = placeAt(event->position().toPoint());
    // With Shift held the anchor stays, so the click extends the selection.
    if (!(event->modifiers() & Qt::ShiftModifier)) anchor_ = cursor_;
    viewport()->update();
}

void ReadmeView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) return QAbstractScrollArea::mouseMoveEvent(event);
    const QPoint at = event->position().toPoint();
    // Dragging past the top or bottom edge scrolls the text along.
    if (at.y() < 0) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    if (at.y() >= viewport()->height()) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // Taken after the scrolling, so the selection reaches the row just brought into view.
    cursor_ = placeAt(at);
    viewport()->update();
}

QString ReadmeView::selectedText() const
{
    const Place from = std::min(anchor_, cursor_), to = std::max(anchor_, cursor_);
    QString text;
    // The second test stops at the end place, which has no paragraph: selecting all of "a" and "b"
    // gives "a\nb\n".
    for (qsizetype p = from.paragraph; p <= to.paragraph && p < paragraphs_.size(); ++p) {
        const qsizetype start = p == from.paragraph ? from.offset : 0;
        if (p == to.paragraph) {
            text += paragraphs_[p].mid(start, to.offset - start);
        } else {
            text += paragraphs_[p].mid(start);
            text += QChar('\n');
        }
    }
    return text;
}

void ReadmeView::selectAll()
{
    anchor_ = {};
    cursor_ = {paragraphs_.size(), 0};
    viewport()->update();
}

}  // namespace vantorel
