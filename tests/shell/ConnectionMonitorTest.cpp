/*
 * Drives the connection monitor one poll at a time and checks what it does when a line comes up,
 * stays up, fails or ends. A test sets the connection count and state that the host reports, then
 * calls the timer handler directly, so no real time passes. The host writes its steps to a log as
 * short texts, and comparing that list checks both the steps and their order. Hooks on the host
 * and on the message boxes let a test change the line in the middle of a poll. Most tests begin
 * with connect(), which empties the log so that only the later steps remain.
 */
#include "MonitorFixture.h"

#include "platform/store/RegistryValue.h"
#include "services/DateValue.h"
#include "services/cRegistry.h"

namespace {

constexpr int32_t kDialling = ConnectionMonitor::RASCS_ConnectDevice;
constexpr int32_t kConnected = ConnectionMonitor::RASCS_Connected;
constexpr int32_t kDisconnected = ConnectionMonitor::RASCS_Disconnected;

class ConnectionMonitorTest : public MonitorTest {
protected:
    // Runs exactly one poll with the given report; a count of 0 means that no connection is
    // listed.
    void poll(int16_t count, int32_t state)
    {
        host.count = count;
        host.state = state;
        monitor.xTimerData_ThatTime();
    }
    // Connected, with the log of getting there dropped.
    void connect()
    {
        poll(1, kConnected);
        host.log.clear();
        host.trayIcons.clear();
    }
    void setDisConnectRun(int32_t value)
    {
        cRegistry reg(RegRoot::CurrentUser, "Software\\Brontel\\Global", "DisConnectRun");
        reg.setValueType(RegType::Dword);
        reg.setValue(value);
    }
    int32_t disConnectRun()
    {
        cRegistry reg(RegRoot::CurrentUser, "Software\\Brontel\\Global", "DisConnectRun");
        // A default outside the values used here tells a missing entry from a stored 0.
        reg.setDefault(-99);
        return reg.Value().toInt();
    }
};

TEST_F(ConnectionMonitorTest, DiallingThenConnectedRunsTheConnectHandlingInOrder)
{
    installWindows();
    QList<int32_t> states;
    QObject::connect(&events, &ConnectionEvents::stateChanged,
                     [&](int32_t state) { states << state; });
    appState().MailAccounts.Add("1");
    RunningSettings().ATimeOption = 0; // synchronise at connection set-up
    poll(1, kDialling);
    EXPECT_EQ(host.log, QStringList({"sound 1000"}));
    EXPECT_EQ(monitor.TrayFrame(), 101);
    // States 5 and 14 are signalled and remembered, yet they cause no sound and no other step.
    poll(1, 5); // intermediate states change nothing but the state seen
    poll(1, 14);
    EXPECT_EQ(host.log, QStringList({"sound 1000"}));
    EXPECT_EQ(monitor.LastRasState(), 14);

    host.clock = QDateTime(QDate(2001, 1, 1), QTime(18, 0));
    poll(1, kConnected);
    EXPECT_TRUE(appState().OnlineFlag);
    // The sound of dialling is still the first entry, as the log was not cleared. Totals and limit
    // are loaded before the connected event, so its receivers find the values of this entry.
    EXPECT_EQ(host.log,
              QStringList({"sound 1000", "baseline", "sound 1001", "start", "collect", "tick 500",
                           "totals T-Online", "limit T-Online", "connected T-Online", "mail load",
                           "sync on", "menu", "start list 1"}));
    // Days since 30 December 1899, with the time as a fraction: 1 January 2001 is 36892, and 18:00
    // is 18/24 = 0.75.
    EXPECT_DOUBLE_EQ(host.start, 36892.75);
    EXPECT_EQ(appState().CurrentAlarmLimit.Name, "T-Online");
    EXPECT_EQ(host.name, "T-Online");
    EXPECT_EQ(monitor.LastRasState(), kConnected);
    // A repeated state is not signalled again, so the list below ends with a single kConnected.
    poll(1, kConnected);
    EXPECT_EQ(states, QList<int32_t>({kDialling, 5, 14, kConnected}));
}

TEST_F(ConnectionMonitorTest, OnlineFramesRunOnePerPollAndTheIconIsHandedOverEveryPoll)
{
    poll(1, kDialling);
    connect();
    for (int i = 0; i < 10; ++i)
        poll(1, kConnected);
    // Frames 101 to 109 go round while online, so 109 is followed by 101; 100 is kept for offline.
    // The second 100 below shows that an unchanged icon is handed over as well.
    EXPECT_EQ(host.trayIcons, QList<int32_t>({102, 103, 104, 105, 106, 107, 108, 109, 101, 102}));
    poll(0, 0);
    poll(0, 0);
    EXPECT_EQ(host.trayIcons.mid(10), QList<int32_t>({100, 100}));
}

TEST_F(ConnectionMonitorTest, ConnectionUpAtStartIsTakenUpByTheFirstPoll)
{
    // No dialling state came before, yet the full connect handling has to run, including the
    // faster tick.
    poll(1, kConnected);
    EXPECT_TRUE(appState().OnlineFlag);
    EXPECT_EQ(host.rateMs, 500);
    EXPECT_TRUE(only({"sound"}) == QStringList({"sound 1001"}));
}

TEST_F(ConnectionMonitorTest, AnotherEntryLoadsItsOwnTotalsAndLimits)
{
    host.entry = "Arcor";
    host.totals = {1500, 1500, 60, 60};
    poll(1, kConnected);
    EXPECT_EQ(only({"totals", "limit"}), QStringList({"totals Arcor", "limit Arcor"}));
    // The figures the host read for Arcor have to arrive in the shared application state.
    EXPECT_EQ(appState().MonthTotals, (MonthTotalsData{1500, 1500, 60, 60}));
}

TEST_F(ConnectionMonitorTest, DisconnectLogsFirstThenSoundStartListMenuAndTheEvent)
{
    installWindows();
    connect();
    appState().StatusWindowOpen = true;
    host.duration = 3725;
    poll(1, kDisconnected);
    EXPECT_FALSE(appState().OnlineFlag);
    // The last figures are collected while the windows are still open; the baseline and the log
    // entry follow the disconnecting event. Sound, start list and menu come after the connection
    // is logged, and the disconnected event comes last.
    EXPECT_EQ(host.log,
              QStringList({"sync off", "tick 0", "collect", "disconnecting", "baseline", "log",
                           "sound 1002", "start list 2", "menu", "disconnected 3725 s"}));
    EXPECT_EQ(monitor.TrayFrame(), 100);
    EXPECT_EQ(host.trayIcons.last(), 100);
    EXPECT_EQ(host.duration, 3725);
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(ConnectionMonitorTest, AConnectionListedWhileTheWindowsCloseIsNotTakenForTheEndedOne)
{
    installWindows();
    connect();
    host.duration = 3725;
    // The status window's closing runs events: a dial made meanwhile brings up the next
    // connection, which a later collect would take up with its first second.
    bool nextUp = false;
    // The disconnecting event marks the moment from which a collect would already see the next
    // connection.
    QObject::connect(&events, &ConnectionEvents::disconnecting, [&] { nextUp = true; });
    // The collect's save refreshes an open details window, as every save of a line online.
    bool savedOnline = false;
    QObject::connect(&events, &ConnectionEvents::recordSaved,
                     [&] { savedOnline = appState().OnlineFlag; });
    // A collect after that moment would replace 3725 by 1. The test therefore holds only if the
    // figures are taken before the event goes out.
    host.onCollect = [&] {
        if (nextUp)
            host.duration = 1;
        emit events.recordSaved();
    };
    poll(1, kDisconnected);
    EXPECT_TRUE(nextUp);
    // The save during the collect must still see the line as online; the flag falls afterwards.
    EXPECT_TRUE(savedOnline);
    EXPECT_FALSE(appState().OnlineFlag);
    EXPECT_TRUE(host.log.contains("disconnected 3725 s"));
    EXPECT_EQ(host.duration, 3725);
}

TEST_F(ConnectionMonitorTest, ConnectionGoneFromTheListIsHandledAtTheNextPoll)
{
    connect();
    // The line vanishes without ever reporting a disconnected state, so the empty list alone has
    // to end it.
    poll(0, 0);
    EXPECT_FALSE(appState().OnlineFlag);
    EXPECT_TRUE(host.log.contains("log"));
    EXPECT_EQ(monitor.LastRasState(), 0);
    EXPECT_EQ(monitor.TrayFrame(), 100);
    host.log.clear();
    poll(0, 0); // offline and no connection: nothing more
    EXPECT_TRUE(host.log.isEmpty());
}

TEST_F(ConnectionMonitorTest, ConnectionsOfUnderTwoSecondsAreLoggedWithTheTimeSinceTheirStart)
{
    connect();
    host.duration = 1;
    host.clock = host.clock.addSecs(42);
    poll(0, 0);
    // The counted second is below two, so the time since the start takes its place: the clock
    // moved on by 42 seconds. The 3725 of the other tests is kept.
    EXPECT_EQ(host.duration, 42);
}

TEST_F(ConnectionMonitorTest, FailedDialLogsNothingButRebuildsTheMenuAndActsAfterwards)
{
    setDisConnectRun(2);
    boxes.answers = {2};
    poll(1, kDialling);
    host.log.clear();
    poll(1, kDisconnected);
    // The line was never online, so there is no closing sound, no log entry and no start list. The
    // question about shutting down still comes.
    EXPECT_EQ(host.log, QStringList({"menu"}));
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].style, 33);
    EXPECT_EQ(boxes.boxes[0].timeout, 10);
    EXPECT_EQ(monitor.TrayFrame(), 100);
}

