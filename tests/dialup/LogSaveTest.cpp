/*
 * Drives a cRAS_Data over a simulated line and clock and checks what a logging leaves in the month
 * logs and the registry. The usual path is connectHandling, ticks, then disconnectHandling, which
 * logs; dropping m_data and calling fresh() plays a new run, whose RegLoad logs a record still
 * marked as unlogged. SaveFlag carries that state from one run to the next: "0" for a record yet
 * to be logged, "-1" for one done with. Tests that loop over cases call TearDown at the end of
 * each round, as gtest runs it just once, after the whole test.
 */
#include "ConnDataFixture.h"

#include "dialup/MonthLog.h"
#include "dialup/MonthLogEntry.h"
#include "dialup/PerfStats.h"
#include "dialup/SaveRecord.h"
#include "services/Base64.h"
#include "services/ProgramError.h"

namespace {

using Logs = ConnData;

// 18:00:00 on 1 January 2001 the line comes up and carries the documented volumes for
// 3725 s: the counters follow an interface of the test's own /sys tree.
const char *const kGolden = R"(
line "Office" device modem "Standard Modem" speed 56000
traffic "Office" follow sim0
external "Office" at 0s connect 0s for 3725s
)";

void writeInterface(const QString &sys, uint64_t rx, uint64_t tx, uint64_t rxp, uint64_t txp)
{
    const QString dir = sys + "/class/net/sim0/statistics/";
    QDir().mkpath(dir);
    const std::pair<const char *, uint64_t> files[] = {
        {"rx_bytes", rx}, {"tx_bytes", tx}, {"rx_packets", rxp}, {"tx_packets", txp}};
    for (const auto &[name, value] : files) {
        QFile f(dir + name);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(QByteArray::number(qulonglong(value)));
    }
}

// An interrupted log: what a crash between the two appends leaves.
QByteArray firstHalf(const QByteArray &line)
{
    return line.left(line.size() / 2);
}

// The line is up from 1 s, as 500 ms of waiting and 500 ms of connecting add up, and carries 1000
// bytes in and 100 out a second. The counts expected below follow from that: 3 s up give 3000 and
// 300.
const char *const kOffice = R"(
entry "Office" number 5551234 user bob
traffic "Office" rx 1000 tx 100 frame 100
external "Office" at 500ms connect 500ms
)";

} // namespace

TEST_F(Logs, TheDocumentedLineByteForByte)
{
    start(5, "");
    // The line with the counters of a real interface below the test's /sys tree.
    writeInterface(m_env.path("sys"), 0, 0, 0, 0);
    QString error;
    auto scenario = SimScenario::parse(QString::fromLatin1(kGolden), &error);
    ASSERT_TRUE(scenario.has_value()) << error.toStdString();
    // The old engine goes before the service is replaced, and fresh() comes last so that the new
    // object starts out with the new service and clock.
    ProcessInstance<RASEngine>::reset();
    ProcessInstance<DialupService>::set(std::make_unique<DialupService>(
        std::make_unique<SimDialup>(*scenario, m_clock, m_env.path("sys"))));
    ProcessInstance<Clock>::set(
        std::make_unique<SimWallClock>(m_clock, QDateTime(QDate(2001, 1, 1), QTime(18, 0, 0))));
    cRAS_Data &d = fresh();
    connectHandling();
    d.CollectData();
    writeInterface(m_env.path("sys"), 1234567, 234567, 1800, 1500);
    advance(3725000);
    d.setZeit_Idle(120.5);
    ASSERT_EQ(disconnectHandling(), 0);

    // 3725 s are 3725 / 86400 = 0.0431134259 of a day, which puts the end at 36892.7931134259. The
    // packets sent, 1500, stand before those received, 1800.
    EXPECT_EQ(logFile("ZLLog200101.kws"),
              QByteArray("36892.75,36892.7931134259,120.5,\"Office\",1234567,234567,0,0,0,0,0,0,0,"
                         "1500,1800,0,0,56000\r\n"));
    const QByteArray ext = logFile("BRLog_2001_01.kws");
    ASSERT_TRUE(ext.startsWith('"') && ext.endsWith("\"\r\n"));
    const QString stored = QString::fromLatin1(ext.mid(1, ext.size() - 4));
    EXPECT_EQ(stored, regSave("SaveArray"));
    const QString plain = Base64().Decode(stored);
    const QString handle = QString::number(d.hRasConn());
    // Here sent comes before received for the bytes too. Counted from 0, the start is field 23 and
    // the idle time field 24, places that other tests in this file rely on.
    EXPECT_EQ(plain, "0|234567|1234567|1500|1800|0|0|0|0|0|0|0|0|56000|3725|" + handle + "|" +
                         Base64().Encode("Office") + "|" + Base64().Encode("192.0.2.10") +
                         "|Standard Modem|modem|" + Base64().Encode("Server IP - 192.0.2.1") +
                         "|||36892.75|120.5|" + Base64().Encode("0") + "|||||");
    EXPECT_EQ(regSave("SaveFlag"), "-1");
}

