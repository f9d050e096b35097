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
