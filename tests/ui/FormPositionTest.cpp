/*
 * Checks how a window's corner is saved to the settings and restored from them on a desktop of two
 * monitors with task bars. The fixture installs a fake screen list, and each test stores values as
 * text, builds a hidden window and compares its position or the settings written. Window and
 * settings meet through the object name, which is the last part of the settings key. The final
 * test gives the clamping rule a hand-made monitor, without windows or settings.
 */
#include "UiTestSupport.h"

#include "services/SettingsStore.h"
#include "services/clsMonitor.h"
#include "ui/FormPosition.h"

#include <QWidget>

namespace {

class FormPositionTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The primary monitor with a task bar at the bottom, a second one to its right with
        // task bars at the top and on the right.
        auto screens = std::make_unique<FakeScreenList>(
            QList<ScreenInfo>{{11, QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 738)},
                              {22, QRect(1024, 0, 1024, 768), QRect(1024, 30, 960, 738)}},
            11);
        // The process instance takes ownership in the next line, so the plain pointer is kept
        // first for tests that change the fake later.
        m_screens = screens.get();
        ProcessInstance<ScreenList>::set(std::move(screens));
    }
    // The caller deletes the window. It starts at (-5000, -5000), which no test expects, so a
    // restore that does nothing cannot pass. Without a frame, its 300 x 200 is the whole size used
    // in the expected corners.
    QWidget *window()
    {
        auto *w = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
        w->setObjectName("FormPing");
        w->resize(300, 200);
        w->move(-5000, -5000);
        return w;
    }
    // A null argument leaves that value unwritten, while an empty string is written as an empty
    // value; the table needs both cases.
    static void store(const char *status, const char *top, const char *left)
    {
        const QString key = "Position\\FormPing";
        if (status)
            WriteSetting(key, "Status", status);
        if (top)
            WriteSetting(key, "Top", top);
        if (left)
            WriteSetting(key, "Left", left);
    }
    FakeScreenList *m_screens = nullptr;
};

// Centred in the primary monitor's work area, not in its full height: (1024 - 300) / 2 = 362 and
// (738 - 200) / 2 = 269.
const QPoint kCentred((1024 - 300) / 2, (738 - 200) / 2);

TEST_F(FormPositionTest, RestoreClampsOnTheMonitorOfTheStoredCorner)
{
    struct Case {
        const char *status, *top, *left;
        bool centre;
        QPoint expected;
    };
    // The stored corner picks the monitor by its full area, then the work area clamps it. Top 750
    // is still on the primary monitor (768 high) but below its work area, so the window moves up
    // to 738 - 200 = 538. Left 2000 is past the second work area's right edge, 1024 + 960 = 1984,
    // so it becomes 1684. The corner (1900, 700) lies inside and stays, although the window then
    // reaches x = 2200.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, false, kCentred},   // first opening
        {nullptr, "100", "100", false, kCentred},       // Status missing
        {"0", "abc", "100", false, kCentred},           // not a number
        {"0", "100", "", false, kCentred},              // empty
        {"0", "99999999999", "100", false, kCentred},   // too large for 32 bits
        {"0", "100", "5000", false, kCentred},          // on no monitor
        {"0", "100", "200", false, {200, 100}},         // as stored
        {"0", "100", "200", true, kCentred},            // centred whatever is stored
        {"2", "100", "200", false, {200, 100}},         // closed maximised: last normal corner
        {"0", "750", "10", false, {10, 538}},           // below the work area
        {"0", "5", "1100", false, {1100, 30}},          // above the second's work area
        {"0", "100", "2000", false, {1984 - 300, 100}}, // right of its work area
        {"0", "700", "1900", false, {1900, 700}},       // may reach past the edge
        {"0", " 100 ", "200.4", false, {200, 100}},     // blanks, rounded
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4")
                         .arg(c.status ? c.status : "-", c.top ? c.top : "-", c.left ? c.left : "-")
                         .arg(c.centre)
                         .toStdString());
        TestEnv env;
        store(c.status, c.top, c.left);
        QWidget *w = window();
        RestoreFormPos(w, c.centre);
        EXPECT_EQ(w->pos(), c.expected);
        EXPECT_FALSE(w->isVisible()) << "restoring does not show";
        delete w;
    }
}

TEST_F(FormPositionTest, WithoutMonitorFunctionsTheScreenIsTheMonitor)
{
    m_screens->setMonitorFunctions(false);
    store("0", "5", "100");
    QWidget *w = window();
    RestoreFormPos(w, false);
    EXPECT_EQ(w->pos(), QPoint(100, 5)) << "the screen has no task bar to avoid";
    delete w;
}

// Status is 0 for normal, 1 for minimised and 2 for maximised. It is written each time, but the
// move to (300, 300) is not stored, because the window is maximised when it is saved.
TEST_F(FormPositionTest, SaveWritesTheCornerOnlyInTheNormalState)
{
    QWidget *w = window();
    w->move(123, -45);
    SaveFormPos(w);
    EXPECT_EQ(ReadSetting("Position\\FormPing", "Status"), "0");
    EXPECT_EQ(ReadSetting("Position\\FormPing", "Top"), "-45");
    EXPECT_EQ(ReadSetting("Position\\FormPing", "Left"), "123");
    w->move(300, 300);
    w->setWindowState(Qt::WindowMaximized);
    SaveFormPos(w);
    EXPECT_EQ(ReadSetting("Position\\FormPing", "Status"), "2");
    EXPECT_EQ(ReadSetting("Position\\FormPing", "Top"), "-45") << "the last normal corner stays";
    w->setWindowState(Qt::WindowMinimized);
    SaveFormPos(w);
    EXPECT_EQ(ReadSetting("Position\\FormPing", "Status"), "1");
    delete w;
}

TEST_F(FormPositionTest, WhereWindowsDoNotKnowTheirPlaceTheRememberedCornerStays)
{
    store("0", "300", "200");
    m_wm->setWindowsKnowTheirPlace(false);
    QWidget *w = window();
    // A corner of (0, 0) differs from the stored one, so it would show up in the settings if the
    // save used it.
    w->move(0, 0);
    SaveFormPos(w);
    EXPECT_EQ(ReadSetting("Position\\FormPing", "Status"), "0");
    EXPECT_EQ(ReadSetting("Position\\FormPing", "Top"), "300");
    EXPECT_EQ(ReadSetting("Position\\FormPing", "Left"), "200");
    delete w;
}

// Above the work area the corner goes to its top; below the bottom or past the right edge the
// window is set back by its own size: 738 - 200 = 538 and 1024 - 300 = 724. On the left the width
// counts too: from -400 the window ends at -100, out of sight, and goes to 0, while from -200 it
// ends at 100 and stays.
TEST(KeepOnMonitor, OnlyTheCornerIsChecked)
{
    clsMonitor m;
    m.Left(0);
    m.WorkTop(30);
    m.WorkBottom(738);
    m.WorkRight(1024);
    EXPECT_EQ(keepOnMonitor({10, 5}, {300, 200}, m), QPoint(10, 30));
    EXPECT_EQ(keepOnMonitor({10, 739}, {300, 200}, m), QPoint(10, 538));
    EXPECT_EQ(keepOnMonitor({-400, 100}, {300, 200}, m), QPoint(0, 100));
    EXPECT_EQ(keepOnMonitor({-200, 100}, {300, 200}, m), QPoint(-200, 100));
    EXPECT_EQ(keepOnMonitor({1025, 100}, {300, 200}, m), QPoint(724, 100));
    EXPECT_EQ(keepOnMonitor({1000, 700}, {300, 200}, m), QPoint(1000, 700));
}

} // namespace
