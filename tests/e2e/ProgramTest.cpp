// The real program on the simulated line: what it writes when a connection comes and goes.

#include "DaytimeService.h"
#include "ProgramRun.h"
#include "TestNamespaces.h"

#include "dialup/MonthLogReader.h"
#include "services/DateValue.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include <unistd.h>

namespace {

MonthLogEntry onlyEntry(const ProgramRun &run)
{
    const QList<QByteArray> lines = run.monthLogLines();
    EXPECT_EQ(lines.size(), 1);
    if (lines.isEmpty())
        return {};
    EXPECT_TRUE(lines[0].endsWith('\r'));
    return MonthLogReader::parse(lines[0].chopped(1));
}

// Index of the first record line holding the text, -1 when none does.
int lineOf(const QStringList &record, const QString &text)
{
    for (int i = 0; i < record.size(); ++i)
        if (record[i].contains(text))
            return i;
    return -1;
}

bool logged(ProgramRun &run)
{
    return !run.monthLogLines().isEmpty();
}

TEST(Program, ExternalDialIsFollowedCountedAndLogged)
{
    ProgramRun run;
    run.setScenario("entry \"T-Online\" number 0191011\n"
                    "line \"T-Online\" speed 53333 linger 1s\n"
                    "traffic \"T-Online\" rx 5000 tx 600\n"
                    "external \"T-Online\" at 3s connect 1s for 8s\n");
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.waitFor([&] { return logged(run); }, 40000));
    // The line has dropped: the program goes on offline until the task manager ends it.
    run.signal(SIGTERM);
    ASSERT_TRUE(run.waitForExit(20000));
    EXPECT_EQ(run.exitCode(), 0);

    const MonthLogEntry e = onlyEntry(run);
    EXPECT_EQ(e.ConnectionName, "T-Online");
    const int64_t seconds = MonthLogReader::sessionSeconds(e);
    EXPECT_GE(seconds, 7);
    EXPECT_LE(seconds, 10);
    EXPECT_GE(e.BytesReceived, 5000 * (seconds - 2));
    EXPECT_LE(e.BytesReceived, 5000 * (seconds + 1));
    EXPECT_GE(e.BytesTransmitted, 600 * (seconds - 2));
    EXPECT_EQ(e.HardwareOverrunErrors, e.HardwareOverrunErrors2);
    EXPECT_TRUE(MonthLogReader::accepted(e));
    EXPECT_LT(std::abs(DateValue::wholeSecondsBetween(
                  e.End, DateValue::fromDateTime(QDateTime::currentDateTime()))),
              120);

    const QList<QByteArray> extended = run.extendedLogLines();
    ASSERT_EQ(extended.size(), 1);
    EXPECT_TRUE(extended[0].startsWith('"') && extended[0].endsWith("\"\r"));
    EXPECT_EQ(run.setting("RegSave", "SaveFlag"), "-1");

    const QStringList record = run.record();
    const int list0 = lineOf(record, "startlist0");
    const int list1 = lineOf(record, "startlist1");
    const int list2 = lineOf(record, "startlist2");
    EXPECT_GE(list0, 0);
    EXPECT_GT(list1, list0);
    EXPECT_GT(list2, list1);
    EXPECT_EQ(record.filter("startlist").size(), 3);
    // The sounds of connect and disconnect, in their order.
    const int connected = lineOf(record, "1001");
    const int ended = lineOf(record, "1002");
    EXPECT_GE(connected, 0);
    EXPECT_GT(list1, connected);
    EXPECT_GT(ended, list1);
    EXPECT_GT(list2, ended);
}