TEST_F(Logs, ExtendedLogAndSaveFlagUseTheUsersDecimalSeparator)
{
    cRAS_Data &d = start(5, kOffice);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    advance(1000);
    connectHandling();
    tickUntil(3000);
    d.setZeit_Idle(0.5);
    ASSERT_EQ(disconnectHandling(), 0);
    const QStringList f = Base64().Decode(regSave("SaveArray")).split('|');
    // The record is written in the user's locale, so 0.5 becomes "0,5"; the month log line keeps
    // the point, as a comma there separates items.
    EXPECT_EQ(f[24], "0,5");
    EXPECT_TRUE(f[23].contains(','));
    const QList<QByteArray> line = logLines("ZLLog200101.kws");
    ASSERT_EQ(line.size(), 1);
    EXPECT_EQ(line[0].split(',')[2], "0.5");
}

TEST_F(Logs, LogSaveTwiceLogsOnce)
{
    cRAS_Data &d = start(5, kOffice);
    advance(1000);
    connectHandling();
    tickUntil(4000);
    const int saves = m_saves;
    EXPECT_EQ(disconnectHandling(), 0);
    EXPECT_EQ(m_saves, saves + 1); // the logging saves the record once more
    EXPECT_EQ(regSave("SaveFlag"), "-1");
    // The flag is -1 by now, so a second call finds nothing: no line is added and the record is
    // not saved again.
    EXPECT_EQ(d.LogSave(), cRAS_Data::kNothing);
    EXPECT_EQ(logLines("ZLLog200101.kws").size(), 1);
    EXPECT_EQ(logLines("BRLog_2001_01.kws").size(), 1);
    EXPECT_EQ(m_saves, saves + 1);
    // The next connection logs normally.
    advance(1000);
    connectHandling();
    tickUntil(8000);
    EXPECT_EQ(regSave("SaveFlag"), "0");
    EXPECT_EQ(disconnectHandling(), 0);
    const QList<QByteArray> lines = logLines("ZLLog200101.kws");
    ASSERT_EQ(lines.size(), 2);
    // From 1 s to 4 s are 3 s, or 3000 bytes. By 8 s the connection has carried 7000, so the
    // second line gets the remaining 4000, which include the second between the first logging and
    // the new connectHandling.
    EXPECT_TRUE(lines[0].contains("\"Office\",3000,300,"));
    // Still the same connection: only what came after the first logging.
    EXPECT_TRUE(lines[1].contains("\"Office\",4000,400,"));
}

TEST_F(Logs, ABusyLogSaveReturnsAtOnce)
{
    cRAS_Data &d = start(5, kOffice);
    advance(1000);
    connectHandling();
    tickUntil(2000);
    int inner = -1;
    // The signal comes while the logging saves its record, so this call enters LogSave from within
    // LogSave. It is connected after the ticks, or a periodic save could set it off first.
    QObject::connect(&d, &cRAS_Data::RegSaveComplete, [&] {
        if (inner == -1)
            inner = d.LogSave();
    });
    EXPECT_EQ(disconnectHandling(), 0);
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(logLines("ZLLog200101.kws").size(), 1);
}

