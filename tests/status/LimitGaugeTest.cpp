/*
 * Checks LimitGauge, which applies the limit rules to the current alarm limit in the application
 * state, opens the warning box, writes the armed flag to the settings and updates the bars of an
 * open window. SetUp gives each test an armed volume limit of 100 MB that warns once, with the
 * time limit off; tests change this shared record before they call gauge().
 */
#include "StatusTestSupport.h"

#include "services/SettingsStore.h"
#include "status/FormAnzeige1.h"
#include "status/LimitBar.h"
#include "status/LimitGauge.h"

namespace {

constexpr double MB = 1024.0 * 1024.0;

class LimitGaugeTest : public StatusTest {
protected:
    void SetUp() override
    {
        StatusTest::SetUp();
        AlarmLimitRecord &l = appState().CurrentAlarmLimit;
        l.Name = QStringLiteral("Provider");
        l.AlarmActiv = true;
        l.VolActiv = true;
        l.vol = 100 * MB;
        l.ZeitActiv = false;
        l.Zeit = 3600;
        l.Warnung = 1;
        l.WarnungActiv = true;
    }
    static void gauge(double seconds, double bytes) { LimitGauge(seconds, bytes); }
    static QString stored()
    {
        // For a value that was never written this gives "XXX", which lets the tests tell "nothing
        // written" from a stored "False".
        return ReadSetting(QStringLiteral("AlarmLimit\\Provider"), QStringLiteral("WarnungActiv"));
    }
};

TEST_F(LimitGaugeTest, TheWarningIsDisarmedBeforeItsBoxOpens)
{
    int nestedTicks = 0;
    m_boxes.whileOpen = [&] {
        // Measurement ticks go on while the box waits for its answer.
        EXPECT_FALSE(appState().CurrentAlarmLimit.WarnungActiv);
        // Each nested call stands at 100 percent again. If the flag were cleared only after the
        // box, every one of them would open a further box and run this hook again.
        for (int i = 0; i < 3; ++i, ++nestedTicks)
            gauge(0, 100 * MB);
    };
    gauge(0, 100 * MB);
    EXPECT_EQ(nestedTicks, 3);
    ASSERT_EQ(m_boxes.boxes.size(), 1u);
    EXPECT_EQ(m_boxes.boxes[0].text,
              "The volume limit of this connection is used up for this month.");
    EXPECT_EQ(m_boxes.boxes[0].style, 48);
    EXPECT_EQ(m_boxes.boxes[0].title, "Limit reached");
    EXPECT_EQ(m_boxes.boxes[0].timeout, 0);
    EXPECT_EQ(stored(), "False");
    // Still above the limit on a later tick, but the warning stays disarmed, so the count remains
    // 1.
    gauge(0, 101 * MB);
    EXPECT_EQ(m_boxes.boxes.size(), 1u);
}

TEST_F(LimitGaugeTest, WarningEveryConnectionKeepsTheStoreArmed)
{
    appState().CurrentAlarmLimit.Warnung = 2;
    gauge(0, 100 * MB);
    EXPECT_EQ(m_boxes.boxes.size(), 1u);
    EXPECT_EQ(stored(), "XXX"); // nothing written: the stored "True" stays
    EXPECT_FALSE(appState().CurrentAlarmLimit.WarnungActiv);
}

TEST_F(LimitGaugeTest, TimeWarningAndRearming)
{
    AlarmLimitRecord &l = appState().CurrentAlarmLimit;
    l.ZeitActiv = true;
    // 3600 of 3600 seconds is 100 percent while 1 of 100 MB is 1, so the time text is chosen.
    gauge(3600, 1 * MB);
    ASSERT_EQ(m_boxes.boxes.size(), 1u);
    EXPECT_EQ(m_boxes.boxes[0].text,
              "The time limit of this connection is used up for this month.");
    gauge(10, 1 * MB); // a new month: both below 100
    EXPECT_TRUE(l.WarnungActiv);
    EXPECT_EQ(stored(), "True");
}

TEST_F(LimitGaugeTest, NoWarningStillDrawsTheBars)
{
    appState().CurrentAlarmLimit.Warnung = 0;
    FormAnzeige1 *w = FormAnzeige1::Show(nullptr);
    ASSERT_TRUE(w);
    gauge(0, 99.9 * MB);
    EXPECT_TRUE(m_boxes.boxes.empty());
    ASSERT_TRUE(w->PicALARM->volumeBox());
    EXPECT_FALSE(w->PicALARM->timeBox());
    // 99 percent of the width 123 is 121.77, which leaves the left edge at 1.
    EXPECT_EQ(w->PicALARM->volumeBox()->left, 1);
    EXPECT_FALSE(w->PicALARM->volumeBox()->red);
    const QImage shown = w->PicALARM->rendered();
    // Below 100 percent the box is black and covers the bar from x 1 on; only x 0 still shows what
    // lies beneath.
    EXPECT_EQ(shown.pixelColor(60, 5), QColor(0, 0, 0));
    EXPECT_NE(shown.pixelColor(0, 5), QColor(0, 0, 0)); // the red end still shows
    gauge(0, 200 * MB);
    EXPECT_TRUE(w->PicALARM->volumeBox()->red);
    EXPECT_EQ(w->PicALARM->rendered().pixelColor(60, 5), QColor(255, 0, 0));
}

TEST_F(LimitGaugeTest, AlarmOffDoesNothing)
{
    appState().CurrentAlarmLimit.AlarmActiv = false;
    appState().CurrentAlarmLimit.WarnungActiv = false;
    FormAnzeige1 *w = FormAnzeige1::Show(nullptr);
    ASSERT_TRUE(w);
    gauge(1e9, 1e15);
    // With the alarm on, this call at 0 percent would re-arm the disarmed record and store "True".
    gauge(0, 0);
    EXPECT_TRUE(m_boxes.boxes.empty());
    EXPECT_EQ(stored(), "XXX");
    EXPECT_FALSE(appState().CurrentAlarmLimit.WarnungActiv);
    EXPECT_FALSE(w->PicALARM->volumeBox());
}
} // namespace