TEST(Program, IdleLineIsHungUpAutomatically)
{
    ProgramRun run;
    run.setScenario("entry \"T-Online\" number 0191011\n"
                    "line \"T-Online\" linger 1s\n"
                    "traffic \"T-Online\" rx 0 tx 0\n"
                    "external \"T-Online\" at 2s connect 1s for 600s\n");
    // Hang up an idle line at once, without the idle alert.
    run.setSetting("Compatibility", "LeerLaufMSG.ON", "False");
    run.setSetting("Compatibility", "LeerlaufOFF.ON", "True");
    run.setSetting("Compatibility", "LeerlaufOFF.Zeit", "0");
    ASSERT_TRUE(run.start());
    // The notice closes itself after 5 seconds, answering OK.
    ASSERT_TRUE(run.waitFor([&] { return logged(run); }, 60000));
    const MonthLogEntry e = onlyEntry(run);
    EXPECT_LT(MonthLogReader::sessionSeconds(e), 60);
    EXPECT_EQ(e.BytesReceived, 0);
    EXPECT_GE(e.IdleSeconds, 0.5);
    run.signal(SIGTERM);
    ASSERT_TRUE(run.waitForExit(20000));
}

TEST(Program, TrayExitWhileOnlineLogsTheConnection)
{
    ProgramRun run;
    run.setScenario("entry \"T-Online\" number 0191011\n"
                    "traffic \"T-Online\" rx 3000 tx 300\n"
                    "external \"T-Online\" at 1s connect 1s for 600s\n");
    // The question "end while online?" closes itself after 10 seconds with Yes.
    run.setUserScript("9s tray Exit_BR\n");
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.waitForExit(60000));
    EXPECT_EQ(run.exitCode(), 0);
    const MonthLogEntry e = onlyEntry(run);
    EXPECT_EQ(e.ConnectionName, "T-Online");
    EXPECT_GE(MonthLogReader::sessionSeconds(e), 5);
    EXPECT_GT(e.BytesReceived, 0);
    EXPECT_EQ(run.extendedLogLines().size(), 1);
    EXPECT_EQ(run.setting("RegSave", "SaveFlag"), "-1");
    EXPECT_EQ(run.record().filter("startlist2").size(), 0); // ended by the program, not the line
}

// A store as the program's first start makes it selects no time server explicitly; its first
// server is taken, here pointed at inetd's daytime service in a network namespace of the
// test's own, where the program runs too.
TEST(Program, AFreshStoreSynchronisesTheClockOnAnIdleLine)
{
    if (!DaytimeService::available())
        GTEST_SKIP() << "needs root and inetutils-inetd (port 13)";
    REQUIRE_NAMESPACES();
    ProgramRun run(ProgramRun::TimeServers::Imported);
    run.setScenario("entry \"T-Online\" number 0191011\n");
    ASSERT_TRUE(run.start());
    run.signal(SIGTERM);
    ASSERT_TRUE(run.waitForExit(20000));
    ASSERT_NE(run.setting("Listen\\TimeServer\\1", "HostURL"), "XXX");
    EXPECT_EQ(run.setting("Listen\\TimeServer", ""), "XXX");

    TestNamespaces namespaces;
    const QString net = namespaces.add("clock");
    ASSERT_FALSE(net.isEmpty());
    QTemporaryDir folder;
    DaytimeService service(folder.path(), net);
    ASSERT_TRUE(service.waitUntilListening()) << service.output().toStdString();
    // inetd answers in the local time, as servers of type 1 do.
    run.setSetting("Listen\\TimeServer\\1", "HostIP", service.address());
    run.setSetting("Listen\\TimeServer\\1", "Type", "1");
    run.setScenario("entry \"T-Online\" number 0191011\n"
                    "traffic \"T-Online\" rx 0 tx 0\n"
                    "external \"T-Online\" at 1s connect 1s for 600s\n");
    ASSERT_TRUE(run.start(run.environment(), {"ip", "netns", "exec", net}));
    // The line comes up (start list 1) and stays idle.
    ASSERT_TRUE(run.waitFor([&] { return !run.record().filter("startlist1").isEmpty(); }, 20000));
    QElapsedTimer idle;
    idle.start();
    // More than 5 s idle start the synchronisation's timer, its first tick 5 s later asks the
    // server: 10 s of idle time, and 6 s more for a busy machine. A wait without end, or a
    // long back-off from the start, takes longer.
    constexpr int64_t kIdleMs = 10000;
    constexpr int64_t kSlackMs = 6000;
    const bool set = run.waitFor([&] { return !run.record().filter("time: set").isEmpty(); },
                                 int(kIdleMs + kSlackMs));
    const int64_t took = idle.elapsed();
    ASSERT_TRUE(set) << "no clock set within " << took << " ms of idle time";
    EXPECT_LE(took, kIdleMs + kSlackMs);
    std::printf("clock set %lld ms after the line went idle\n", static_cast<long long>(took));
    run.signal(SIGHUP);
    ASSERT_TRUE(run.waitForExit(20000));
    const QStringList settings = run.record().filter("time: set");
    ASSERT_EQ(settings.size(), 1);
    EXPECT_FALSE(settings[0].contains("interactive")); // nobody is asked
    EXPECT_NE(run.setting("Global", "Sync"), "XXX");
    // The recording setter leaves the clock as it is.
    EXPECT_EQ(run.setting("Global", "SyncTime"), "0");
}

