#include "DaytimeServer.h"
#include "DaytimeService.h"
#include "TimeToolsFixture.h"

#include "dialup/cRAS_Data.h"
#include "platform/SystemTime.h"
#include "services/AppState.h"
#include "services/SettingsStore.h"
#include "status/FormAnzeige1.h"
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
    const QString section = QStringLiteral("Listen\\TimeServer\\%1").arg(number);
    WriteSetting(section, "HostURL", url);
    WriteSetting(section, "HostIP", ip);
    WriteSetting(section, "Name", name);
    WriteSetting(section, "Type", QString::number(type));
}

// Seconds from the expected value to the value got; a loaded machine may add one.
int64_t lateBy(double got, const QDateTime &expected)
{
    return DateValue::wholeSecondsBetween(DateValue::fromDateTime(expected), got);
}

class Daytime : public TimeToolsTest {
protected:
    void SetUp() override
    {
        TimeToolsTest::SetUp();
        m_oldPort = DaytimePort();
        auto setter = std::make_unique<RecordingSystemTime>();
        m_setter = setter.get();
        // A real setting moves the clock to the moment set.
        m_setter->onSet = [this](int64_t ms) { m_clock->ms = ms; };
        ProcessInstance<SystemTime>::set(std::move(setter));
    }
    void TearDown() override
    {
        DaytimePort() = m_oldPort;
        ProcessInstance<SystemTime>::reset();
        ProcessInstance<AppState>::reset();
        ProcessInstance<cRAS_Data>::reset();
        ShellWindows::reset();
        TimeToolsTest::TearDown();
    }
    TimeServerRecord server(int type, const QString &ip = "127.0.0.1")
    {
        TimeServerRecord s;
        s.HostURL = "unused.invalid";
        s.HostIP = ip;
        s.Name = "test";
        s.Type = int16_t(type);
        return s;
    }
    // Points the queries at the server and makes it the selected one.
    void use(const DaytimeServer &srv, int type)
    {
        DaytimePort() = srv.port();
        writeServer(1, "unused.invalid", "127.0.0.1", "Loopback", type);
        SelectTimeServer(1);
    }

    int32_t m_oldPort = 13;
    RecordingSystemTime *m_setter = nullptr;
};

TEST_F(Daytime, AnswersOfEveryTypeFromALoopbackServer)
{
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
        EXPECT_EQ(srv.connections(), 1);
    }
}

TEST_F(Daytime, TheAddressWinsOverTheHostNameUnlessBlank)
{
    DaytimeServer srv("Wed Dec 16 15:12:34 2026\r\n");
    DaytimePort() = srv.port();
    TimeServerRecord s = server(1, "   ");
    s.HostURL = " 127.0.0.1 ";
    EXPECT_NE(QueryTimeServer(s), 0);
    s = server(1, "  127.0.0.1 ");
    EXPECT_NE(QueryTimeServer(s), 0);
    EXPECT_EQ(srv.connections(), 2);
}

TEST_F(Daytime, SilentClosingAndLateServersFailAfterTheWait)
{
    DaytimeServer closing{QByteArray()};
    DaytimePort() = closing.port();
    EXPECT_EQ(QueryTimeServer(server(1)), 0);

    DaytimeServer silent;
    silent.silent = true;
    DaytimePort() = silent.port();
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(QueryTimeServer(server(1)), 0);
    EXPECT_GE(t.elapsed(), 5000);
    EXPECT_LT(t.elapsed(), 7000);

    DaytimeServer late("Wed Dec 16 15:12:34 2026\r\n", 6000);
    DaytimePort() = late.port();
    EXPECT_EQ(QueryTimeServer(server(1)), 0);

    // Nobody listens there.
    QTcpServer gone;
    gone.listen(QHostAddress::LocalHost, 0);
    DaytimePort() = gone.serverPort();
    gone.close();
    EXPECT_EQ(QueryTimeServer(server(1)), 0);
}

TEST_F(Daytime, AnAnswerCutIntoPiecesIsTheFirstPieceOnly)
{
    DaytimeServer srv({}, 300);
    srv.pieces = {"Wed Dec 16 ", "15:12:34 2026\r\n"};
    DaytimePort() = srv.port();
    EXPECT_EQ(QueryTimeServer(server(1)), 0);
}

TEST_F(Daytime, TheTimeTheQueryTookIsAdded)
{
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
    double inner = -1;
    qint64 innerTook = -1;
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
    EXPECT_LT(innerTook, 100);
    EXPECT_EQ(srv.connections(), 1);
}

