/*
 * Tests the measuring tick against a fake host, with no timer and no real line. The fixture lets
 * the poll see a connection, then each test changes the host's byte counters and calls the tick,
 * which works on the difference since its last reading. One tick stands for half a second and two
 * make a graph point. Results are read from the host's log, the events, the recorded boxes and the
 * idle times. The clock moves only in waits, so tick counts alone decide when a limit is reached.
 */
#include "MonitorFixture.h"

#include <QCoreApplication>

#include <utility>

namespace {

class MeasurementTickTest : public MonitorTest {
protected:
    void SetUp() override
    {
        MonitorTest::SetUp();
        installWindows();
        RunningSettings().StatusON = false;
        // Online, with the first tick of the connection behind us.
        host.count = 1;
        host.state = ConnectionMonitor::RASCS_Connected;
        monitor.xTimerData_ThatTime();
        // Set after the poll and before the first tick, which takes them as the starting point and
        // not as 120000 bytes of traffic.
        host.rx = 100000;
        host.tx = 20000;
        tick.xTimerRate_ThatTime();
        tick.xTimerRate_ThatTime(); // the next tick begins a second
        // The second tick above had no traffic and already counted as idle. Cleared, so that a
        // test can turn ticks into seconds without an offset.
        appState().IdleSeconds = 0;
        host.idle = 0;
        host.log.clear();
    }
    // One tick with these many bytes received and sent since the last.
    void tickWith(int64_t received, int64_t sent)
    {
        host.rx += received;
        host.tx += sent;
        tick.xTimerRate_ThatTime();
    }
    // Two ticks are a second, so 120 make one minute of the idle settings.
    void idleTicks(int n)
    {
        for (int i = 0; i < n; ++i)
            tickWith(0, 0);
    }
};

// The tolerance is an exclusive limit for each direction by itself: 34 is idle and 35 is not,
// while 34 both ways is idle although the sum is 68. A counter that goes back counts as idle, not
// as traffic.
TEST_F(MeasurementTickTest, IdleBelowTheToleranceInBothDirections)
{
    struct Case {
        int64_t rx, tx;
        bool idle;
    } cases[] = {{34, 0, true},  {35, 0, false}, {0, 34, true},
                 {0, 35, false}, {34, 34, true}, {-5, 0, true}};
    RunningSettings().LeerlaufToleranz = 35;
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.rx).arg(c.tx).toStdString());
        appState().IdleSeconds = 10;
        host.idle = 0;
        tickWith(c.rx, c.tx);
        // Half seconds are exact in binary floating point, so the sums can be compared for
        // equality.
        EXPECT_EQ(appState().IdleSeconds, c.idle ? 10.5 : 0);
        EXPECT_EQ(host.idle, c.idle ? 0.5 : 0);
    }
}

TEST_F(MeasurementTickTest, FirstTickOfAConnectionIsNeitherIdleNorTraffic)
{
    // The previous connection ended at 120000 bytes; the new one starts at 5 and at 9000000.
    for (int64_t first : {int64_t(5), int64_t(9000000)}) {
        // The poll must see the line down in between; otherwise it would take the new counters for
        // the same connection going on.
        host.state = ConnectionMonitor::RASCS_Disconnected;
        monitor.xTimerData_ThatTime();
        host.state = ConnectionMonitor::RASCS_Connected;
        monitor.xTimerData_ThatTime();
        host.rx = first;
        host.tx = 0;
        host.idle = 0;
        host.log.clear();
        tick.xTimerRate_ThatTime();
        tick.xTimerRate_ThatTime(); // no traffic since the first: idle
        EXPECT_EQ(host.idle, 0.5);
        // Neither a counter below the old one nor one far above it may reach the graph. Measured
        // against the old connection, the first tick would show a jump.
        EXPECT_EQ(only({"graph"}), QStringList({"graph 0 0"}));
    }
}