TEST_F(Logs, AShortConnectionIsLoggedWithoutAPeriodicSave)
{
    cRAS_Data &d = start(5, R"(
traffic "A" rx 1000 tx 100
traffic "B" rx 50 tx 5
external "A" at 500ms connect 500ms for 2s
external "B" at 4500ms connect 300ms for 1s
)");
    advance(1000);
    connectHandling();
    tickUntil(3000);
    EXPECT_EQ(disconnectHandling(), 0); // the save of this logging is at 3 s
    // B is up from 4.8 s to 5.8 s and first collected within 3 s of that save.
    advance(2000);
    connectHandling();
    advance(500);
    d.CollectData();
    advance(500);
    EXPECT_EQ(disconnectHandling(), 0);
    const QList<QByteArray> lines = logLines("ZLLog200101.kws");
    ASSERT_EQ(lines.size(), 2);
    // At the collection at 5.5 s the line had been up for 0.7 s, which is 35 bytes at this rate.
    // The expected 50 is the full second, so what came until the line dropped at 5.8 s has to be
    // in the log as well.
    EXPECT_TRUE(lines[1].contains("\"B\",50,5,")) << lines[1].constData();
    // One that no collection ever saw is logged with its time and no counts.
    advance(5000);
    d.setConnectionName("C");
    d.setZeit_Start(DateValue::roundToSecond(nowDay()));
    advance(1000);
    EXPECT_EQ(disconnectHandling(), 0);
    const QList<QByteArray> three = logLines("ZLLog200101.kws");
    ASSERT_EQ(three.size(), 3);
    const QList<QByteArray> items = three[2].split(',');
    EXPECT_EQ(items[3], "\"C\"");
    EXPECT_EQ(items[4], "0");
    EXPECT_EQ(DateValue::wholeSecondsBetween(items[0].toDouble(), items[1].toDouble()), 1);
}

TEST_F(Logs, LogSaveWritesTheCurrentMonthAndRegLoadTheStartsMonth)
{
    const char *scenario = R"(
traffic "Night" rx 10 tx 1
external "Night" at 0s connect 0s
)";
    for (bool crash : {false, true}) {
        SCOPED_TRACE(crash);
        cRAS_Data &d = start(5, scenario, QDateTime(QDate(2001, 1, 31), QTime(23, 59, 0)));
        connectHandling();
        tickUntil(90000); // into February
        if (crash) {
            m_data.reset();
            cRAS_Data &next = fresh();
            EXPECT_TRUE(next.RegLoad());
            EXPECT_FALSE(next.RegLoad());
            EXPECT_EQ(logLines("ZLLog200101.kws").size(), 1);
            EXPECT_EQ(logLines("BRLog_2001_01.kws").size(), 1);
            EXPECT_TRUE(logFile("ZLLog200102.kws").isEmpty());
            // 31 January is day 36922, and 23:59 is 86340 / 86400 = 0.9993055556 of it. The
            // recovered line goes by this start, not by the clock, which 90 s later stands at
            // 00:00:30 on 1 February.
            EXPECT_TRUE(logLines("ZLLog200101.kws")[0].startsWith("36922.9993055556,"));
        } else {
            EXPECT_EQ(disconnectHandling(), 0);
            EXPECT_EQ(logLines("ZLLog200102.kws").size(), 1);
            EXPECT_EQ(logLines("BRLog_2001_02.kws").size(), 1);
            EXPECT_TRUE(logFile("ZLLog200101.kws").isEmpty());
            EXPECT_FALSE(d.RegLoad());
        }
        EXPECT_EQ(regSave("SaveFlag"), "-1");
        TearDown();
    }
}

TEST_F(Logs, RegLoadLogsTheStoredRecordExactlyAsItWasRead)
{
    start(5, "");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    SaveRecord r;
    r.ConnectionName = "Büro, \"alt\"";
    r.BytesReceived = 2000;
    r.BytesTransmitted = 300;
    r.HardwareOverrunErrors = 4;
    r.ConnectionDuration = 3725;
    r.Zeit_Start = 36892.75;
    r.Zeit_Idle = 120.5;
    // A record another run wrote, with a line break at its end.
    const QString stored = r.storedForm() + "\r\n";
    setRegSave("SaveArray", stored);
    setRegSave("SaveFlag", "0");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); // read elsewhere
    cRAS_Data &d = fresh();
    EXPECT_TRUE(d.RegLoad());
    // The extended log gets the stored text itself, less its line break. Encoding the record anew
    // would turn the decimal commas into points under the locale now set, and so give other bytes.
    EXPECT_EQ(logFile("BRLog_2001_01.kws"), "\"" + stored.trimmed().toLatin1() + "\"\r\n");
    // The end is worked out from the start and the 3725 s of duration. Double quotes in the name
    // turn into single ones, and the 4 hardware overruns stand in the line twice.
    EXPECT_EQ(logFile("ZLLog200101.kws"),
              QByteArray("36892.75,36892.7931134259,120.5,\"B\xFCro, 'alt'\",2000,300,0,0,4,0,0,0,"
                         "4,0,0,0,0,0\r\n"));
    EXPECT_EQ(regSave("SaveFlag"), "-1");
    EXPECT_FALSE(d.RegLoad());
}

