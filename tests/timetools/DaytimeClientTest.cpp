/*
 * Runs time queries, synchronisation and the automatic retry against small servers on the loopback
 * address. A test points DaytimePort() at its server and either queries a record directly or,
 * through use(), stores it as the selected server for SyncSystemTime() and AutoSyncRetry(). The
 * resulting time goes to a RecordingSystemTime, which notes it and moves the test's clock, not the
 * computer's. Tests of the retry schedule call simulateTime() first, so that an hour of ticks
 * takes moments. Port, schedule, application state and the replaced services belong to the whole
 * process, so TearDown puts them back after each test.
 */
#include "DaytimeServer.h"
#include "DaytimeService.h"
#include "TimeToolsFixture.h"

#include "dialup/cRAS_Data.h"
#include "platform/system/EventWait.h"
#include "platform/system/SystemTime.h"
#include "services/AppState.h"
#include "services/Resources.h"
#include "services/SettingsStore.h"
#include "status/FormAnzeige1.h"
#include "status/ImageElement.h"
#include "status/ShellWindows.h"
#include "timetools/AutoSync.h"
#include "timetools/DaytimeClient.h"
#include "timetools/TimeServers.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

// Writes server number with its four values.
void writeServer(int number, const QString &url, const QString &ip, const QString &name, int type)
{
    // Number 1 gives the section Listen\TimeServer\1, the entry that use() selects afterwards.
    const QString section = QStringLiteral("Listen\\TimeServer\\%1").arg(number);
    WriteSetting(section, "HostURL", url);
    WriteSetting(section, "HostIP", ip);
    WriteSetting(section, "Name", name);
    WriteSetting(section, "Type", QString::number(type));
}

// Seconds from the expected value to the value got; a loaded machine may add one.
int64_t lateBy(double got, const QDateTime &expected)
{
    // Negative when the value got is earlier than expected. Callers check both ends, 0 and 1, so a
    // result that runs ahead of or behind the server is caught.
    return DateValue::wholeSecondsBetween(DateValue::fromDateTime(expected), got);
}

// Wall and steady time move together, and only when told: a simulated hour passes at once.
class SimulatedClock : public StandingClock {
public:
    // Starts at 0 whatever the wall time is, so steady times in the tests read as milliseconds
    // since the simulation began.
    int64_t steadyMs() const override { return steady; }
    // Passing time moves both clocks by the same amount, while setting the clock changes ms alone.
    // Code that measures a wait by steady time is therefore not misled when the wall clock jumps.
    void advanceMs(int64_t d)
    {
        steady += d;
        ms += d;
    }
    std::atomic<int64_t> steady{0};
};

// A pause moves the simulated clock and lets the events run.
class ClockWait : public EventWait {
public:
    explicit ClockWait(SimulatedClock &clock) : m_clock(clock) {}
    // Time moves before the events run, so a handler called from here already sees the time after
    // the pause. The cancel argument is not looked at: a pause is always carried out in full.
    bool pause(int ms, const RunCancel *) override
    {
        m_clock.advanceMs(ms);
        QCoreApplication::processEvents();
        return true;
    }

private:
    SimulatedClock &m_clock;
};

// The shell's retry timer as Qt runs it: a tick every 5 seconds while it runs, a tick that
// falls due while the one before still runs left out.
struct RetryTimer {
    SimulatedClock &clock;
    bool running = true;
    int64_t next = 5000;
    // endMs is a point on the steady clock, not a duration; to go on from the present, callers add
    // clock.steady. The loop also ends as soon as AutoSyncRetry calls the stop function.
    void runUntil(int64_t endMs)
    {
        while (running && next <= endMs) {
            clock.advanceMs(next - clock.steady);
            AutoSyncRetry([this] { running = false; });
            // Taken from the clock after the tick, because an attempt may have moved it. One that
            // ends at 7200 gives (7200 / 5000 + 1) * 5000 = 10000; one that waits from 5000 to
            // 10000 gives 15000, so the tick at 10000 is left out.
            next = (clock.steady / 5000 + 1) * 5000;
        }
    }
};

