#include "platform/screen/WindowManager.h"
#include "platform/screen/ScreenList.h"

#include <QGuiApplication>
#include <QScreen>

#include <climits>

#include <gtest/gtest.h>

TEST(WindowManager, APointIsBroughtOntoTheNearestScreen)
{
    // Two monitors side by side; the second has a panel along its bottom.
    ScopedInstance<ScreenList> screens(std::make_unique<FakeScreenList>(
        QList<ScreenInfo>{{1, QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768)},
                          {2, QRect(1024, 0, 1280, 1024), QRect(1024, 0, 1280, 994)}},
        1));
    const struct {
        QPoint in, out;
        int screen;
    } cases[] = {
        {{500, 400}, {500, 400}, 1},           // on the first screen
        {{2000, 900}, {2000, 900}, 2},         // on the second
        {{500, 900}, {500, 767}, 1},           // below the first, which is lower
        {{1100, 2000}, {1100, 1023}, 2},       // below the second
        {{22000, 22000}, {2303, 1023}, 2},     // far beyond both
        {{-2147483647, 5}, {0, 5}, 1},         // far left
        {{INT_MAX, INT_MAX}, {2303, 1023}, 2}, // the largest point
        {{INT_MIN, INT_MIN}, {0, 0}, 1},       // the smallest
    };
    const WindowManager wm;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x() << "," << c.in.y());
        EXPECT_EQ(wm.ontoScreens(c.in), c.out);
        EXPECT_EQ(wm.availableArea(c.in),
                  c.screen == 1 ? QRect(0, 0, 1024, 768) : QRect(1024, 0, 1280, 994));
    }
    EXPECT_EQ(wm.desktopRect(), QRect(0, 0, 1024, 768));
}

TEST(WindowManager, WithoutAScreenThePointStaysAsItIs)
{
    ScopedInstance<ScreenList> screens(std::make_unique<FakeScreenList>(QList<ScreenInfo>{}, 0));
    const WindowManager wm;
    EXPECT_EQ(wm.ontoScreens(QPoint(-7, 9)), QPoint(-7, 9));
    EXPECT_EQ(wm.availableArea(QPoint(-7, 9)), QRect());
    EXPECT_EQ(wm.desktopRect(), QRect());
}

TEST(WindowManager, OffscreenThePointerIsNotWhereTheUserClicked)
{
    // Only an X server of its own tells the pointer's place at every click.
    ASSERT_EQ(QGuiApplication::platformName(), "offscreen");
    EXPECT_FALSE(WindowManager().pointerIsCurrent());
    const WindowManager wm;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(wm.ontoScreens(QPoint(INT_MAX, INT_MIN)), QPoint(screen.right(), screen.top()));
    EXPECT_EQ(wm.availableArea(QPoint(22000, 22000)),
              QGuiApplication::primaryScreen()->availableGeometry());
}
