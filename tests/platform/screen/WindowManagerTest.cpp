#include "platform/screen/WindowManager.h"

#include <QGuiApplication>
#include <QScreen>

#include <climits>

#include <gtest/gtest.h>

TEST(WindowManager, APointIsBroughtOntoTheNearestScreen)
{
    const QList<QRect> screens = {QRect(0, 0, 1024, 768), QRect(1024, 0, 1280, 1024)};
    const struct {
        QPoint in, out;
    } cases[] = {
        {{500, 400}, {500, 400}},           // on the first screen
        {{2000, 900}, {2000, 900}},         // on the second
        {{500, 900}, {500, 767}},           // below the first, which is lower
        {{1100, 2000}, {1100, 1023}},       // below the second
        {{22000, 22000}, {2303, 1023}},     // far beyond both
        {{-2147483647, 5}, {0, 5}},         // far left
        {{INT_MAX, INT_MAX}, {2303, 1023}}, // the largest point
        {{INT_MIN, INT_MIN}, {0, 0}},       // the smallest
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x() << "," << c.in.y());
        EXPECT_EQ(WindowManager::nearestOn(screens, c.in), c.out);
    }
    // Without a screen the point stays as it is.
    EXPECT_EQ(WindowManager::nearestOn({}, QPoint(-7, 9)), QPoint(-7, 9));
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
