#include "platform/tray/PopupMenu.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace {

class PopupMenuTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        PopupMenu::setPresenter(nullptr);
        PopupMenu::clearStore();
    }
};

// A small menu: heading, two items, a submenu with a heading and two items, a disabled
// submenu with one item.
std::shared_ptr<PopupMenu> sampleMenu()
{
    auto m = PopupMenu::create();
    m->addItem("-Title", "", 0, 0, -1, false, true, "");         // 1
    m->addItem("&Status", "", 0, 0, 0, false, true, "Status");   // 2
    m->addItem("Info", "", 0, 0, 1, false, false, "Info");       // 3 disabled
    m->addItem("Tools", "", 0, 0, 2, false, true, "");           // 4 submenu
    m->addItem("-Tools", "", 0, 4, -1, false, true, "");         // 5
    m->addItem("Ping", "", 7, 4, 2, false, true, "IT0");         // 6
    m->addItem("Whois", "", 0, 4, 2, false, true, "IT2");        // 7
    m->addItem("Hang up", "", 0, 0, 3, false, true, "");         // 8 submenu, disabled below
    m->addItem("Line 1", "", 1002, 8, 3, false, true, "Line 1"); // 9
    m->setEnabled(8, false);
    return m;
}

// Runs fn on the open popup (other than `besides`) as soon as the event loop shows it. A
// menu left open by a failing check is closed after a while, so no test hangs.
void whenPopupOpen(std::function<void(QMenu *)> fn, QMenu *besides = nullptr)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(timer, &QTimer::timeout, [timer, fn, besides, started] {
        auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (started->elapsed() > 5000) {
            timer->stop();
            timer->deleteLater();
            while (QWidget *w = QApplication::activePopupWidget())
                w->close();
            ADD_FAILURE() << "the popup did not do what the test expected";
            return;
        }
        if (!popup || !popup->isVisible() || popup == besides)
            return;
        timer->stop();
        timer->deleteLater();
        fn(popup);
    });
    timer->start();
}

QAction *actionWithData(QMenu *menu, int index)
{
    for (QAction *a : menu->actions())
        if (a->data().toInt() == index)
            return a;
    return nullptr;
}

} // namespace

TEST_F(PopupMenuTest, ItemsCountFromOneAndKeepWhatWasGiven)
{
    auto m = sampleMenu();
    ASSERT_EQ(m->count(), 9);
    EXPECT_EQ(m->parentOf(1), 0);
    EXPECT_EQ(m->parentOf(6), 4);
    EXPECT_EQ(m->itemData(6), 7);
    EXPECT_EQ(m->key(6), "IT0");
    EXPECT_EQ(m->key(4), "");
    EXPECT_TRUE(m->isHeading(1));
    EXPECT_TRUE(m->hasSubmenu(4));
    EXPECT_FALSE(m->hasSubmenu(6));
    EXPECT_FALSE(m->item(3)->enabled);
    // Outside the items: neutral answers, no change.
    EXPECT_EQ(m->parentOf(0), 0);
    EXPECT_EQ(m->key(10), "");
    EXPECT_EQ(m->itemData(-1), 0);
    m->setEnabled(10, false);
    m->setOwnerDraw(0, true);
    // A parent that is not an earlier item is the top level.
    EXPECT_EQ(m->addItem("x", "", 0, 42, -1, false, true, "x"), 10);
    EXPECT_EQ(m->parentOf(10), 0);
}

TEST_F(PopupMenuTest, StoreKeepsACopyThatAnyObjectRestores)
{
    auto m = sampleMenu();
    m->store("MainMenu");
    m->setEnabled(2, false);
    m->addItem("extra", "", 0, 0, -1, false, true, "extra");

    auto other = PopupMenu::create();
    ASSERT_TRUE(other->restore("MainMenu"));
    EXPECT_EQ(other->count(), 9);
    EXPECT_TRUE(other->item(2)->enabled);

    ASSERT_TRUE(m->restore("MainMenu"));
    EXPECT_EQ(m->count(), 9);
    EXPECT_FALSE(m->restore("Other"));
    EXPECT_EQ(m->count(), 9);
}

TEST_F(PopupMenuTest, MeasureItemWidensOnlyWhatItsHandlerChanges)
{
    auto m = sampleMenu();
    const int natural2 = m->naturalSize(2).width();
    const int natural6 = m->naturalSize(6).width();
    QList<int> measured;
    m->MeasureItem = [&](PopupMenu::MeasureItemArgs &a) {
        measured.append(a.lMenuIndex);
        EXPECT_EQ(a.lHeight, m->heightOf(a.lMenuIndex));
        if (m->parentOf(a.lMenuIndex) == m->parentOf(1))
            a.lWidth += 17;
    };
    EXPECT_EQ(m->widthOf(2), natural2 + 17);
    EXPECT_EQ(m->widthOf(6), natural6);
    EXPECT_EQ(measured, (QList<int>{2, 6}));
    // Headings are lower than items; both are known before the menu is shown.
    EXPECT_GT(m->heightOf(2), 0);
    EXPECT_LT(m->heightOf(1), m->heightOf(2));
    EXPECT_EQ(m->heightOf(2), m->heightOf(6));
}