// Fixture with a recording system time in place of the real one, a port that tests may redirect,
// and helpers for the selected server and for simulated time.
class Daytime : public TimeToolsTest {
protected:
    void SetUp() override
    {
        TimeToolsTest::SetUp();
        // DaytimePort() is one value for the whole process; tests overwrite it with their server's
        // port, so the old one is kept for TearDown.
        m_oldPort = DaytimePort();
        auto setter = std::make_unique<RecordingSystemTime>();
        // The plain pointer is taken before the ownership moves to ProcessInstance, and is good
        // until TearDown resets that instance. The onSet function looks up m_clock when it runs,
        // so it also moves a clock put in later by simulateTime().
        m_setter = setter.get();
        // A real setting moves the clock to the moment set.
        m_setter->onSet = [this](int64_t ms) { m_clock->ms = ms; };
        ProcessInstance<SystemTime>::set(std::move(setter));
    }
    void TearDown() override
    {
        // Without these resets the failure count, a stored refusal or the online state of one test
        // would decide whether the next one asks its server at all. The base fixture is cleaned up
        // last, the reverse of SetUp.
        DaytimePort() = m_oldPort;
        ProcessInstance<AutoSyncSchedule>::reset();
        ProcessInstance<EventWait>::reset();
        ProcessInstance<SystemTime>::reset();
        ProcessInstance<AppState>::reset();
        ProcessInstance<cRAS_Data>::reset();
        ShellWindows::reset();
        TimeToolsTest::TearDown();
    }
    TimeServerRecord server(int type, const QString &ip = "127.0.0.1")
    {
        TimeServerRecord s;
        // Names under .invalid never resolve, so a query that took the host name instead of the
        // address would fail.
        s.HostURL = "unused.invalid";
        s.HostIP = ip;
        s.Name = "test";
        s.Type = int16_t(type);
        return s;
    }
    // Points the queries at the server and makes it the selected one.
    void use(const DaytimeServer &srv, int type)
    {
        // May be called again in the same test: it writes over server 1 and moves the port, which
        // is how a test goes from a bad server to a good one. The entry is written before it is
        // selected.
        DaytimePort() = srv.port();
        writeServer(1, "unused.invalid", "127.0.0.1", "Loopback", type);
        SelectTimeServer(1);
    }

    // The computer clock 10 s slow against srv, a UTC server (kUtcAnswer), online since
    // 15:00; returns the start of the connection.
    static constexpr const char *kUtcAnswer =
        "61025 26-12-16 15:12:34 00 0 0 123.4 UTC(NIST) *\r\n";
    double tenSecondsSlowOnline(const DaytimeServer &srv)
    {
        // The clock shows 15:12:24 and the answer says 15:12:34. After a correct setting the start
        // must move from 15:00:00 to 15:00:10, so that the time online stays the same.
        m_clock->setUtc(utcAt(2026, 12, 16, 15, 12, 24));
        use(srv, 0);
        appState().OnlineFlag = true;
        const double start = dateValue(2026, 12, 16, 15, 0, 0);
        RASData().setZeit_Start(start);
        return start;
    }
    // Time passes only as the test or a pause moves it.
    SimulatedClock *simulateTime()
    {
        auto clock = std::make_unique<SimulatedClock>();
        SimulatedClock *c = clock.get();
        // Wall time is carried over from the clock being replaced, and m_clock is then turned to
        // the new one, so the fixture's helpers go on working. Call this before anything that
        // keeps a pointer to the clock.
        c->ms = m_clock->ms.load();
        m_clock = c;
        ProcessInstance<Clock>::set(std::move(clock));
        // The wait holds a reference to the clock, so the clock must outlive it; TearDown drops
        // the wait before the base fixture cleans up.
        ProcessInstance<EventWait>::set(std::make_unique<ClockWait>(*c));
        return c;
    }

    int32_t m_oldPort = 13;
    RecordingSystemTime *m_setter = nullptr;
};

