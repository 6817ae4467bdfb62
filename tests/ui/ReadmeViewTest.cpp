// SPDX-License-Identifier: GPL-3.0-or-later
// The Readme text view: paragraphs become rows that fit the width, kept LFs break rows, scrolling.
#include "ui/ReadmeView.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace vantorel;

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

class ViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        view_.resize(531, 324);
        view_.show();
        QApplication::processEvents();
    }
    QStringList rowsOf(qsizetype paragraph)
    {
        QStringList rows;
        for (qsizetype r = 0; r < view_.rowCount(); ++r)
            if (view_.rowParagraph(r) == paragraph) rows << view_.rowText(r);
        return rows;
    }
    // Every row of the paragraph fits the width (spaces at its end may hang over), and the rows
    // put together give the paragraph back.
    void expectWrapped(const QString& paragraph, qsizetype index)
    {
        const QStringList rows = rowsOf(index);
        EXPECT_EQ(rows.join(QString()), paragraph);
        const QFontMetricsF metrics(view_.font());
        for (const QString& row : rows) {
            QString shown = row;
            while (shown.endsWith(' ')) shown.chop(1);
            EXPECT_LE(metrics.horizontalAdvance(shown), view_.wrapWidth() + 1) << row.toStdString();
        }
    }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(&view_, &event);
    }
    // The middle of row `row` at x (from the text's left edge), in viewport coordinates.
    QPointF at(qreal x, int row) const
    {
        return {ReadmeView::margin + x, ReadmeView::margin + (row + 0.5) * view_.rowHeight()};
    }
    void drag(QPointF from, QPointF to)
    {
        QWidget* target = view_.viewport();
        const QPointF global = target->mapToGlobal(QPointF());
        QMouseEvent down(QEvent::MouseButtonPress, from, global + from, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &down);
        QMouseEvent move(QEvent::MouseMove, to, global + to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
        QMouseEvent up(QEvent::MouseButtonRelease, to, global + to, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &up);
    }

    ReadmeView view_;
};

// Each paragraph starts a row; a kept LF ends a row inside its paragraph; after the last
// paragraph's break comes one empty row.
TEST_F(ViewTest, ParagraphsAndKeptLineFeeds)
{
    view_.setParagraphs({"", u("一行目"), "second\nhalf", "\n"});
    QStringList texts;
    QList<qsizetype> paragraphs;
    for (qsizetype r = 0; r < view_.rowCount(); ++r) {
        texts << view_.rowText(r);
        paragraphs << view_.rowParagraph(r);
    }
    EXPECT_EQ(texts, QStringList({"", u("一行目"), "second", "half", "", "", ""}));
    EXPECT_EQ(paragraphs, QList<qsizetype>({0, 1, 2, 2, 3, 3, 4}));
}

// Latin text wraps after spaces and never inside a word that fits a row.
TEST_F(ViewTest, LatinWrapsBetweenWords)
{
    QString paragraph;
    for (int i = 0; i < 60; ++i) paragraph += QStringLiteral("word%1 ").arg(i);
    view_.setParagraphs({paragraph});
    expectWrapped(paragraph, 0);
    const QStringList rows = rowsOf(0);
    ASSERT_GT(rows.size(), 2);
    for (qsizetype r = 0; r + 1 < rows.size(); ++r) {
        EXPECT_TRUE(rows[r].endsWith(' ')) << rows[r].toStdString();
        EXPECT_FALSE(rows[r + 1].startsWith(' '));
    }
}

// Japanese text wraps between any two characters, but a row never starts with "。" or "」";
// a word wider than the row is cut where the row is full.
TEST_F(ViewTest, JapaneseAndOverlongWords)
{
    QString japanese;
    for (int i = 0; i < 30; ++i) japanese += u("「タイピング」の練習です。");
    const QString overlong(3000, 'x');
    view_.setParagraphs({japanese, overlong});
    expectWrapped(japanese, 0);
    expectWrapped(overlong, 1);
    const QStringList rows = rowsOf(0);
    ASSERT_GT(rows.size(), 2);
    for (const QString& row : rows.mid(1)) {
        EXPECT_FALSE(row.startsWith(u("。"))) << row.toStdString();
        EXPECT_FALSE(row.startsWith(u("」"))) << row.toStdString();
    }
    // Rows are filled: each but the last would overflow with the next character added.
    const QStringList cut = rowsOf(1);
    ASSERT_GT(cut.size(), 5);
    const QFontMetricsF metrics(view_.font());
    EXPECT_GT(metrics.horizontalAdvance(cut[0] + "x"), view_.wrapWidth() - 1);
}

// The vertical scroll bar is there only for text taller than the view; keys scroll it.
TEST_F(ViewTest, ScrollsOnlyWhenNeeded)
{
    EXPECT_EQ(view_.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    view_.setParagraphs({"", "short"});
    QApplication::processEvents();
    EXPECT_EQ(view_.verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(view_.verticalScrollBar()->isVisible());

    QStringList many;
    for (int i = 0; i < 500; ++i) many << QString::number(i);
    view_.setParagraphs(many);
    QApplication::processEvents();
    QScrollBar* bar = view_.verticalScrollBar();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->maximum(), view_.rowCount() - bar->pageStep());
    EXPECT_GT(bar->pageStep(), 5);
    // Rows are laid out at the width that is left beside the scroll bar.
    EXPECT_EQ(view_.wrapWidth(), view_.viewport()->width() - 2 * ReadmeView::margin);
    press(Qt::Key_PageDown);
    EXPECT_EQ(bar->value(), bar->pageStep());
    press(Qt::Key_Down);
    EXPECT_EQ(bar->value(), bar->pageStep() + 1);
    press(Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum());
    press(Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0);
}

// Text can be selected with the mouse in either direction, or all at once, and copied;
// paragraphs come out separated by their breaks, a kept LF as it is.
TEST_F(ViewTest, SelectAndCopy)
{
    view_.setParagraphs({"", "abc", "de\nfg"});
    drag(at(0, 1), at(400, 3));
    EXPECT_EQ(view_.selectedText(), "abc\nde\nfg");
    drag(at(400, 2), at(0, 1));
    EXPECT_EQ(view_.selectedText(), "abc\nde");
    drag(at(0, 0), at(0, 0));
    EXPECT_EQ(view_.selectedText(), "");

    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view_.selectedText(), "\nabc\nde\nfg\n");
    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "\nabc\nde\nfg\n");
}

}  // namespace
