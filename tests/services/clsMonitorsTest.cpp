/*
 * Checks how clsMonitors finds monitors, answers which one a point or window is on, and centres
 * windows. A FakeScreenList installed for the test supplies the geometry; clsMonitors reads it on
 * construction and again on Refresh(), so the fake must be ready first. Monitors are found by
 * probing the desktop in cells of 640 x 480, which fixes their order and lets small ones slip
 * through. The last test uses the application's real screens.
 */
#include "services/clsMonitors.h"
#include "platform/screen/ScreenList.h"
#include "platform/system/ProcessInstance.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Without a work area the whole monitor counts as one, as if it had no panel.
ScreenInfo screen(int32_t handle, QRect geometry, QRect work = QRect())
{
    return {handle, geometry, work.isNull() ? geometry : work};
}

struct Fake {
    explicit Fake(QList<ScreenInfo> list, int32_t primary)
        : scoped(std::make_unique<FakeScreenList>(std::move(list), primary))
    {
    }
    // The cast is valid because the constructor puts nothing but a FakeScreenList into scoped.
    FakeScreenList &screens() { return *static_cast<FakeScreenList *>(scoped.get()); }
    ScopedInstance<ScreenList> scoped;
};

// Gives the handles in the order found, so one comparison checks both the set and the order.
QStringList handles(const clsMonitors &m)
{
    QStringList out;
    for (const clsMonitor &x : m.Monitors())
        out << QString::number(x.Handle());
    return out;
}

} // namespace

TEST(clsMonitors, TwoMonitorsSideBySide)
{
    // The right-hand monitor is listed first on purpose: the order expected below comes from the
    // probing, not from this list.
    Fake fake({screen(7, {1024, 0, 1024, 768}), screen(3, {0, 0, 1024, 768}, {0, 0, 1024, 738})},
              3);
    clsMonitors m;
    EXPECT_EQ(m.DesktopLeft(), 0);
    EXPECT_EQ(m.DesktopTop(), 0);
    EXPECT_EQ(m.DesktopWidth(), 2048);
    EXPECT_EQ(m.DesktopHeight(), 768);
    EXPECT_EQ(handles(m), (QStringList{"3", "7"})); // found from the top-left cell on
    // Monitors are looked up by their handle written as text.
    const clsMonitor *primary = m.Monitor("3");
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(primary->Left(), 0);
    // Right and Bottom are left + width and top + height, one past the last pixel; QRect::right()
    // would give 1023.
    EXPECT_EQ(primary->Right(), 1024);
    EXPECT_EQ(primary->Bottom(), 768);
    EXPECT_EQ(primary->Width(), 1024);
    EXPECT_EQ(primary->Height(), 768);
    EXPECT_EQ(primary->WorkBottom(), 738);
    EXPECT_EQ(m.Monitor("7")->Left(), 1024);
    EXPECT_EQ(m.Monitor("7")->Right(), 2048);
    EXPECT_EQ(m.Monitor("9"), nullptr);

    // The probe points of the grid.
    EXPECT_EQ(m.GetMonitorFromXYPoint(320, 240, 0), 3);
    EXPECT_EQ(m.GetMonitorFromXYPoint(960, 240, 0), 3);
    EXPECT_EQ(m.GetMonitorFromXYPoint(1600, 240, 0), 7);
    // 2240 lies beyond the right edge at 2048. Flag 0 then finds nothing, 1 gives the primary
    // monitor and 2 the nearest.
    EXPECT_EQ(m.GetMonitorFromXYPoint(2240, 240, 0), 0);
    EXPECT_EQ(m.GetMonitorFromXYPoint(2240, 240, 1), 3);
    EXPECT_EQ(m.GetMonitorFromXYPoint(2240, 240, 2), 7);
}

TEST(clsMonitors, AMonitorLeftOfThePrimaryComesFirst)
{
    Fake fake({screen(1, {0, 0, 1024, 768}), screen(2, {-1024, 0, 1024, 768})}, 1);
    clsMonitors m;
    // Probing starts at the desktop's left edge, here negative, so monitor 2 is met before the
    // primary one.
    EXPECT_EQ(m.DesktopLeft(), -1024);
    EXPECT_EQ(m.DesktopWidth(), 2048);
    EXPECT_EQ(handles(m), (QStringList{"2", "1"}));
}

TEST(clsMonitors, AMonitorSmallerThanACellCanBeMissed)
{
    // No cell centre (320 + 640 k, 240 + 480 k) falls on the small one.
    Fake fake({screen(1, {0, 0, 1024, 768}), screen(2, {1024, 500, 200, 150})}, 1);
    // The small monitor covers x 1024 to 1223 and y 500 to 649, while the nearest centres are at x
    // 960 and 1600 and y 240 and 720.
    clsMonitors m;
    EXPECT_EQ(handles(m), QStringList{"1"});
}

TEST(clsMonitors, ADesktopThatStartsRightOfZeroIsProbedToItsEdge)
{
    // The desktop runs from 3000 to 4280, so probing that stopped at its width of 1280 would never
    // reach the monitor.
    Fake fake({screen(4, {3000, 0, 1280, 1024})}, 4);
    clsMonitors m;
    EXPECT_EQ(handles(m), QStringList{"4"});
}