TEST(Program, EndOfTheSessionAsksNothingAndLogsTheConnection)
{
    ProgramRun run;
    run.setScenario("entry \"T-Online\" number 0191011\n"
                    "traffic \"T-Online\" rx 3000 tx 300\n"
                    "external \"T-Online\" at 1s connect 1s for 600s\n");
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.waitFor([&] { return run.record().join('\n').contains("startlist1"); }, 20000));
    run.signal(SIGHUP);
    // No question waits: the program is gone well before any box could time out.
    ASSERT_TRUE(run.waitForExit(8000));
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_EQ(run.monthLogLines().size(), 1);
    EXPECT_EQ(run.setting("RegSave", "SaveFlag"), "-1");
}

TEST(Program, SecondInstanceEndsAtOnceAndLeavesTheFirstRunning)
{
    ProgramRun run;
    run.setScenario("entry \"T-Online\" number 0191011\n");
    ASSERT_TRUE(run.start());
    QProcess second;
    second.setProcessEnvironment(run.environment());
    second.start(appDir() + "/brontel", {});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(run.running());
    EXPECT_EQ(run.record().filter("startlist0").size(), 1);
    run.signal(SIGTERM);
    ASSERT_TRUE(run.waitForExit(20000));
}

TEST(Program, ASecondInstanceWithAnotherRuntimeFolderOnTheSameStoreEndsAtOnce)
{
    ProgramRun run;
    run.setScenario("entry \"T-Online\" number 0191011\n"
                    "traffic \"T-Online\" rx 5000 tx 600\n"
                    "external \"T-Online\" at 2s connect 1s for 4s\n");
    ASSERT_TRUE(run.start());
    QTemporaryDir otherRun;
    ASSERT_TRUE(otherRun.isValid());
    QFile::setPermissions(otherRun.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner);
    QProcessEnvironment env = run.environment();
    env.insert("XDG_RUNTIME_DIR", otherRun.path());
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(appDir() + "/brontel", {});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(run.running());
    // One program follows the line: the session is logged once.
    ASSERT_TRUE(run.waitFor([&] { return logged(run); }, 30000));
    run.signal(SIGTERM);
    ASSERT_TRUE(run.waitForExit(20000));
    EXPECT_EQ(run.monthLogLines().size(), 1);
}