TEST_F(Logs, RegLoadWithNothingStoredDoesNothing)
{
    cRAS_Data &d = start(5, "");
    EXPECT_FALSE(d.RegLoad());
    // A flag of 0 alone is not enough: without a record there is nothing to log and nothing to
    // tell the user.
    setRegSave("SaveFlag", "0");
    EXPECT_FALSE(d.RegLoad());
    EXPECT_TRUE(QDir(m_env.path("logs")).isEmpty());
    EXPECT_TRUE(m_boxes.boxes.isEmpty());
}

TEST_F(Logs, AnUnreadableRecordIsKeptAndTheUserTold)
{
    const QString good = [] {
        SaveRecord r;
        r.Zeit_Start = 36892.75;
        return r.plainText();
    }();
    QStringList badCounts = good.split('|');
    badCounts[2] = "12x";
    QStringList badStart = good.split('|');
    badStart[23] = "1e309";
    // In turn: a record cut off after field 20 and so without its start, a count with a letter in
    // it, a start beyond the largest double (about 1.8e308), and text that is not Base64.
    const QString cases[] = {
        Base64().Encode(good.section('|', 0, 20)),
        Base64().Encode(badCounts.join('|')),
        Base64().Encode(badStart.join('|')),
        QStringLiteral("%%%%"),
    };
    for (const QString &stored : cases) {
        SCOPED_TRACE(stored.toStdString());
        cRAS_Data &d = start(5, "");
        setRegSave("SaveArray", stored);
        setRegSave("SaveFlag", "0");
        EXPECT_FALSE(d.RegLoad());
        EXPECT_TRUE(QDir(m_env.path("logs")).isEmpty());
        // The text is kept under another name and the flag set to -1, which is why the second call
        // below stays silent.
        EXPECT_EQ(regSave("SaveArrayUnread"), stored);
        EXPECT_EQ(regSave("SaveFlag"), "-1");
        ASSERT_EQ(m_boxes.boxes.size(), 1);
        EXPECT_TRUE(m_boxes.boxes[0].text.contains("SaveArrayUnread"));
        EXPECT_FALSE(d.RegLoad()); // told once
        EXPECT_EQ(m_boxes.boxes.size(), 1);
        TearDown();
    }
}

TEST_F(Logs, ALogThatCannotBeWrittenLeavesTheRecordUnlogged)
{
    cRAS_Data &d = start(5, kOffice);
    d.setLogDirectory([this] { return m_env.path("no/such/folder/"); });
    advance(1000);
    connectHandling();
    tickUntil(3000);
    try {
        disconnectHandling();
        ADD_FAILURE() << "no error";
    } catch (const ProgramError &e) {
        EXPECT_EQ(e.number(), 76u);
        EXPECT_EQ(e.source(), "cRAS_Data - LogSave");
    }
    // A failed logging must not set the flag to -1, or the next start would pass the record over
    // and the connection would be missing from the logs.
    EXPECT_EQ(regSave("SaveFlag"), "0");
    // Once the folder is there the next start logs it.
    m_data.reset();
    EXPECT_TRUE(fresh().RegLoad());
    EXPECT_EQ(logLines("ZLLog200101.kws").size(), 1);
}

// The folder of a logging under way is kept as it is named: "%" signs are no references.
TEST_F(Logs, ALogFolderWithPercentSignsIsKeptAsNamed)
{
    const QString folder = m_env.path("%HOME%/");
    cRAS_Data &d = start(5, kOffice);
    d.setLogDirectory([folder] { return folder; });
    advance(1000);
    connectHandling();
    tickUntil(3000);
    EXPECT_THROW(disconnectHandling(), ProgramError) << "the folder is not there yet";
    // LogPending holds the month and the folder the logging was meant for. The new object below is
    // not told of the folder here, so this note is what leads RegLoad to it.
    EXPECT_EQ(regSave("LogPending"), "200101|" + folder);
    ASSERT_TRUE(QDir().mkpath(folder));
    m_data.reset();
    EXPECT_TRUE(fresh().RegLoad());
    EXPECT_TRUE(QFile::exists(folder + "ZLLog200101.kws"));
}