TEST_F(Daytime, AnswersOfEveryTypeFromALoopbackServer)
{
    // The server's type decides how the text is read, not the text itself: the CET line is a time
    // for type 2 and none for type 1.
    struct Case {
        const char *answer;
        int type;
        double value;
    } cases[] = {
        {"61025 26-12-16 15:12:34 00 0 0 123.4 UTC(NIST) *\r\n", 0,
         dateValue(2026, 12, 16, 15, 12, 34)},
        {"Wed Dec 16 15:12:34 2026\r\n", 1, dateValue(2026, 12, 16, 15, 12, 34)},
        {"Wed Dec 16 16:12:34 CET 2026\r\n", 2, dateValue(2026, 12, 16, 16, 12, 34)},
        // Broken, cut-off and empty answers.
        {"Wed Dec 16 16:12:34 CET 2026\r\n", 1, 0},
        {"Wed Dec 16 15:1", 1, 0},
        {"\xff\xfe\x00garbage\r\n", 0, 0},
        {" \r\n", 1, 0},
        {"Wed Dec 16 15:12:34 2026\r\n", 3, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        DaytimeServer srv(QByteArray(c.answer));
        DaytimePort() = srv.port();
        const double got = QueryTimeServer(server(c.type));
        if (c.value == 0) {
            EXPECT_EQ(got, 0);
        } else {
            // At once, or a second later on a busy machine.
            const int64_t late = DateValue::wholeSecondsBetween(c.value, got);
            EXPECT_GE(late, 0);
            EXPECT_LE(late, 1);
        }
        // One connection in each case, the failed ones too: a query does not ask again by itself,
        // and an unknown type such as 3 gives no time only after the server was asked.
        EXPECT_EQ(srv.connections(), 1);
    }
}

TEST_F(Daytime, TheAddressWinsOverTheHostNameUnlessBlank)
{
    DaytimeServer srv("Wed Dec 16 15:12:34 2026\r\n");
    DaytimePort() = srv.port();
    // An address of blanks counts as none, so the host name is used, with the blanks around it
    // removed.
    TimeServerRecord s = server(1, "   ");
    s.HostURL = " 127.0.0.1 ";
    EXPECT_NE(QueryTimeServer(s), 0);
    // Here the host name is again the one that cannot resolve, so a result proves that the address
    // was used, also without its blanks.
    s = server(1, "  127.0.0.1 ");
    EXPECT_NE(QueryTimeServer(s), 0);
    EXPECT_EQ(srv.connections(), 2);
}

TEST_F(Daytime, SilentClosingAndLateServersFailAfterTheWait)
{
    // This server accepts and has nothing to say; an empty answer is no time.
    DaytimeServer closing{QByteArray()};
    DaytimePort() = closing.port();
    EXPECT_EQ(QueryTimeServer(server(1)), 0);

    DaytimeServer silent;
    silent.silent = true;
    DaytimePort() = silent.port();
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(QueryTimeServer(server(1)), 0);
    // Real time is measured here, as the wait is not simulated: the query gives up after 5
    // seconds, and the 2 seconds above that are room for a busy machine. The late server below
    // answers after 6 seconds, past that limit.
    EXPECT_GE(t.elapsed(), 5000);
    EXPECT_LT(t.elapsed(), 7000);

    DaytimeServer late("Wed Dec 16 15:12:34 2026\r\n", 6000);
    DaytimePort() = late.port();
    EXPECT_EQ(QueryTimeServer(server(1)), 0);

    // Nobody listens there.
    QTcpServer gone;
    // Port 0 lets the system choose a free port; after close() nothing accepts there and the
    // connection fails.
    gone.listen(QHostAddress::LocalHost, 0);
    DaytimePort() = gone.serverPort();
    gone.close();
    EXPECT_EQ(QueryTimeServer(server(1)), 0);
}

TEST_F(Daytime, AnAnswerCutIntoPiecesIsTheFirstPieceOnly)
{
    // The query takes what has arrived first as the whole answer. "Wed Dec 16 " has neither time
    // nor year, so the result is 0 although the rest would complete it.
    DaytimeServer srv({}, 300);
    srv.pieces = {"Wed Dec 16 ", "15:12:34 2026\r\n"};
    DaytimePort() = srv.port();
    EXPECT_EQ(QueryTimeServer(server(1)), 0);
}

TEST_F(Daytime, TheTimeTheQueryTookIsAdded)
{
    // The answer says 23:59:59 and two seconds are added, giving 00:00:01 on the next day. If 1.6
    // were cut to 1, the result would be midnight and late would be -1.
    DaytimeServer srv("Wed Dec 16 23:59:59 2026\r\n", 1600);
    DaytimePort() = srv.port();
    // 1.6 seconds count as 2; across midnight.
    const int64_t late =
        lateBy(QueryTimeServer(server(1)), QDateTime(QDate(2026, 12, 17), QTime(0, 0, 1)));
    EXPECT_GE(late, 0);
    EXPECT_LE(late, 1);
}

TEST_F(Daytime, ASecondQueryWhileOneWaitsFailsAtOnce)
{
    DaytimeServer srv("Wed Dec 16 15:12:34 2026\r\n", 800);
    DaytimePort() = srv.port();
    // Start values that no query returns: if the timer never fired during the outer query, inner
    // would stay -1 and the check for 0 would fail.
    double inner = -1;
    qint64 innerTook = -1;
    // Fires while the outer query waits for its answer, which takes 800 ms, because that wait lets
    // events run. The inner call is thus nested in the outer one on the same thread.
    QTimer::singleShot(200, [&] {
        QElapsedTimer t;
        t.start();
        inner = QueryTimeServer(server(1));
        innerTook = t.elapsed();
    });
    const int64_t late =
        lateBy(QueryTimeServer(server(1)), QDateTime(QDate(2026, 12, 16), QTime(15, 12, 35)));
    EXPECT_GE(late, 0);
    EXPECT_LE(late, 1);
    EXPECT_EQ(inner, 0);
    // Far below both the 800 ms of the answer and the 5 second limit, so the inner query did not
    // wait; the single connection shows that it did not reach the server either.
    EXPECT_LT(innerTook, 100);
    EXPECT_EQ(srv.connections(), 1);
}

TEST_F(Daytime, SynchronisationSetsTheClockAndKeepsTheOnlineTime)
{
    DaytimeServer srv(kUtcAnswer);
    const double start = tenSecondsSlowOnline(srv);
    ASSERT_EQ(RASData().Zeit_Start(), start);

    ASSERT_EQ(SyncSystemTime().outcome, SyncResult::Synchronised);
    ASSERT_EQ(m_setter->settings.size(), 1);
    // The server's time plus the whole seconds the query took (none, unless the machine is
    // busy).
    const int64_t late =
        (m_setter->settings[0] - utcAt(2026, 12, 16, 15, 12, 34).toMSecsSinceEpoch()) / 1000;
    // These two must hold before the test goes on: the text expected at its end is built by
    // putting late after "-00:00:1", which gives 10 or 11 seconds only for 0 or 1.
    ASSERT_GE(late, 0);
    ASSERT_LE(late, 1);
    // The sign is the computer's time minus the server's: 15:12:24 against 15:12:34 gives -10, a
    // clock that was slow.
    EXPECT_EQ(ReadSetting("Global", "SyncTime"), QString::number(-10 - late));
    // Sync holds local time (Berlin, standard time).
    EXPECT_EQ(ReadSetting("Global", "Sync"),
              valueText(QDateTime(QDate(2026, 12, 16), QTime(16, 12, 34).addSecs(late))));
    // The start moves by the same seconds as the clock, so the difference between the two, the
    // time online, does not jump.
    EXPECT_DOUBLE_EQ(RASData().Zeit_Start(), DateValue::addSeconds(start, double(10 + late)));
    EXPECT_EQ(LastSyncText(), AppResources().LoadResString(928) +
                                  " 16 Dec 2026 um 16:12 (-00:00:1" + QString::number(late) + ")");
}

TEST_F(Daytime, LocalServerTimesAreSetAsLocalTime)
{
    // 09:00:00 UTC is 11:00:00 in Berlin in summer. The server's 11:00:05 must therefore be set as
    // 09:00:05 UTC, 5 seconds on; taken as UTC it would put the clock two hours ahead.
    m_clock->setUtc(utcAt(2026, 7, 1, 9, 0, 0));
    setZone(berlinZone(), TimeZoneDaylight);
    DaytimeServer srv("Wed Jul  1 11:00:05 2026\r\n");
    use(srv, 1);
    ASSERT_TRUE(SyncSystemTime());
    ASSERT_EQ(m_setter->settings.size(), 1);
    const int64_t late =
        (m_setter->settings[0] - utcAt(2026, 7, 1, 9, 0, 5).toMSecsSinceEpoch()) / 1000;
    ASSERT_GE(late, 0);
    ASSERT_LE(late, 1);
    EXPECT_EQ(ReadSetting("Global", "SyncTime"), QString::number(-5 - late));
}

TEST_F(Daytime, FailuresChangeNothing)
{
    appState().OnlineFlag = true;
    const double start = dateValue(2026, 1, 15, 12, 0, 0);
    RASData().setZeit_Start(start);
    // In the order of the results below, as the loop pairs them by index. The third text has the
    // system's own message put into it.
    const QString refusals[] = {AppResources().LoadResString(947),
                                AppResources().LoadResString(948),
                                AppResources().sprintf(949, {"Odd refusal"})};
    const SystemTime::Result results[] = {{SystemTime::NoRight, {}},
                                          {SystemTime::SelfSynchronised, {}},
                                          {SystemTime::Failed, "Odd refusal"}};
    for (int i = 0; i < 3; ++i) {
        DaytimeServer srv("Wed Jan 15 13:00:20 2026\r\n");
        use(srv, 1);
        m_setter->result = results[i];
        const SyncResult r = SyncSystemTime();
        EXPECT_EQ(r.outcome, SyncResult::Refused);
        EXPECT_EQ(r.refusal, refusals[i]);
        // The reason is returned to the caller and also kept in the application state, where the
        // automatic retry and the status text find it later.
        EXPECT_EQ(appState().SyncRefusal, refusals[i]);
    }
    // No answer: no setting at all.
    m_setter->result = {};
    // The setter would accept a time again by now, so NoTime can only come from the missing
    // answer.
    DaytimeServer srv{QByteArray()};
    use(srv, 1);
    const SyncResult r = SyncSystemTime();
    EXPECT_EQ(r.outcome, SyncResult::NoTime);
    EXPECT_TRUE(r.refusal.isEmpty());
    // The three refused attempts were recorded as well; the run without an answer adds none.
    EXPECT_EQ(m_setter->settings.size(), 3);
    EXPECT_EQ(ReadSetting("Global", "Sync"), NotSetMarker);
    EXPECT_EQ(ReadSetting("Global", "SyncTime"), NotSetMarker);
    EXPECT_EQ(RASData().Zeit_Start(), start);
    EXPECT_EQ(m_clock->ms, utcAt(2026, 1, 15, 12).toMSecsSinceEpoch());
    EXPECT_EQ(LastSyncText(), AppResources().LoadResString(929));
}

// A well-formed answer of a day before the program was built, or far after it, comes from
// a broken server: no time, and the clock stays.
TEST_F(Daytime, AServerFarOffInTimeSetsNoClock)
{
    // The fixture allows 1 January 2026 to 1 January 2056. The first two answers lie far outside,
    // the third is one day too early.
    for (const char *answer : {"Mon Jan  1 12:00:00 1800\r\n", "Fri Jan  1 00:00:00 2100\r\n",
                               "61025 25-12-31 23:59:59 00 0 0 1.0 UTC(NIST) *\r\n"}) {
        SCOPED_TRACE(answer);
        DaytimeServer srv(answer);
        // The answer that begins with a day number has the form of type 0, the others that of type
        // 1. With the wrong type they would fail for their form and not for their date.
        use(srv, QByteArray(answer).startsWith("61025") ? 0 : 1);
        const SyncResult r = SyncSystemTime();
        EXPECT_EQ(r.outcome, SyncResult::NoTime);
        EXPECT_TRUE(r.refusal.isEmpty());
        // The server was reached and its answer turned down; it is not asked a second time in the
        // hope of a better one.
        EXPECT_EQ(srv.connections(), 1);
    }
    EXPECT_EQ(m_setter->settings.size(), 0u);
    EXPECT_EQ(ReadSetting("Global", "Sync"), NotSetMarker);
    EXPECT_EQ(m_clock->ms, utcAt(2026, 1, 15, 12).toMSecsSinceEpoch());
}

TEST_F(Daytime, AutomaticAttemptsShowOnTheClockIcon)
{
    SimulatedClock *clock = simulateTime();
    QStringList icons;
    std::unique_ptr<FormAnzeige1> status(FormAnzeige1::Show(nullptr));
    QObject::connect(status.get(), &FormAnzeige1::servicePictureSet,
                     [&](int32_t index, const QString &picture) {
                         EXPECT_EQ(index, 1);
                         icons << picture;
                     });
    // Stands in for stopping the shell's timer: the count shows which ticks asked for it.
    int stops = 0;
    auto stop = [&] { ++stops; };

    DaytimeServer bad("garbage\r\n");
    use(bad, 1);
    AutoSyncRetry(stop);
    EXPECT_EQ(icons, (QStringList{"!Uhr_ge", "!Uhr_rt"}));
    // After a failed attempt the timer has to go on, or there would be no later try.
    EXPECT_EQ(stops, 0);
    EXPECT_FALSE(appState().SyncedToday);

    // The next attempt waits for the schedule.
    DaytimeServer good("Thu Jan 15 13:00:20 2026\r\n");
    use(good, 1);
    icons.clear();
    // No time has passed since the failure, so this tick neither asks the server nor touches the
    // icon.
    AutoSyncRetry(stop);
    EXPECT_TRUE(icons.isEmpty());
    // Moves just past the wait that follows one failure, so the next tick is due.
    clock->advanceMs(AutoSyncSchedule::waitAfter(1));
    AutoSyncRetry(stop);
    EXPECT_EQ(icons, (QStringList{"!Uhr_ge", "!Uhr_gn"}));
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(appState().SyncedToday);
    EXPECT_EQ(m_setter->interactive, QList<bool>{false}); // nobody is asked
    EXPECT_EQ(AutoSyncSchedule::instance().failures(), 0);

    // Once synchronised a tick only stops the timer.
    icons.clear();
    AutoSyncRetry(stop);
    EXPECT_TRUE(icons.isEmpty());
    EXPECT_EQ(stops, 2);
    // Still the one connection of the successful attempt: the tick after it did not ask again.
    EXPECT_EQ(good.connections(), 1);

    // With the status window closed the clock is still set, no icon is touched.
    appState().SyncedToday = false;
    appState().StatusWindowOpen = false;
    AutoSyncRetry(stop);
    EXPECT_TRUE(icons.isEmpty());
    EXPECT_TRUE(appState().SyncedToday);
}

TEST_F(Daytime, ASystemThatRefusesIsAskedOnceInARun)
{
    SimulatedClock *clock = simulateTime();
    QStringList icons;
    std::unique_ptr<FormAnzeige1> status(FormAnzeige1::Show(nullptr));
    QObject::connect(status.get(), &FormAnzeige1::servicePictureSet,
                     [&](int32_t, const QString &picture) { icons << picture; });
    DaytimeServer srv("Thu Jan 15 13:00:20 2026\r\n");
    use(srv, 1);
    // A system that keeps its own time would refuse each later attempt too, so this result ends
    // the retries, unlike NoAnswer, which keeps them going.
    m_setter->result = {SystemTime::SelfSynchronised, {}};
    RetryTimer timer{*clock};
    timer.runUntil(3600 * 1000);
    EXPECT_FALSE(timer.running);
    EXPECT_EQ(srv.connections(), 1);
    EXPECT_EQ(m_setter->settings.size(), 1);
    const QString why = AppResources().LoadResString(948);
    EXPECT_EQ(appState().SyncRefusal, why);
    EXPECT_EQ(icons, (QStringList{"!Uhr_ge", "!Uhr_rt"}));
    EXPECT_EQ(status->ServicePic[1]->toolTip(), why);
    // No synchronisation has been recorded, so the line has the text for that, followed by the
    // reason on a second line.
    EXPECT_EQ(LastSyncLine(), AppResources().LoadResString(929) + "\n" + why);

    // Started again (by the next connection's set-up), the timer stops at its first tick.
    AutoSyncNewConnection();
    timer.running = true;
    timer.runUntil(clock->steady + 3600 * 1000);
    EXPECT_FALSE(timer.running);
    EXPECT_EQ(srv.connections(), 1);
    EXPECT_EQ(icons.size(), 2);
}

TEST_F(Daytime, ASilentServerIsAskedLessAndLessOften)
{
    SimulatedClock *clock = simulateTime();
    DaytimeServer silent;
    silent.silent = true;
    use(silent, 1);
    RetryTimer timer{*clock};
    timer.runUntil(3600 * 1000);
    EXPECT_TRUE(timer.running);
    // 5 s after the start, then 10 s, 20 s, ... after the attempt before began, at most
    // 15 minutes.
    const QList<int64_t> starts = {5, 15, 35, 75, 155, 315, 635, 1275, 2175, 3075};
    // The eleventh attempt would begin at 3075 + 900 = 3975 s, after the hour has ended, so there
    // are ten. The check must stop the test on a mismatch, since the loop indexes both lists.
    ASSERT_EQ(silent.acceptedAt().size(), starts.size());
    for (qsizetype i = 0; i < starts.size(); ++i) {
        // Each attempt may fall up to one tick of 5 seconds late, but never early.
        EXPECT_GE(silent.acceptedAt()[i], starts[i] * 1000) << i;
        EXPECT_LT(silent.acceptedAt()[i], starts[i] * 1000 + 5000) << i;
    }
    EXPECT_EQ(AutoSyncSchedule::instance().failures(), starts.size());
    EXPECT_TRUE(m_setter->settings.isEmpty());

    // A new connection starts afresh: its first tick asks.
    AutoSyncNewConnection();
    // The clock stands at 3600 s and the next tick is at 3605 s, so running 5 seconds on gives
    // exactly one tick. Without the fresh start it would fall before 3975 s and ask nothing.
    const int64_t connected = clock->steady;
    timer.runUntil(connected + 5000);
    ASSERT_EQ(silent.acceptedAt().size(), starts.size() + 1);
    EXPECT_LT(silent.acceptedAt().last(), connected + 5000 + 5000);
    // Counted from zero again: only the attempt of the new connection.
    EXPECT_EQ(AutoSyncSchedule::instance().failures(), 1);

    // A server that answers again is asked 10 s later, and a success starts afresh too.
    DaytimeServer good("Thu Jan 15 13:00:20 2026\r\n");
    use(good, 1);
    timer.runUntil(clock->steady + 60 * 1000);
    EXPECT_FALSE(timer.running);
    EXPECT_EQ(good.connections(), 1);
    EXPECT_EQ(AutoSyncSchedule::instance().failures(), 0);
    EXPECT_TRUE(appState().SyncedToday);
}

TEST_F(Daytime, ATimeServiceThatDoesNotAnswerIsTriedAgainByTheSchedule)
{
    SimulatedClock *clock = simulateTime();
    DaytimeServer srv("Thu Jan 15 13:00:20 2026\r\n");
    use(srv, 1);
    // The server gives a good time here, but the service that should set the clock does not reply.
    // This counts as a failure that may pass, not as a refusal.
    m_setter->result = {SystemTime::NoAnswer, "Did not receive a reply"};
    RetryTimer timer{*clock};
    timer.runUntil(3600 * 1000);
    EXPECT_TRUE(timer.running);
    // As for a silent server: 5 s, 10 s, 20 s, ... after the attempt before, at most 15 min.
    const QList<int64_t> starts = {5, 15, 35, 75, 155, 315, 635, 1275, 2175, 3075};
    // The same start times as for a silent server, although these queries do not use up their 5
    // seconds: the waits are counted from the beginning of an attempt, not from its end.
    ASSERT_EQ(srv.acceptedAt().size(), starts.size());
    for (qsizetype i = 0; i < starts.size(); ++i) {
        EXPECT_GE(srv.acceptedAt()[i], starts[i] * 1000) << i;
        EXPECT_LT(srv.acceptedAt()[i], starts[i] * 1000 + 5000) << i;
    }
    EXPECT_EQ(m_setter->settings.size(), starts.size());
    EXPECT_EQ(AutoSyncSchedule::instance().failures(), starts.size());
    // Nothing is stored as a refusal, as that would stop the timer at its next tick.
    EXPECT_TRUE(appState().SyncRefusal.isEmpty());
    EXPECT_EQ(LastSyncLine(), AppResources().LoadResString(929));

    // Once it answers, the next attempt sets the clock.
    m_setter->result = {};
    // The last attempt began at 3075 s, so the next is due at 3975 s, within the 3600 + 900 s
    // reached here.
    timer.runUntil(clock->steady + AutoSyncSchedule::kLongestWaitMs);
    EXPECT_FALSE(timer.running);
    EXPECT_TRUE(appState().SyncedToday);
    EXPECT_EQ(srv.connections(), starts.size() + 1);
}

TEST_F(Daytime, SonarPlaysBeforeTheClockIsSet)
{
    DaytimeServer srv("Thu Jan 15 13:00:20 2026\r\n");
    use(srv, 1);
    // The cast relies on the fixture having put a RecordingSoundOutput in place.
    auto *sound = static_cast<RecordingSoundOutput *>(&ProcessInstance<SoundOutput>::get());
    QStringList beforeSetting;
    // Copies the sounds played up to the moment of setting, so one played afterwards would be
    // missing from the list. It replaces the fixture's function, so the clock does not move in
    // this test.
    m_setter->onSet = [&](int64_t) { beforeSetting = sound->events().filter("play "); };
    ASSERT_TRUE(SyncSystemTime());
    ASSERT_EQ(beforeSetting.size(), 1);
    EXPECT_TRUE(beforeSetting[0].contains("sonar", Qt::CaseInsensitive))
        << beforeSetting[0].toStdString();
}

TEST_F(Daytime, TheCorrectionLeavesOutTheTimeTheSettingWaited)
{
    // The setting waits 30 s for the user's password.
    SimulatedClock *clock = simulateTime();
    DaytimeServer srv(kUtcAnswer);
    // Called after simulateTime(), so that it sets the simulated clock to 15:12:24 and not the one
    // replaced.
    const double start = tenSecondsSlowOnline(srv);
    // The wall clock runs from 15:12:24 to 15:12:54 during the wait and is then set to 15:13:04.
    // Comparing the times before and after the call would give 40 seconds; the real correction is
    // 10.
    m_setter->onSet = [clock](int64_t ms) {
        clock->advanceMs(30000);
        clock->ms = ms + 30000; // as timedated sets it: the moment plus the wait
    };
    ASSERT_EQ(SyncSystemTime(SyncRequest::ByUser).outcome, SyncResult::Synchronised);
    // A request made by the user may ask for a password; the automatic attempts pass false.
    EXPECT_EQ(m_setter->interactive, QList<bool>{true});
    EXPECT_EQ(ReadSetting("Global", "SyncTime"), "-10");
    EXPECT_DOUBLE_EQ(RASData().Zeit_Start(), DateValue::addSeconds(start, 10));
}

// The daytime service of inetutils' inetd answers in the machine's local time.
TEST_F(Daytime, RealDaytimeServiceOfInetd)
{
    if (!DaytimeService::available())
        GTEST_SKIP() << "needs root and inetutils-inetd (port 13)";
    DaytimeService service(m_env.root());
    ASSERT_TRUE(service.waitUntilListening()) << service.output().toStdString();
    // Port 13 is the standard daytime port, on which inetd listens; the other tests use whatever
    // port their own server was given.
    DaytimePort() = 13;
    const QDateTime before = QDateTime::currentDateTime();
    const double d = QueryTimeServer(server(1, service.address()));
    const QDateTime after = QDateTime::currentDateTime();
    ASSERT_NE(d, 0);
    const QDateTime got = DateValue::toDateTime(d);
    // The answer has whole seconds only and the query adds its own rounded duration, so the result
    // may lie slightly outside the two readings of the clock.
    EXPECT_GE(got.toSecsSinceEpoch(), before.toSecsSinceEpoch() - 1);
    EXPECT_LE(got.toSecsSinceEpoch(), after.toSecsSinceEpoch() + 2);
}

} // namespace