TEST_F(PopupMenuTest, ShownMenuHasTheMeasuredSizesAndJoinsItsItems)
{
    auto m = sampleMenu();
    for (int i = 1; i <= m->count(); ++i)
        if (m->parentOf(i) == 0)
            m->setOwnerDraw(i, true);
    m->MeasureItem = [&](PopupMenu::MeasureItemArgs &a) {
        if (m->parentOf(a.lMenuIndex) == 0)
            a.lWidth += 17;
    };
    // The handler paints a red strip and leaves the rest to the default look.
    QList<QRect> drawn;
    m->DrawItem = [&](PopupMenu::DrawItemArgs &a) {
        drawn.append(QRect(QPoint(a.lLeft, a.lTop), QPoint(a.lRight - 1, a.lBottom - 1)));
        a.hDC->fillRect(a.lLeft, a.lTop, 16, a.lBottom - a.lTop, Qt::red);
        a.lLeft += 17;
        a.bDoDefault = true;
    };

    int expectedHeight = 0, widest = 0;
    for (int i = 1; i <= m->count(); ++i)
        if (m->parentOf(i) == 0) {
            expectedHeight += m->heightOf(i);
            widest = std::max(widest, m->widthOf(i));
        }

    QImage shot;
    QList<QRect> geometries;
    whenPopupOpen([&](QMenu *popup) {
        for (QAction *a : popup->actions())
            geometries.append(popup->actionGeometry(a));
        shot = popup->grab().toImage();
        popup->close();
    });
    EXPECT_EQ(m->show(100, 100), 0);

    ASSERT_EQ(geometries.size(), 5);
    // Items follow each other from the frame on, each as high as measured, all as wide
    // as the widest.
    int y = 2;
    const int topLevel[] = {1, 2, 3, 4, 8};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(geometries[k].top(), y) << k;
        EXPECT_EQ(geometries[k].left(), 2);
        EXPECT_EQ(geometries[k].height(), m->heightOf(topLevel[k])) << k;
        EXPECT_EQ(geometries[k].width(), widest);
        y += geometries[k].height();
    }
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.height(), expectedHeight + 4);
    EXPECT_EQ(shot.width(), widest + 4);
    // DrawItem sees rectangles from the first item's top left, and its strip is shown.
    ASSERT_FALSE(drawn.isEmpty());
    EXPECT_EQ(drawn.first().topLeft(), QPoint(0, 0));
    for (int yy = 2; yy < expectedHeight + 2; yy += 3)
        EXPECT_EQ(QColor(shot.pixel(2 + 8, yy)), QColor(Qt::red)) << yy;
    // The default look starts right of the strip: nothing of it is red.
    EXPECT_NE(QColor(shot.pixel(2 + 17 + 3, 2 + m->heightOf(1) + 2)), QColor(Qt::red));
}

TEST_F(PopupMenuTest, KeyboardChoiceReturnsTheIndexAndEscapeNothing)
{
    auto m = sampleMenu();
    whenPopupOpen([](QMenu *popup) {
        QTest::keyClick(popup, Qt::Key_Down); // the heading is skipped
        QTest::keyClick(popup, Qt::Key_Return);
    });
    EXPECT_EQ(m->show(50, 50), 2);

    whenPopupOpen([](QMenu *popup) { QTest::keyClick(popup, Qt::Key_Escape); });
    EXPECT_EQ(m->show(50, 50), 0);
}

TEST_F(PopupMenuTest, AnAccessKeyThatAHeadingRepeatsChoosesTheItem)
{
    // The tray's exit menu: headings carry the texts of the items they stand over.
    auto m = PopupMenu::create();
    m->addItem("-E&xit", "", 0, 0, -1, false, true, "");              // 1
    m->addItem("&Session", "", 0, 0, 0, false, true, "");             // 2 submenu
    m->addItem("-&Session", "", 0, 2, -1, false, true, "");           // 3
    m->addItem("&Shut down", "", 0, 2, 0, false, true, "Shut");       // 4
    m->addItem("&Restart", "", 0, 2, 0, false, true, "Restart");      // 5
    m->addItem("-E&xit BRONTEL", "", 0, 0, -1, false, true, "");      // 6
    m->addItem("E&xit BRONTEL", "", 0, 0, 0, false, true, "Exit_BR"); // 7
    // A key that chooses nothing leaves the menu open: it is closed then.
    whenPopupOpen([](QMenu *popup) {
        QTest::keyClick(popup, Qt::Key_X);
        if (popup->isVisible())
            popup->close();
    });
    EXPECT_EQ(m->show(50, 50), 7);
    whenPopupOpen([](QMenu *popup) {
        whenPopupOpen(
            [popup](QMenu *sub) {
                QTest::keyClick(sub, Qt::Key_S);
                if (popup->isVisible()) {
                    sub->close();
                    popup->close();
                }
            },
            popup);
        QTest::keyClick(popup, Qt::Key_S);
    });
    EXPECT_EQ(m->show(50, 50), 4);
}

