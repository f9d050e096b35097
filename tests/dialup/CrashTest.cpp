/*
 * Runs the conndata_counter program as a child process, kills it in the middle of a simulated
 * connection and checks what the next start makes of the record left behind. countAndKill and
 * recover pass the same environment, so their children share one registry file, scenario and log
 * folder. The order matters: the kill comes before the first recovery, and the second recovery
 * must find nothing left to log.
 */
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// The line carries 20000 bytes a second; the counter saves every second.
const char *const kScenario = R"(
entry "Crash" number 1
traffic "Crash" rx 20000 tx 2000
external "Crash" at 0s connect 200ms
)";
constexpr int64_t kPerSecond = 20000;

struct KilledRun {
    QByteArray out;
    // Tells a kill that struck a running program from a program that had already ended by itself.
    bool crashed = false;
};

QProcessEnvironment environment(const TestEnv &env, int family)
{
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("BRONTEL_REGISTRY", env.registryFile());
    e.insert("BRONTEL_WINVER", QString::number(family));
    e.insert("BRONTEL_DIALUP", "sim");
    e.insert("BRONTEL_SIM_SCENARIO", env.path("crash.scenario"));
    e.insert("HOME", env.path("home"));
    return e;
}

// Starts the counter and kills it with SIGKILL once it has saved `saves` times.
KilledRun countAndKill(const TestEnv &env, int family, int saves)
{
    QProcess p;
    p.setProcessEnvironment(environment(env, family));
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(appDir() + "/conndata_counter", {"count", env.path("logs/")});
    EXPECT_TRUE(p.waitForStarted(10000)) << p.errorString().toStdString();
    KilledRun r;
    // Stops at the wanted number of saves, at the program's end or after 10 s without output, so
    // that a stuck child cannot hang the test.
    while (r.out.count("saved") < saves && p.state() == QProcess::Running &&
           p.waitForReadyRead(10000))
        r.out += p.readAllStandardOutput();
    EXPECT_EQ(p.state(), QProcess::Running) << r.out.constData();
    p.kill();
    p.waitForFinished(10000);
    // Lines printed between the last read and the kill are still in the pipe; without them the
    // last save and tick could come out too old.
    r.out += p.readAllStandardOutput();
    r.crashed = p.exitStatus() == QProcess::CrashExit;
    return r;
}

QByteArray recover(const TestEnv &env, int family)
{
    QProcess p;
    p.setProcessEnvironment(environment(env, family));
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(appDir() + "/conndata_counter", {"recover", env.path("logs/")});
    EXPECT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 0);
    return p.readAllStandardOutput().trimmed();
}

// The last value printed after the given word.
int64_t last(const QByteArray &out, const char *word)
{
    // -1 stands for no such line. For "saved 40000" the cut is at 5 + 1 characters, past the word
    // and its separator, which leaves 40000.
    int64_t v = -1;
    for (const QByteArray &line : out.split('\n'))
        if (line.startsWith(word))
            v = line.mid(qstrlen(word) + 1).toLongLong();
    return v;
}

} // namespace

// A counted connection survives a SIGKILL: the next start logs it from the save record,
// missing at most what came after the last save.
TEST(ConnDataCrash, TheNextStartLogsTheKilledRunsConnection)
{
    for (int family : {5, 4, 3}) {
        SCOPED_TRACE(family);
        TestEnv env;
        QDir().mkpath(env.path("logs"));
        QFile f(env.path("crash.scenario"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kScenario);
        f.close();

        const KilledRun run = countAndKill(env, family, 2);
        ASSERT_TRUE(run.crashed);
        const int64_t saved = last(run.out, "saved");
        const int64_t counted = last(run.out, "tick");
        ASSERT_GT(saved, 0) << run.out.constData();
        // The ticks may run ahead of the last save by one save period and a fifth: 20000 + 4000 =
        // 24000 bytes.
        EXPECT_LE(counted - saved, kPerSecond + kPerSecond / 5) << run.out.constData();

        EXPECT_EQ(recover(env, family), "logged");
        EXPECT_EQ(recover(env, family), "nothing");
        const QStringList logs = QDir(env.path("logs")).entryList({"ZLLog*.kws"});
        ASSERT_EQ(logs.size(), 1);
        QFile log(env.path("logs/" + logs[0]));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = log.readAll().split('\n');
        ASSERT_EQ(lines.size(), 2); // one line and its end
        const QList<QByteArray> items = lines[0].trimmed().split(',');
        ASSERT_EQ(items.size(), 18);
        EXPECT_EQ(items[3], "\"Crash\"");
        // The log has to hold the last saved count, not the last tick: what was counted in between
        // died with the process.
        EXPECT_EQ(items[4].toLongLong(), saved);
        EXPECT_EQ(QDir(env.path("logs")).entryList({"BRLog_*.kws"}).size(), 1);
    }
}