// The slot runs inside the outer tick, so the inner ticks change the idle time under it. On the
// same connection 7 + 3 * 0.5 + 0.5 gives 9; after a reconnect the time starts at 0 and gives 2. A
// tick that wrote back the value it had read before waiting would lose the inner ticks.
TEST_F(MeasurementTickTest, ATickThatWaitedInABoxAddsToTheIdleTimeOfNow)
{
    // The first idle tick waits in a box of a display (the limit warning) while three idle
    // ticks run, or while the line drops and another connection comes up.
    for (const bool reconnect : {false, true}) {
        SCOPED_TRACE(reconnect ? "reconnect" : "same connection");
        host.idle = 7;
        bool waiting = false;
        const QMetaObject::Connection box =
            QObject::connect(&events, &ConnectionEvents::ticked, [&] {
                // The inner ticks emit the same signal; without this guard the slot would call
                // itself without end.
                if (std::exchange(waiting, true))
                    return;
                if (reconnect) {
                    host.count = 0;
                    monitor.xTimerData_ThatTime();
                    host.count = 1;
                    monitor.xTimerData_ThatTime();
                    tick.xTimerRate_ThatTime(); // the first tick of the new connection
                }
                idleTicks(3);
            });
        tickWith(0, 0);
        // The slot refers to waiting, which ends with this pass, and would also run again in the
        // next one.
        QObject::disconnect(box);
        EXPECT_EQ(host.idle, reconnect ? 2.0 : 9.0);
    }
}

TEST_F(MeasurementTickTest, DifferencesAreSixtyFourBit)
{
    // This is 6442450944, more than 32 bits can hold. The two ticks after it absorb the jump and
    // complete a graph pair, so the next difference starts on a fresh second.
    host.rx = int64_t(3) << 31;
    idleTicks(2);
    host.log.clear();
    tickWith(40000, 1000);
    tickWith(0, 0);
    EXPECT_EQ(only({"graph"}), QStringList({"graph 40000 1000"}));
}

TEST_F(MeasurementTickTest, OneGraphPointPerTwoTicksWithTheBytesOfBoth)
{
    // The pairs are 100 + 300 and 10 + 30, then 1000 + 7 and 0 + 3. They fall this way only
    // because SetUp ended on a complete pair.
    tickWith(100, 10);
    tickWith(300, 30);
    tickWith(1000, 0);
    tickWith(7, 3);
    EXPECT_EQ(only({"graph"}), QStringList({"graph 400 40", "graph 1007 3"}));
}

TEST_F(MeasurementTickTest, LimitGaugeEveryTickWithTheEntrysMonth)
{
    appState().MonthTotals = {1e6, 5000, 7200, 600};
    host.duration = 60;
    tickWith(0, 0);
    // The running connection is added to the entry's stored month: 600 + 60 seconds, and 5000 +
    // 100000 + 20000 bytes. One tick is enough, unlike for the graph.
    EXPECT_EQ(only({"gauge"}), QStringList({"gauge 660 125000"}));
}

TEST_F(MeasurementTickTest, IdleAlertOpensAtTheWarningTimeAndClosesAtTheFirstTraffic)
{
    RunningSettings().LeerLaufMSG_ZEIT1 = 5;
    RunningSettings().LeerlaufOFF_ON = false;
    appState().IdleSeconds = 0;
    // Five minutes are 600 ticks, so this stops half a second short of the warning.
    idleTicks(599);
    EXPECT_EQ(appState().IdleSeconds, 299.5);
    EXPECT_FALSE(appState().AlertWindowOpen);
    idleTicks(1);
    EXPECT_TRUE(appState().AlertWindowOpen);
    EXPECT_EQ(only({"alert"}), QStringList({"alert show"}));
    idleTicks(3);
    EXPECT_EQ(only({"alert"}).size(), 1); // shown once
    tickWith(500, 0);
    EXPECT_FALSE(appState().AlertWindowOpen);
    EXPECT_EQ(only({"alert"}), QStringList({"alert show", "alert unload"}));
}

// 150 s are well past both one-minute limits. With both functions off, the idle time that drives
// them is held at zero, so switching one on later does not act at once on old idle time.
TEST_F(MeasurementTickTest, WithWarningAndHangUpOffIdleTimeStaysZero)
{
    RunningSettings().LeerLaufMSG_ON = false;
    RunningSettings().LeerlaufOFF_ON = false;
    RunningSettings().LeerLaufMSG_ZEIT1 = 1;
    RunningSettings().LeerlaufOFF_ZEIT = 1;
    idleTicks(300);
    EXPECT_EQ(appState().IdleSeconds, 0);
    EXPECT_EQ(host.idle, 150); // the connection's own idle time still counts
    EXPECT_TRUE(only({"alert", "hang up", "sync"}).isEmpty());
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(MeasurementTickTest, AutomaticHangUpAfterTheDisconnectTime)
{
    RunningSettings().LeerLaufMSG_ON = false;
    RunningSettings().LeerlaufOFF_ZEIT = 7;
    idleTicks(839);
    EXPECT_TRUE(boxes.boxes.isEmpty());
    // The first two attempts leave the connection listed, so the loop has to go on until the third
    // removes it.
    host.hangUpsToDrop = 3;
    idleTicks(1); // IdleSeconds reaches 420: the notice, left alone, answers OK
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].text, AppResources().LoadResString(730));
    EXPECT_EQ(boxes.boxes[0].style, 70);
    EXPECT_EQ(boxes.boxes[0].timeout, 5);
    EXPECT_EQ(only({"hang up"}), QStringList({"hang up 0", "hang up 0", "hang up 0"}));
    EXPECT_EQ(appState().IdleSeconds, 0);
    EXPECT_FALSE(tick.HangUpQuestionOpen());
}