TEST_F(Daytime, SynchronisationSetsTheClockAndKeepsTheOnlineTime)
{
    // The computer clock is 10 s slow against a UTC server.
    m_clock->setUtc(utcAt(2026, 12, 16, 15, 12, 24));
    DaytimeServer srv("61025 26-12-16 15:12:34 00 0 0 123.4 UTC(NIST) *\r\n");
    use(srv, 0);
    appState().OnlineFlag = true;
    const double start = dateValue(2026, 12, 16, 15, 0, 0);
    RASData().setZeit_Start(start);
    ASSERT_EQ(RASData().Zeit_Start(), start);

    QString failure = "x";
    ASSERT_TRUE(SyncSystemTime(&failure));
    EXPECT_TRUE(failure.isEmpty());
    ASSERT_EQ(m_setter->settings.size(), 1);
    // The server's time plus the whole seconds the query took (none, unless the machine is
    // busy).
    const int64_t late =
        (m_setter->settings[0] - utcAt(2026, 12, 16, 15, 12, 34).toMSecsSinceEpoch()) / 1000;
    ASSERT_GE(late, 0);
    ASSERT_LE(late, 1);
    EXPECT_EQ(ReadSetting("Global", "SyncTime"), QString::number(-10 - late));
    // Sync holds local time (Berlin, standard time).
    EXPECT_EQ(ReadSetting("Global", "Sync"),
              valueText(QDateTime(QDate(2026, 12, 16), QTime(16, 12, 34).addSecs(late))));
    EXPECT_DOUBLE_EQ(RASData().Zeit_Start(), DateValue::addSeconds(start, double(10 + late)));
    EXPECT_EQ(LastSyncText(), AppResources().LoadResString(928) +
                                  " 16 Dec 2026 um 16:12 (-00:00:1" + QString::number(late) + ")");
}

TEST_F(Daytime, LocalServerTimesAreSetAsLocalTime)
{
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
        QString failure;
        EXPECT_FALSE(SyncSystemTime(&failure));
        EXPECT_EQ(failure, refusals[i]);
    }
    // No answer: no setting at all.
    m_setter->result = {};
    DaytimeServer srv{QByteArray()};
    use(srv, 1);
    QString failure = "x";
    EXPECT_FALSE(SyncSystemTime(&failure));
    EXPECT_TRUE(failure.isEmpty());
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
    for (const char *answer : {"Mon Jan  1 12:00:00 1800\r\n", "Fri Jan  1 00:00:00 2100\r\n",
                               "61025 25-12-31 23:59:59 00 0 0 1.0 UTC(NIST) *\r\n"}) {
        SCOPED_TRACE(answer);
        DaytimeServer srv(answer);
        use(srv, QByteArray(answer).startsWith("61025") ? 0 : 1);
        QString failure = "x";
        EXPECT_FALSE(SyncSystemTime(&failure));
        EXPECT_TRUE(failure.isEmpty());
        EXPECT_EQ(srv.connections(), 1);
    }
    EXPECT_EQ(m_setter->settings.size(), 0u);
    EXPECT_EQ(ReadSetting("Global", "Sync"), NotSetMarker);
    EXPECT_EQ(m_clock->ms, utcAt(2026, 1, 15, 12).toMSecsSinceEpoch());
}

TEST_F(Daytime, AutomaticAttemptsShowOnTheClockIcon)
{
    QStringList icons;
    std::unique_ptr<FormAnzeige1> status(FormAnzeige1::Show(nullptr));
    QObject::connect(status.get(), &FormAnzeige1::servicePictureSet,
                     [&](int32_t index, const QString &picture) {
                         EXPECT_EQ(index, 1);
                         icons << picture;
                     });
    int stops = 0;
    auto stop = [&] { ++stops; };

    DaytimeServer bad("garbage\r\n");
    use(bad, 1);
    AutoSyncRetry(stop);
    EXPECT_EQ(icons, (QStringList{"!Uhr_ge", "!Uhr_rt"}));
    EXPECT_EQ(stops, 0);
    EXPECT_FALSE(appState().SyncedToday);

    // A refused setting is a failed attempt too.
    DaytimeServer good("Thu Jan 15 13:00:20 2026\r\n");
    use(good, 1);
    m_setter->result = {SystemTime::NoRight, {}};
    icons.clear();
    AutoSyncRetry(stop);
    EXPECT_EQ(icons, (QStringList{"!Uhr_ge", "!Uhr_rt"}));
    EXPECT_EQ(stops, 0);

    m_setter->result = {};
    icons.clear();
    AutoSyncRetry(stop);
    EXPECT_EQ(icons, (QStringList{"!Uhr_ge", "!Uhr_gn"}));
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(appState().SyncedToday);

    // Once synchronised a tick only stops the timer.
    icons.clear();
    AutoSyncRetry(stop);
    EXPECT_TRUE(icons.isEmpty());
    EXPECT_EQ(stops, 2);
    EXPECT_EQ(good.connections(), 2);

    // With the status window closed the clock is still set, no icon is touched.
    appState().SyncedToday = false;
    appState().StatusWindowOpen = false;
    AutoSyncRetry(stop);
    EXPECT_TRUE(icons.isEmpty());
    EXPECT_TRUE(appState().SyncedToday);
}

// The daytime service of inetutils' inetd answers in the machine's local time.
TEST_F(Daytime, RealDaytimeServiceOfInetd)
{
    if (!DaytimeService::available())
        GTEST_SKIP() << "needs root and inetutils-inetd (port 13)";
    DaytimeService service(m_env.root());
    ASSERT_TRUE(service.waitUntilListening()) << service.output().toStdString();
    DaytimePort() = 13;
    const QDateTime before = QDateTime::currentDateTime();
    const double d = QueryTimeServer(server(1, service.address()));
    const QDateTime after = QDateTime::currentDateTime();
    ASSERT_NE(d, 0);
    const QDateTime got = DateValue::toDateTime(d);
    EXPECT_GE(got.toSecsSinceEpoch(), before.toSecsSinceEpoch() - 1);
    EXPECT_LE(got.toSecsSinceEpoch(), after.toSecsSinceEpoch() + 2);
}

} // namespace