TEST(clsMonitors, CentresOnTheWorkAreaOfThePrimaryMonitor)
{
    // A panel of 30 pixels at the top of the primary monitor.
    Fake fake({screen(1, {0, 0, 1024, 768}, {0, 30, 1024, 738}), screen(2, {1024, 0, 1280, 1024})},
              1);
    clsMonitors m;
    QWidget w;
    // The odd width makes the division round: (1024 - 301) / 2 is 361.
    w.resize(301, 200);
    m.CenterFormOnMonitor(&w);
    EXPECT_EQ(w.frameGeometry().topLeft(), QPoint((1024 - 301) / 2, 30 + (738 - 200) / 2));
    EXPECT_EQ(w.size(), QSize(301, 200));
    EXPECT_FALSE(w.isVisible());

    // Larger than the work area: negative halves, truncated towards zero.
    QWidget big;
    big.resize(1101, 800);
    m.CenterFormOnMonitor(&big);
    // (1024 - 1101) / 2 is -38 and (738 - 800) / 2 is -31; the window sticks out evenly and is not
    // pushed back inside.
    EXPECT_EQ(big.frameGeometry().topLeft(), QPoint(-38, 30 - 31));
}

TEST(clsMonitors, CentresOnTheMonitorOfTheReferenceWindow)
{
    Fake fake(
        {screen(1, {0, 0, 1024, 768}), screen(2, {1024, 0, 1280, 1024}, {1024, 0, 1280, 994})}, 1);
    clsMonitors m;
    QWidget ref;
    // Lies wholly on the second monitor.
    ref.setGeometry(1500, 100, 200, 100);
    EXPECT_EQ(m.GetMonitorFromWindow(&ref, 0), 2);
    QWidget w;
    w.resize(200, 100);
    m.CenterFormOnMonitor(&w, &ref);
    // Measured in that monitor's work area: (1280 - 200) / 2 = 540 and (994 - 100) / 2 = 447.
    EXPECT_EQ(w.frameGeometry().topLeft(), QPoint(1024 + 540, 447));

    // A reference window on no monitor: the primary one.
    ref.setGeometry(5000, 5000, 10, 10);
    EXPECT_EQ(m.GetMonitorFromWindow(&ref, 0), 0);
    EXPECT_EQ(m.GetMonitorFromWindow(&ref, 1), 1);
    m.CenterFormOnMonitor(&w, &ref);
    EXPECT_EQ(w.frameGeometry().topLeft(), QPoint(412, 334));
    // Without a window the answer is 0, even with the flag that falls back to the primary monitor.
    EXPECT_EQ(m.GetMonitorFromWindow(nullptr, 1), 0);
}

TEST(clsMonitors, WithoutMonitorFunctionsTheScreenIsOneMonitor)
{
    Fake fake({screen(1, {0, 0, 1024, 768})}, 1);
    // Both settings must precede the construction of clsMonitors, which reads them there.
    fake.screens().setMonitorFunctions(false);
    fake.screens().setScreenSize({800, 600});
    clsMonitors m;
    EXPECT_EQ(m.DesktopLeft(), 0);
    EXPECT_EQ(m.DesktopTop(), 0);
    EXPECT_EQ(m.DesktopWidth(), 800);
    EXPECT_EQ(m.DesktopHeight(), 600);
    ASSERT_EQ(m.Monitors().size(), 1);
    const clsMonitor *only = m.Monitor("0");
    ASSERT_NE(only, nullptr);
    EXPECT_EQ(only->Handle(), 0);
    EXPECT_EQ(only->Right(), 800);
    EXPECT_EQ(only->Bottom(), 600);
    EXPECT_EQ(only->WorkRight(), 800);
    EXPECT_EQ(only->WorkBottom(), 600);
    EXPECT_EQ(only->Width(), 800);
    EXPECT_EQ(only->Height(), 600);
    // -1 says that monitors cannot be told apart here, unlike 0, which means that none was hit.
    EXPECT_EQ(m.GetMonitorFromXYPoint(1, 1, 1), -1);
    QWidget w;
    w.resize(201, 100);
    EXPECT_EQ(m.GetMonitorFromWindow(&w, 1), -1);
    m.CenterFormOnMonitor(&w);
    EXPECT_EQ(w.frameGeometry().topLeft(), QPoint(299, 250));
}

TEST(clsMonitors, RefreshFollowsTheScreens)
{
    Fake fake({screen(1, {0, 0, 1024, 768})}, 1);
    clsMonitors m;
    EXPECT_EQ(handles(m), QStringList{"1"});
    // Assigns into the installed fake, so the instance stays the same and only its screens change.
    fake.screens() =
        FakeScreenList({screen(1, {0, 0, 1024, 768}), screen(5, {0, 768, 1024, 768})}, 1);
    // The object keeps the list it read on construction until this call.
    m.Refresh();
    EXPECT_EQ(handles(m), (QStringList{"1", "5"}));
}

TEST(clsMonitors, TheApplicationsScreens)
{
    // Removes any instance set earlier, so the default one is used.
    ProcessInstance<ScreenList>::reset();
    clsMonitors m;
    ASSERT_GE(m.Monitors().size(), 1);
    // Handle 0 belongs to the fallback without monitor functions, so a real screen must have
    // another.
    EXPECT_NE(m.Monitors().first().Handle(), 0);
    EXPECT_GT(m.DesktopWidth(), 0);
    ProcessInstance<ScreenList>::reset();
}
