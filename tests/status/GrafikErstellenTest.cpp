/*
 * Checks how GrafikErstellen turns receive and send byte counts into a history in the application
 * state and draws it as bars in an open FormAnzeige1. The history holds y coordinates, 50 on the
 * base line and 15 at full scale, so a smaller number means a taller bar. Each point enters at
 * index 1 and pushes the older ones up, which moves their bars to the left.
 */
#include "StatusTestSupport.h"

#include "status/FormAnzeige1.h"
#include "status/GrafikErstellen.h"
#include "status/TrafficGraph.h"

#include <QLabel>

namespace {

class GrafikErstellenTest : public StatusTest {
protected:
    void SetUp() override
    {
        StatusTest::SetUp();
        RunningSettings().ModemSpeed = 57600; // 7200 bytes per second
        appState().GraphHistory.reset();
    }
    static void point(int64_t rx, int64_t tx) { GrafikErstellen(rx, tx, 0); }
    static QColor at(FormAnzeige1 *w, int x, int y)
    {
        return w->PicCon->picture().pixelColor(x, y);
    }
};

TEST_F(GrafikErstellenTest, NewestBarStandsAtTheRight)
{
    FormAnzeige1 *w = FormAnzeige1::Show(nullptr);
    ASSERT_TRUE(w);
    point(7200, 0);
    const GraphHistoryData &h = appState().GraphHistory;
    EXPECT_EQ(h.rx[1], 15);
    EXPECT_EQ(h.tx[1], 50);
    // A bar is two pixels wide, here 122 and 123, and runs from y 15 down to y 50; y 14 lies just
    // above it.
    for (int x : {122, 123}) {
        EXPECT_EQ(at(w, x, 15), QColor(0, 180, 255));
        EXPECT_EQ(at(w, x, 50), QColor(0, 180, 255));
        EXPECT_EQ(at(w, x, 14), QColor(0, 0, 0));
    }
    EXPECT_EQ(at(w, 121, 30), QColor(0, 0, 0));
    EXPECT_EQ(w->Label1[4]->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    EXPECT_EQ(w->Label1[3]->palette().color(QPalette::WindowText), QColor(0, 128, 0));

    point(100, 0); // Int(0.486...) = 0: no bar
    EXPECT_EQ(h.rx[1], 50);
    EXPECT_EQ(h.rx[2], 15);
    // The full bar has moved two pixels to the left, from 122 and 123 to 120 and 121.
    EXPECT_EQ(at(w, 121, 30), QColor(0, 180, 255));
    EXPECT_EQ(at(w, 123, 30), QColor(0, 0, 0));
    EXPECT_EQ(w->Label1[4]->palette().color(QPalette::WindowText), QColor(0, 128, 0));
}

TEST_F(GrafikErstellenTest, TheTallerBarIsDrawnFirst)
{
    FormAnzeige1 *w = FormAnzeige1::Show(nullptr);
    ASSERT_TRUE(w);
    point(3600, 7200); // receive to y 33, send to y 15
    // At y 20 only the taller send bar has pixels. At y 40 both have, and the shorter receive bar,
    // drawn second, covers it.
    EXPECT_EQ(at(w, 123, 20), QColor(255, 180, 0));
    EXPECT_EQ(at(w, 123, 40), QColor(0, 90, 255));
    point(7200, 3600);
    EXPECT_EQ(at(w, 123, 20), QColor(0, 180, 255));
    EXPECT_EQ(at(w, 123, 40), QColor(255, 90, 0));
}

TEST_F(GrafikErstellenTest, HistoryGoesOnWhileTheWindowIsClosed)
{
    point(7200, 7200);
    point(0, 0);
    EXPECT_EQ(appState().GraphHistory.rx[2], 15);
    FormAnzeige1 *w = FormAnzeige1::Show(nullptr);
    ASSERT_TRUE(w);
    EXPECT_EQ(at(w, 119, 30), QColor(0, 0, 0)); // nothing drawn until the next point
    point(0, 0);
    EXPECT_EQ(appState().GraphHistory.rx[3], 15);
    // All 62 points are drawn again; equal bars show the receive bar on top.
    EXPECT_EQ(at(w, 119, 30), QColor(0, 180, 255));
}

TEST_F(GrafikErstellenTest, NoSpeedLeavesTheHistory)
{
    RunningSettings().ModemSpeed = 0; // and the connection reports none
    point(7200, 7200);
    // 50 is the base line left by the reset; at a speed of 57600 the same call would store 15.
    EXPECT_EQ(appState().GraphHistory.rx[1], 50);
    EXPECT_EQ(appState().GraphHistory.rx[2], 50);
}
} // namespace