TEST_F(PopupMenuTest, SubmenuChoiceAndDisabledItems)
{
    auto m = sampleMenu();
    whenPopupOpen([](QMenu *popup) {
        QAction *tools = actionWithData(popup, 4);
        ASSERT_NE(tools, nullptr);
        ASSERT_NE(tools->menu(), nullptr);
        EXPECT_FALSE(actionWithData(popup, 3)->isEnabled());
        EXPECT_FALSE(actionWithData(popup, 8)->isEnabled());
        QAction *ping = actionWithData(tools->menu(), 6);
        ASSERT_NE(ping, nullptr);
        EXPECT_TRUE(actionWithData(tools->menu(), 5)->isSeparator());
        EXPECT_EQ(actionWithData(tools->menu(), 5)->text(), "Tools");
        // Down to Status, past the disabled Info to Tools; opening it selects its first
        // item past the heading.
        whenPopupOpen(
            [](QMenu *sub) {
                EXPECT_EQ(sub->activeAction() ? sub->activeAction()->data().toInt() : 0, 6);
                QTest::keyClick(sub, Qt::Key_Return);
            },
            popup);
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Right);
    });
    EXPECT_EQ(m->show(50, 50), 6);
}

TEST_F(PopupMenuTest, ScriptedChooserPicksReachableKeysOnly)
{
    auto *scripted = new ScriptedMenuPresenter;
    PopupMenu::setPresenter(std::unique_ptr<PopupMenuPresenter>(scripted));
    auto m = sampleMenu();
    scripted->chooseKey("IT2");
    scripted->chooseKey("Info");   // disabled
    scripted->chooseKey("Line 1"); // inside a disabled submenu
    scripted->chooseIndex(2);
    EXPECT_EQ(m->show(1, 2), 7);
    EXPECT_EQ(m->show(1, 2), 0);
    EXPECT_EQ(m->show(1, 2), 0);
    EXPECT_EQ(m->show(1, 2), 2);
    EXPECT_EQ(m->show(1, 2), 0); // nothing scripted
    ASSERT_EQ(scripted->shown.size(), 5);
    EXPECT_EQ(scripted->shown[0].at, QPoint(1, 2));
    EXPECT_EQ(scripted->shown[0].items.size(), 9);
}

TEST_F(PopupMenuTest, MenuStaysAliveWhileOpenWhenItsOwnerDropsIt)
{
    auto *scripted = new ScriptedMenuPresenter;
    PopupMenu::setPresenter(std::unique_ptr<PopupMenuPresenter>(scripted));
    auto m = sampleMenu();
    std::weak_ptr<PopupMenu> watch = m;
    PopupMenu *raw = m.get();
    scripted->whileOpen = [&] { m.reset(); }; // a rebuild replaces the menu meanwhile
    scripted->chooseKey("Status");
    EXPECT_EQ(raw->show(0, 0), 2);
    EXPECT_TRUE(watch.expired());
}

TEST(PopupMenuPlacement, AtThePointWhereItFitsElseFlippedThenInside)
{
    const QRect area(0, 24, 1024, 716); // panels along the top (24) and the bottom (28)
    const QSize size(200, 300);
    const struct {
        QPoint at;
        QPoint topLeft;
    } cases[] = {
        {{100, 100}, {100, 100}},  // fits below and right
        {{900, 100}, {700, 100}},  // too far right: left of the point
        {{100, 600}, {100, 300}},  // too low: above the point
        {{900, 600}, {700, 300}},  // both
        {{100, 754}, {100, 440}},  // on the bottom panel: above it, not over it
        {{900, 10}, {700, 24}},    // on the top panel: below it
        {{-50, 300}, {0, 300}},    // left of the area
        {{1023, 739}, {823, 439}}, // the area's last pixel
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
        const QPoint p = PopupMenu::placed(size, c.at, area);
        EXPECT_EQ(p, c.topLeft);
        EXPECT_TRUE(area.contains(QRect(p, size)));
    }
    // Larger than the area: from its top left.
    EXPECT_EQ(PopupMenu::placed(QSize(2000, 2000), QPoint(500, 500), area), QPoint(0, 24));
    // Points of any size.
    EXPECT_EQ(PopupMenu::placed(size, QPoint(INT_MAX, INT_MAX), area), QPoint(824, 440));
    EXPECT_EQ(PopupMenu::placed(size, QPoint(INT_MIN, INT_MIN), area), QPoint(0, 24));
}

TEST_F(PopupMenuTest, TheMenuOpensInsideItsArea)
{
    auto m = sampleMenu();
    const QRect area(0, 0, 640, 452); // a panel below y 452
    m->setArea(area);
    QRect shown;
    whenPopupOpen([&](QMenu *popup) {
        shown = popup->geometry();
        popup->close();
    });
    EXPECT_EQ(m->show(600, 465), 0);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(area.contains(shown))
        << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
    // Flipped to the point's other sides: its right edge and its bottom edge at the point's.
    EXPECT_EQ(shown.right(), 599);
    EXPECT_EQ(shown.bottom(), 451);
}