TEST_F(ConnectionMonitorTest, ActionAfterAConnection)
{
    // Stored 0 asks nothing, 1 asks once and falls back to 0, and 2 asks after each connection and
    // stays. Answer 1 shuts down, answer 2 does not.
    struct Case {
        int32_t stored;
        int16_t answer;
        bool asked;
        bool shutDown;
        int32_t storedAfter;
    } cases[] = {
        {0, 1, false, false, 0}, {1, 2, true, false, 0}, {1, 1, true, true, 0},
        {2, 1, true, true, 2},   {2, 2, true, false, 2},
    };
    for (const Case &c : cases) {
        // Shows the case as two digits: stored 2 with answer 1 reads 21.
        SCOPED_TRACE(c.stored * 10 + c.answer);
        setDisConnectRun(c.stored);
        boxes.boxes.clear();
        // Set anew for each case, because the first one asks nothing and leaves its answer unused.
        boxes.answers = {c.answer};
        int32_t storedWhileAsked = -1;
        // Reads the setting while the question is open: a stored 1 must already be 0 by then,
        // whatever the answer will be.
        boxes.whileOpen = [&](const RecordingBoxes::Box &) { storedWhileAsked = disConnectRun(); };
        connect();
        poll(0, 0);
        EXPECT_EQ(boxes.boxes.size(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(boxes.boxes[0].text, AppResources().LoadResString(147));
            EXPECT_EQ(storedWhileAsked, c.storedAfter);
        }
        EXPECT_EQ(host.log.contains("shut down"), c.shutDown);
        EXPECT_EQ(disConnectRun(), c.storedAfter);
    }
}

TEST_F(ConnectionMonitorTest, ErrorsOfTheDisconnectHandlingAreShownAfterItsOtherSteps)
{
    setDisConnectRun(1);
    connect();
    host.failing = "log";
    int boxesWhenShutDownAsked = -1;
    // Style 33 picks out the question from the error box with style 16, and the count taken at
    // that moment tells which of the two opened first.
    boxes.whileOpen = [&](const RecordingBoxes::Box &b) {
        if (b.style == 33)
            boxesWhenShutDownAsked = boxes.boxes.size();
    };
    poll(0, 0);
    EXPECT_EQ(only({"sound", "start list", "menu"}),
              QStringList({"sound 1002", "start list 2", "menu"}));
    ASSERT_EQ(boxes.boxes.size(), 2);
    EXPECT_EQ(boxesWhenShutDownAsked, 1); // the question came first
    EXPECT_TRUE(boxes.boxes[1].text.contains("(Main - xTimerData)"));
    EXPECT_EQ(boxes.boxes[1].style, 16);
}

TEST_F(ConnectionMonitorTest, AConnectionThatEndsWhileTheTotalsAreReadKeepsItsTimeAndCounts)
{
    host.clock = QDateTime(QDate(2001, 1, 1), QTime(18, 0));
    // Runs inside the first poll, between the start of the connect handling and its end, so the
    // line is already gone before that poll returns.
    host.onReadTotals = [&] {
        // A long log: the line is counted meanwhile, then it drops.
        EXPECT_EQ(host.rateMs, 500);
        host.clock = host.clock.addSecs(30);
        host.count = 0;
        // The tick goes on while the poll waits here: the line that has gone is not idle.
        for (int i = 0; i < 4; ++i)
            tick.xTimerRate_ThatTime();
    };
    poll(1, kConnected);
    EXPECT_DOUBLE_EQ(host.start, 36892.75); // the moment it came up, not after the read
    host.log.clear();
    // Only this next poll notices the empty list and ends the connection; its 30 seconds are those
    // the clock moved during the read.
    monitor.xTimerData_ThatTime();
    EXPECT_FALSE(appState().OnlineFlag);
    EXPECT_EQ(host.duration, 30);
    EXPECT_EQ(host.idle, 0);
    EXPECT_EQ(appState().IdleSeconds, 0);
    EXPECT_TRUE(host.log.contains("log"));
}

TEST_F(ConnectionMonitorTest, AnErrorInTheConnectHandlingIsShownAndTheHandlingGoesOn)
{
    // Filled beforehand so that a failed read is seen to clear the old figures instead of leaving
    // them for the new connection.
    appState().MonthTotals = {1, 2, 3, 4};
    host.failing = "totals";
    poll(1, kConnected);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_TRUE(boxes.boxes[0].text.contains("(Main - xTimerData)"));
    EXPECT_EQ(appState().MonthTotals, MonthTotalsData());
    EXPECT_EQ(host.log.last(), "start list 1");
}

TEST_F(ConnectionMonitorTest, APollThatStartsWhileOneWaitsDoesNothing)
{
    int nested = 0;
    host.failing = "totals";
    // The failing step opens a box in the middle of the poll, which is where another timer tick
    // could arrive. The state changes to disconnected first, so a nested poll that did act would
    // end the connection.
    boxes.whileOpen = [&](const RecordingBoxes::Box &) {
        EXPECT_TRUE(monitor.MonitorBusy());
        host.state = kDisconnected;
        monitor.xTimerData_ThatTime();
        ++nested;
    };
    poll(1, kConnected);
    EXPECT_EQ(nested, 1);
    EXPECT_TRUE(appState().OnlineFlag); // the nested poll did not disconnect
    // The busy mark has to fall once the outer poll is done, or later polls would do nothing.
    EXPECT_FALSE(monitor.MonitorBusy());
}

TEST_F(ConnectionMonitorTest, BackToConnectedWhileOnlineTakesOnlyANewBaseline)
{
    connect();
    // Another state while online does not count as an end; the return to connected then brings no
    // second sound, start or loading of totals.
    poll(1, 21);
    poll(1, kConnected);
    EXPECT_EQ(host.log, QStringList({"baseline"}));
    EXPECT_TRUE(appState().OnlineFlag);
}

TEST_F(ConnectionMonitorTest, MailNotifierStaysForOfflineChecksAndGoesOtherwise)
{
    installWindows();
    appState().MailAccounts.Add("1");
    for (bool offline : {false, true}) {
        SCOPED_TRACE(offline);
        appState().MailAccounts.OFFLINE = offline;
        appState().MailNotifierLoaded = offline; // the start-up loads it for offline checks
        // Clears the log as well, so the second round cannot find the unloading of the first.
        connect();
        poll(0, 0);
        EXPECT_EQ(host.log.contains("mail unload"), !offline);
    }
}

} // namespace
