/*
 * Drives the status displays through the signals of the connection events and checks which windows
 * appear, refresh or vanish. The tests send signals to the shared event source, then look at the
 * current windows, the application state or the recorded message boxes. Settings are set before
 * the signal is sent, since they decide what the displays do with it. Windows may go by deferred
 * deletion, so a test flushes the deletes before it expects one gone.
 */
#include "DetailsRecord.h"
#include "StatusTestSupport.h"

#include "dialup/cRAS_Data.h"
#include "status/FormAlert.h"
#include "status/FormAnzeige1.h"
#include "status/FormDetails1.h"
#include "status/StatusDisplays.h"

#include <QLabel>
#include <QPointer>

namespace {

class StatusDisplaysTest : public StatusTest {
protected:
    void SetUp() override
    {
        StatusTest::SetUp();
        ProcessInstance<cRAS_Data>::reset(); // no record of its own: the stored one is shown
        appState().OnlineFlag = true;
        displays = std::make_unique<StatusDisplays>(events(), &mainWindow);
    }
    void TearDown() override
    {
        // The displays were built on the event source that the base class resets, so they go
        // first.
        displays.reset();
        StatusTest::TearDown();
    }
    static bool detailsShown()
    {
        FormDetails1 *w = FormDetails1::current();
        return w && w->isVisible();
    }
    // The connection ends: what the poll tells, with a save of the record in between.
    void disconnect(bool recordSavedMeanwhile)
    {
        // The line already counts as down when the first signal is sent; a save between the two
        // signals has its refresh put off until the last one.
        appState().OnlineFlag = false;
        emit events().disconnecting();
        if (recordSavedMeanwhile)
            emit events().recordSaved();
        emit events().disconnected(ConnectionSample());
    }

    QWidget mainWindow;
    std::unique_ptr<StatusDisplays> displays;
};

TEST_F(StatusDisplaysTest, TheStatusWindowComesWithTheConnectionWhenWantedAndGoesWithIt)
{
    RunningSettings().StatusON = false;
    emit events().connected(ConnectionSample());
    EXPECT_EQ(FormAnzeige1::current(), nullptr);

    RunningSettings().StatusON = true;
    emit events().connected(ConnectionSample());
    // The guarded pointer turns null once the window is deleted, so the check after the flush
    // reads no freed memory.
    QPointer<FormAnzeige1> w = FormAnzeige1::current();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->parentWidget(), &mainWindow);
    EXPECT_TRUE(appState().StatusWindowOpen);

    emit events().disconnecting();
    EXPECT_FALSE(appState().StatusWindowOpen);
    flushDeletes();
    EXPECT_FALSE(w);
}

TEST_F(StatusDisplaysTest, DetailsFollowTheSavedRecordSilentlyWhileTheConnectionIsLogged)
{
    storeDetailsRecord();
    RunningSettings().Bericht = false;
    // Online, a save refreshes a visible details window; none is opened for it.
    emit events().recordSaved();
    EXPECT_FALSE(detailsShown());
    Details_Aktualisieren(true);
    ASSERT_TRUE(detailsShown());
    // A marker text that only a refresh replaces; the stored record puts 6 there.
    FormDetails1::current()->DUN1[0]->setText("stale");
    emit events().recordSaved();
    EXPECT_EQ(FormDetails1::current()->DUN1[0]->text(), "6");

    // While the ended connection is logged the refresh waits for the end, and then asks
    // nothing although the line is down.
    FormDetails1::current()->DUN1[0]->setText("stale");
    m_boxes.whileOpen = [] { ADD_FAILURE() << "no box while the connection is logged"; };
    appState().OnlineFlag = false;
    emit events().disconnecting();
    emit events().recordSaved();
    EXPECT_EQ(FormDetails1::current()->DUN1[0]->text(), "stale");
    emit events().disconnected(ConnectionSample());
    EXPECT_EQ(FormDetails1::current()->DUN1[0]->text(), "6");
    EXPECT_TRUE(m_boxes.boxes.empty());
}

TEST_F(StatusDisplaysTest, WithTheReportSettingTheLoggedConnectionsDetailsAreShown)
{
    storeDetailsRecord();
    for (bool bericht : {false, true}) {
        SCOPED_TRACE(bericht);
        // A window still open from before would count as shown in this round. Deleting null is
        // harmless when there is none.
        delete FormDetails1::current();
        RunningSettings().Bericht = bericht;
        disconnect(false);
        EXPECT_EQ(detailsShown(), bericht);
    }
    EXPECT_TRUE(m_boxes.boxes.empty());
}

TEST_F(StatusDisplaysTest, TheLimitGaugeFollowsEveryTickWithTheEntrysMonth)
{
    AlarmLimitRecord &l = appState().CurrentAlarmLimit;
    l.Name = QStringLiteral("Provider");
    l.AlarmActiv = l.ZeitActiv = true;
    l.Zeit = 600;
    l.Warnung = 1;
    l.WarnungActiv = true;
    TickReading r;
    r.sessionSeconds = 10;
    // Already far above the limit of 600, so a gauge that read the month of all entries would warn
    // at once. Only the entry's own month counts here: 599 brings no box, 600 brings one.
    r.allMonthSeconds = 5000;
    r.entryMonthSeconds = 599;
    emit events().ticked(r);
    EXPECT_TRUE(m_boxes.boxes.empty());
    r.entryMonthSeconds = 600;
    emit events().ticked(r); // the window is not open: the gauge still warns
    ASSERT_EQ(m_boxes.boxes.size(), 1u);
    EXPECT_EQ(m_boxes.boxes[0].text, AppResources().LoadResString(157));
}

TEST_F(StatusDisplaysTest, TheGraphKeepsItsHistoryOnTheLineSpeedOfTheLastTick)
{
    RunningSettings().ModemSpeed = 0;
    appState().GraphHistory.reset();
    const GraphHistoryData empty = appState().GraphHistory;
    emit events().secondPassed(7200, 0); // no speed known yet: the history stands still
    EXPECT_EQ(appState().GraphHistory.rx, empty.rx);
    TickReading r;
    r.sample.bps = 57600; // 7200 bytes per second
    emit events().ticked(r);
    emit events().secondPassed(7200, 0);
    // 57600 bits per second are 7200 bytes, so 7200 received bytes fill the line, which gives the
    // value 15 at index 1.
    EXPECT_EQ(appState().GraphHistory.rx[1], 15);
}

TEST_F(StatusDisplaysTest, TheIdleAlertComesAndGoesOwnedByTheStatusWindowWhenThatIsOpen)
{
    emit events().idleWarning(true);
    QPointer<FormAlert> alert = FormAlert::current();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->parentWidget(), &mainWindow);
    emit events().idleWarning(false);
    flushDeletes();
    EXPECT_FALSE(alert);

    // Shown without an owner, so that the alert's parent can only be this window and not the main
    // window as above.
    FormAnzeige1 *status = FormAnzeige1::Show(nullptr);
    emit events().idleWarning(true);
    ASSERT_TRUE(FormAlert::current());
    EXPECT_EQ(FormAlert::current()->parentWidget(), status);
}

} // namespace