TEST(Program, WithoutHomeTheLogsGoToTheDataFolderAndNothingIsMadeUp)
{
    ProgramRun run;
    run.setScenario("entry \"T-Online\" number 0191011\n"
                    "traffic \"T-Online\" rx 5000 tx 600\n"
                    "external \"T-Online\" at 2s connect 1s for 3s\n");
    QProcessEnvironment env = run.environment();
    env.remove("HOME");
    ASSERT_TRUE(run.start(env));
    const QString folder = run.env().path("home/.local/share/brontel/windows/Brontel/");
    const QString log = folder + QDate::currentDate().toString("'ZLLog'yyyyMM'.kws'");
    ASSERT_TRUE(run.waitFor([&] { return QFileInfo::exists(log); }, 30000));
    run.signal(SIGTERM);
    ASSERT_TRUE(run.waitForExit(20000));
    EXPECT_EQ(run.setting(QString(), "DataPath"), folder);

    // With no folder at all to go by, the program says so and ends without storing one.
    env.remove("XDG_DATA_HOME");
    QProcess bare;
    bare.setProcessEnvironment(env);
    bare.start(appDir() + "/brontel", {});
    ASSERT_TRUE(bare.waitForFinished(20000));
    EXPECT_EQ(bare.exitCode(), 1);
    EXPECT_TRUE(bare.readAllStandardError().contains("HOME is not set"));
    EXPECT_EQ(run.setting(QString(), "DataPath"), folder);
}

TEST(Program, AReadOnlyStoreKeepsItsSettingsAndTheSessionIsLogged)
{
    ProgramRun run;
    // The store notice closes itself after 10 s; the line comes up after it.
    run.setScenario("entry \"T-Online\" number 0191011\n"
                    "traffic \"T-Online\" rx 5000 tx 600\n"
                    "external \"T-Online\" at 16s connect 1s for 4s\n");
    const QString store = run.env().registryFile();
    QStringList wrapper;
    if (::geteuid() == 0) {
        // Root writes any file: the program runs as nobody, who owns the test's folder.
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        if (setpriv.isEmpty())
            GTEST_SKIP() << "setpriv is missing: a read-only store cannot be tried as root";
        wrapper = {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
        if (QProcess::execute(setpriv, wrapper.mid(1) << "test" << "-x" << appDir() + "/brontel") !=
            0)
            GTEST_SKIP() << "the user nobody cannot run " << appDir().toStdString();
        ASSERT_EQ(QProcess::execute("chown", {"-R", "65534:65534", run.env().root()}), 0);
    }
    ASSERT_TRUE(QFile::setPermissions(store, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                 QFileDevice::ReadOther));
    QFile before(store);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    before.close();

    ASSERT_TRUE(run.start(run.environment(), wrapper));
    ASSERT_TRUE(run.waitFor([&] { return logged(run); }, 60000));
    run.signal(SIGTERM);
    ASSERT_TRUE(run.waitForExit(20000));
    const MonthLogEntry e = onlyEntry(run);
    EXPECT_EQ(e.ConnectionName, "T-Online");
    EXPECT_GT(e.BytesReceived, 0);
    // The store is as it was, with nothing left beside it.
    QFile after(store);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_TRUE(after.readAll() == bytes);
    EXPECT_FALSE(QFileInfo::exists(store + "-wal"));
    EXPECT_FALSE(QFileInfo::exists(store + "-shm"));
}

TEST(Program, AConnectionThatEndsWhileTheDamagedLogBoxWaitsKeepsItsFigures)
{
    ProgramRun run;
    run.setScenario("entry \"T-Online\" number 0191011\n"
                    "line \"T-Online\" linger 1s\n"
                    "traffic \"T-Online\" rx 5000 tx 600\n"
                    "external \"T-Online\" at 3s connect 1s for 5s\n");
    // The month log is damaged: its box waits 10 s while the connection comes and goes.
    const QString log = run.logFolder() + QDate::currentDate().toString("'ZLLog'yyyyMM'.kws'");
    QDir().mkpath(run.logFolder());
    QFile damaged(log);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("36892.75,36892.79,0,\"cut short\r\n");
    damaged.close();
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.waitFor([&] { return logged(run) && !run.monthLogLines()[0].contains("cut"); },
                            60000));
    run.signal(SIGTERM);
    ASSERT_TRUE(run.waitForExit(20000));
    const MonthLogEntry e = onlyEntry(run);
    EXPECT_GE(MonthLogReader::sessionSeconds(e), 4);
    EXPECT_GE(e.BytesReceived, 5000 * 3);
}

} // namespace