TEST_F(MeasurementTickTest, CancelRestartsTheIdleTime)
{
    RunningSettings().LeerLaufMSG_ON = false;
    RunningSettings().LeerlaufOFF_ZEIT = 7;
    // One answer only: the first notice is cancelled, and the second one falls back to OK.
    boxes.answers = {2};
    idleTicks(840);
    EXPECT_EQ(boxes.boxes.size(), 1);
    EXPECT_TRUE(only({"hang up"}).isEmpty());
    EXPECT_EQ(appState().IdleSeconds, 0);
    // The full seven minutes run again after the cancel; 839 ticks are still one short.
    idleTicks(839);
    EXPECT_EQ(boxes.boxes.size(), 1);
    idleTicks(1);
    EXPECT_EQ(boxes.boxes.size(), 2);
}

TEST_F(MeasurementTickTest, TicksWhileTheNoticeWaitsNeitherAskAgainNorKeepTheAlert)
{
    RunningSettings().LeerLaufMSG_ZEIT1 = 1;
    RunningSettings().LeerlaufOFF_ZEIT = 2;
    idleTicks(239); // alert open since 120 idle ticks
    ASSERT_TRUE(appState().AlertWindowOpen);
    // The hook runs while the tick that opened the notice is still waiting. The four ticks inside
    // it are past both limits, yet they must open no second notice and must close the alert.
    boxes.whileOpen = [&](const RecordingBoxes::Box &) {
        for (int i = 0; i < 4; ++i)
            tickWith(0, 0);
        EXPECT_FALSE(appState().AlertWindowOpen);
        EXPECT_TRUE(tick.HangUpQuestionOpen());
    };
    boxes.answers = {2};
    idleTicks(1);
    EXPECT_EQ(boxes.boxes.size(), 1);
    EXPECT_FALSE(tick.HangUpQuestionOpen());
}

TEST_F(MeasurementTickTest, PollDuringTheHangUpLoopEndsTheConnection)
{
    RunningSettings().LeerLaufMSG_ON = false;
    RunningSettings().LeerlaufOFF_ZEIT = 1;
    host.hangUpsToDrop = 2;
    // The line goes while the loop waits; the poll sees it and runs the disconnect handling.
    host.onProcessEvents = [&] { monitor.xTimerData_ThatTime(); };
    idleTicks(120);
    EXPECT_FALSE(appState().OnlineFlag);
    EXPECT_EQ(host.rateMs, 0);
    EXPECT_EQ(only({"hang up", "log"}), QStringList({"hang up 0", "hang up 0", "log"}));
    host.log.clear();
    tick.xTimerRate_ThatTime(); // offline: nothing
    EXPECT_TRUE(host.log.isEmpty());
}

TEST_F(MeasurementTickTest, ALineThatWillNotDropEndsTheLoopWithAMessage)
{
    RunningSettings().LeerlaufOFF_ZEIT = 1;
    RunningSettings().LeerLaufMSG_ON = false;
    host.hangUpsToDrop = -1;
    const QDateTime before = host.clock;
    idleTicks(120);
    EXPECT_EQ(host.hangUps, MeasurementTick::kHangUpAttempts);
    // A wait of 250 ms lies between two attempts and none follows the last, hence one less than
    // the attempts. Idle ticks do not move this clock.
    EXPECT_EQ(before.msecsTo(host.clock), 250 * (MeasurementTick::kHangUpAttempts - 1));
    ASSERT_EQ(boxes.boxes.size(), 2);
    EXPECT_EQ(boxes.boxes[1].text, "The connection could not be hung up.");
    EXPECT_FALSE(tick.HangUpQuestionOpen());
}

