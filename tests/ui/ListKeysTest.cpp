// A list the keyboard selects in: every arrow key leaves a line selected, and the keys go on
// as they came, once to each filter of the list and to the window where the list leaves them.
#include "ui/ListKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The window of the list: notes the keys that reach it.
class NotingParent : public QWidget {
public:
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        keys << event->key();
        QWidget::keyPressEvent(event);
    }
};

// A filter of the list's own, installed after the arrow keys' one: counts the presses it sees.
class PressCount : public QObject {
public:
    int presses = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++presses;
        return false;
    }
};

class ListKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list = new QListWidget(&window);
        list->addItems({"one", "two", "three"});
        ListKeys::selectWithArrows(list);
        list->installEventFilter(&count);
        window.resize(200, 200);
        window.show();
        list->setFocus();
    }

    NotingParent window;
    QListWidget *list = nullptr;
    PressCount count;
};

TEST_F(ListKeysTest, AnArrowOnTheMarkedLineThatDoesNotMoveSelectsIt)
{
    list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    ASSERT_TRUE(list->selectedItems().isEmpty());
    QTest::keyClick(list, Qt::Key_Up);
    ASSERT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->selectedItems().first()->text(), "one");
    EXPECT_EQ(list->currentRow(), 0);
}

TEST_F(ListKeysTest, AnArrowThatMovesSelectsTheLineItGoesTo)
{
    list->setCurrentRow(1, QItemSelectionModel::NoUpdate);
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->selectedItems().first()->text(), "three");
    QTest::keyClick(list, Qt::Key_Up);
    ASSERT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->selectedItems().first()->text(), "two");
}

TEST_F(ListKeysTest, EachArrowReachesTheListsOtherFiltersOnce)
{
    list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    for (Qt::Key k : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Right})
        QTest::keyClick(list, k);
    EXPECT_EQ(count.presses, 4);
}

TEST_F(ListKeysTest, AnArrowTheListLeavesGoesOnToItsWindow)
{
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Up); // on the first line: the list does not move
    EXPECT_EQ(window.keys, QList<int>{Qt::Key_Up});
    QTest::keyClick(list, Qt::Key_Down); // the list takes it
    EXPECT_EQ(window.keys, QList<int>{Qt::Key_Up});
}

} // namespace
