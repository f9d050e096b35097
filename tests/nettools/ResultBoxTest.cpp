#include "nettools/ResultBox.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

// After each written line the caret stands one character before the end and the end shows,
// across and down, in a box that is on screen.
TEST(ResultBox, EachLineLeavesTheCaretBeforeTheEndInView)
{
    const QString wide = QString(300, u'W');
    const struct {
        const char *name;
        QStringList lines;
    } cases[] = {
        {"short lines", {"one\r\n", "two\r\n", "three\r\n"}},
        {"wide then short", {wide + "\r\n", wide + "\r\n", "x\r\n"}},
        {"short then wide", {"x\r\n", "y\r\n", wide + "\r\n"}},
        {"no line end at last", {"a\r\n", "b\r\n", "\r\nMinimum = 0ms, Maximum = 1ms"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ResultBox box;
        box.resize(220, 120);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        box.setText("Header\r\n\r\n");
        QString expected = "Header\r\n\r\n";
        for (int round = 0; round < 12; ++round) {
            for (const QString &line : c.lines) {
                box.appendText(line);
                expected += line;
                box.scrollToEnd();
                QCoreApplication::processEvents();
                const int end = box.document()->characterCount() - 1;
                ASSERT_EQ(box.textCursor().position(), end - 1);
                EXPECT_TRUE(box.viewport()->rect().contains(box.cursorRect()))
                    << "caret " << box.cursorRect().x() << "," << box.cursorRect().y();
            }
        }
        EXPECT_EQ(box.text(), expected);
        EXPECT_EQ(box.document()->toPlainText(), QString(expected).remove(u'\r'));
    }
}

// A box refilled after a run shows the new text alone, its lines as wide as they are.
TEST(ResultBox, NewTextReplacesTheOld)
{
    ResultBox box;
    box.resize(220, 120);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    for (int i = 0; i < 40; ++i)
        box.appendText(QString(80, u'A') + "\r\n");
    box.scrollToEnd();
    box.setText("new\r\nlines");
    box.appendText("\r\nmore");
    box.scrollToEnd();
    QCoreApplication::processEvents();
    EXPECT_EQ(box.text(), "new\r\nlines\r\nmore");
    EXPECT_EQ(box.document()->blockCount(), 3);
    EXPECT_EQ(box.document()->lastBlock().text(), "more");
    EXPECT_EQ(box.textCursor().position(), box.document()->characterCount() - 2);
    EXPECT_EQ(box.horizontalScrollBar()->value(), 0);
}

} // namespace

namespace {

// A run writes the same way whether its box is on screen or not (its page behind another):
// once on screen, a box written while hidden shows the same text and caret as one written on
// screen, and its end in view.
TEST(ResultBox, WrittenWhileHiddenShowsAsWrittenOnScreen)
{
    const auto run = [](ResultBox &box) {
        box.setText(QString());
        box.setText("Pinging 127.0.0.1 with 32 bytes of data:\r\n\r\n");
        for (int i = 1; i <= 60; ++i) {
            box.appendText(
                QStringLiteral("Reply %1 from 127.0.0.1: bytes=32 time<1ms TTL=64\r\n").arg(i));
            box.scrollToEnd();
        }
        box.appendText("\r\nPing statistics for 127.0.0.1:\r\n");
        box.appendText("    Packets: sent = 60, received = 60, lost = 0 (0% lost)\r\n");
        box.appendText("Minimum = 0 ms, Maximum = 0 ms, Average = 0 ms");
        box.scrollToEnd();
    };
    QWidget onScreen, later;
    for (QWidget *w : {&onScreen, &later})
        w->resize(240, 140);
    ResultBox shown(&onScreen), hidden(&later);
    for (ResultBox *b : {&shown, &hidden})
        b->setGeometry(0, 0, 240, 140);
    onScreen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&onScreen));
    run(shown);
    QCoreApplication::processEvents();
    run(hidden);
    later.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&later));
    QCoreApplication::processEvents();
    EXPECT_EQ(hidden.text(), shown.text());
    EXPECT_EQ(hidden.document()->toPlainText(), shown.document()->toPlainText());
    EXPECT_EQ(hidden.textCursor().position(), shown.textCursor().position());
    EXPECT_EQ(hidden.verticalScrollBar()->value(), shown.verticalScrollBar()->value());
    EXPECT_TRUE(hidden.viewport()->rect().contains(hidden.cursorRect()));
}

} // namespace