TEST_F(MeasurementTickTest, SynchronisationStartsInIdleTimeAndStopsAtTraffic)
{
    RunningSettings().ATimeOption = 1;
    idleTicks(10);
    // The limit is exclusive: 10 ticks are 5.0 s, the eleventh makes 5.5 s.
    EXPECT_FALSE(host.syncOn); // 5 seconds are not yet above 5
    idleTicks(1);
    EXPECT_TRUE(host.syncOn);
    tickWith(1000, 0);
    EXPECT_FALSE(host.syncOn);

    appState().SyncedToday = true;
    idleTicks(20);
    EXPECT_FALSE(host.syncOn);

    // Nor after the system refused to set the clock in this run.
    appState().SyncedToday = false;
    appState().SyncRefusal = "refused";
    // Traffic sets the idle time back, so the 20 ticks cross the limit anew and only the refusal
    // can hold the synchronisation off.
    tickWith(1000, 0);
    idleTicks(20);
    EXPECT_FALSE(host.syncOn);
}

TEST_F(MeasurementTickTest, EachTickTellsItsReadingAndTheLinesActivity)
{
    QList<TickReading> readings;
    QStringList activity;
    QObject::connect(&events, &ConnectionEvents::ticked,
                     [&](const TickReading &r) { readings << r; });
    QObject::connect(&events, &ConnectionEvents::lineActivity, [&](bool idle, bool blink) {
        activity << QStringLiteral("%1 %2").arg(idle ? "idle" : "traffic").arg(blink);
    });
    appState().MonthTotals = {1000, 100, 7200, 600};
    RunningSettings().ModemSpeed = 56000;
    host.duration = 10;
    host.rx = 1000;
    host.tx = 0;
    host.name = "T-Online";
    // Takes up the counters just set, so that the next tick measures exactly 1000 and 60 bytes
    // from here.
    tick.xTimerRate_ThatTime();
    readings.clear();
    activity.clear();
    tickWith(1000, 60);
    ASSERT_EQ(readings.size(), 1);
    // Refers into the list, which later ticks append to, so it is read before the idle ticks
    // below.
    const TickReading &r = readings[0];
    EXPECT_EQ(r.sample.ConnectionName, "T-Online");
    EXPECT_EQ(r.sample.BytesReceived, 2000);
    // Rates are per second: 1000 bytes in half a second are 2000, and 60 are 120.
    EXPECT_EQ(r.receiveRate, 2000);
    EXPECT_EQ(r.sendRate, 120);
    EXPECT_EQ(r.modemSpeed, 56000);
    EXPECT_EQ(r.sessionSeconds, 10);
    EXPECT_EQ(r.entryMonthSeconds, 610);
    EXPECT_EQ(r.allMonthSeconds, 7210);
    // 2000 received and 60 sent; the month values add the stored 100 bytes of the entry and 1000
    // of all entries.
    EXPECT_EQ(r.sessionBytes, 2060);
    EXPECT_EQ(r.entryMonthBytes, 2160);
    EXPECT_EQ(r.allMonthBytes, 3060);
    EXPECT_EQ(activity, QStringList({"traffic 0"}));
    activity.clear();
    idleTicks(2);
    EXPECT_EQ(activity, QStringList({"idle 1", "idle 0"}));
}

TEST_F(MeasurementTickTest, AnErrorIsShownAndTheTickGoesOn)
{
    host.failing = "collect";
    tickWith(1000, 0);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_TRUE(boxes.boxes[0].text.contains("(Main - xTimerRate)"));
    EXPECT_EQ(host.log.first(), "clear error");
    // The gauge comes after the failed step, so it shows that the tick was not broken off.
    EXPECT_EQ(only({"gauge"}).size(), 1);
}

TEST_F(MeasurementTickTest, OfflineTickDoesNothing)
{
    // The host still lists a connected line; the flag alone decides.
    appState().OnlineFlag = false;
    tick.xTimerRate_ThatTime();
    EXPECT_TRUE(host.log.isEmpty());
}

} // namespace

namespace {

TEST_F(MeasurementTickTest, HangUpStopsOnceTheConnectionIsDownThoughStillListed)
{
    RunningSettings().LeerLaufMSG_ON = false;
    RunningSettings().LeerlaufOFF_ZEIT = 1;
    host.hangUpsToDrop = -1; // stays listed, as a line does for a moment after it ended
    host.onProcessEvents = [&] {
        if (host.hangUps > 0)
            host.state = ConnectionMonitor::RASCS_Disconnected;
    };
    idleTicks(120);
    // The connection stays listed, so only its state can end the loop after one attempt. A loop
    // that went by the list would use up its attempts and then show the failure message as a
    // second box.
    EXPECT_EQ(host.hangUps, 1);
    EXPECT_EQ(boxes.boxes.size(), 1); // the notice only
}

} // namespace