TEST_F(Logs, ALoggingCutShortByACrashIsCompletedOnce)
{
    for (int cut = 0; cut < 4; ++cut) {
        SCOPED_TRACE(cut);
        start(5, kOffice);
        advance(1000);
        connectHandling();
        tickUntil(4000);
        ASSERT_EQ(disconnectHandling(), 0);
        const QByteArray ext = logFile("BRLog_2001_01.kws");
        const QByteArray standard = logFile("ZLLog200101.kws");
        // What the registry and the files held at the moment of the crash: the logging noted,
        // the lines written up to the cut.
        setRegSave("SaveFlag", "0");
        setRegSave("LogPending", "200101|" + m_env.path("logs/"));
        // Cut 0 is before any line, 1 halfway through the extended line, 2 halfway through the
        // standard one, which is written second, and 3 after both but before the flag was set. In
        // the last case RegLoad still returns true, yet it must not add the lines again.
        const QByteArray extAt[] = {"", firstHalf(ext), ext, ext};
        const QByteArray stdAt[] = {"", "", firstHalf(standard), standard};
        for (const auto &[name, bytes] : {std::pair{"BRLog_2001_01.kws", extAt[cut]},
                                          std::pair{"ZLLog200101.kws", stdAt[cut]}}) {
            QFile f(m_env.path(QStringLiteral("logs/") + name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        m_data.reset();
        EXPECT_TRUE(fresh().RegLoad());
        EXPECT_EQ(logFile("BRLog_2001_01.kws"), ext);
        EXPECT_EQ(logFile("ZLLog200101.kws"), standard);
        EXPECT_EQ(regSave("LogPending"), "<missing>");
        TearDown();
    }
}

// The program ended (or crashed) while the line stayed up; the next run logs what was saved
// and then counts the same connection on.
TEST_F(Logs, AConnectionLoggedWhileStillUpIsNotCountedTwice)
{
    // On the NT family 19000 bytes have come by 20 s, so the second line has 19000 - 9500 = 9500
    // after a crash and 19000 - 9000 = 10000 after an exit. On family 3 counting starts anew at
    // 11.5 s after a crash and at 10.5 s after an exit, which leaves 8500 and 9500.
    const struct {
        int family;
        bool crash;
        int64_t first, second;
    } rows[] = {
        // NT family: the source counts the whole connection; the second line has the rest.
        {5, true, 9500, 9500},
        {5, false, 9000, 10000},
        {4, true, 9500, 9500},
        {4, false, 9000, 10000},
        // 95/98/ME: a new baseline at the restart; the time the program was not running is
        // not counted.
        {3, true, 9500, 8500},
        {3, false, 9000, 9500},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(QStringLiteral("family %1, %2")
                         .arg(r.family)
                         .arg(r.crash ? "crash" : "exit")
                         .toStdString());
        start(r.family, kOffice);
        if (r.family <= 3)
            PerfStatsStart();
        advance(1000);
        connectHandling();
        tickUntil(10000);
        if (r.crash) {
            tickUntil(11000); // saved at 10.5 s, the last half second goes with the crash
        } else {
            ASSERT_EQ(disconnectHandling(), 0); // the shut-down while online
        }
        // A new run of the program; the dial-up engine stays, as releasing it would hang up.
        m_data.reset();
        // The performance state is dropped with the old run, so that family 3 takes a new baseline
        // as a restarted program would.
        ProcessInstance<modPerformanceAPI::State>::reset();
        cRAS_Data &next = fresh();
        // After an exit the shut-down has logged the connection already, so RegLoad has something
        // to do just after the crash.
        EXPECT_EQ(next.RegLoad(), r.crash);
        ASSERT_EQ(logLines("ZLLog200101.kws").size(), 1);
        advance(500);
        connectHandling();
        tickUntil(20000);
        ASSERT_EQ(disconnectHandling(), 0);
        const QList<QByteArray> lines = logLines("ZLLog200101.kws");
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0].split(',')[4].toLongLong(), r.first);
        EXPECT_EQ(lines[1].split(',')[4].toLongLong(), r.second);
        TearDown();
    }
}
