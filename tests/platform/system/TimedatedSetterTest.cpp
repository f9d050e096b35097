// The clock setter's timedated path, against a private bus of the test's own and a stand-in
// timedated that answers as the real one does. The machine's clock is never set.

#include "TestEnv.h"

#include "platform/system/TimedatedSetter.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A message bus of its own: dbus-daemon with a configuration that lets anyone own any name.
class PrivateBus {
public:
    // Empty when the program is not in the search path, which the tests take as the reason to
    // skip.
    static QString binary()
    {
        return QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    }

    // extraConfig: more elements of the bus configuration (service folders, limits).
    explicit PrivateBus(const QString &folder, const QString &extraConfig = {})
    {
        // Each failure from here on returns early and leaves the address empty. Callers must check
        // address() before they connect.
        const QString conf = folder + QStringLiteral("/bus.conf");
        QFile f(conf);
        if (!f.open(QIODevice::WriteOnly))
            return;
        f.write(QStringLiteral(
                    "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                    "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                    "<busconfig>\n"
                    "  <listen>unix:path=%1/bus</listen>\n"
                    "  <auth>EXTERNAL</auth>\n"
                    "  <policy context=\"default\">\n"
                    "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                    "    <allow eavesdrop=\"true\"/>\n"
                    "    <allow own=\"*\"/>\n"
                    "  </policy>\n"
                    "%2"
                    "</busconfig>\n")
                    .arg(folder, extraConfig)
                    .toUtf8());
        // Closing flushes the text to disk, so the daemon does not read a partly written
        // configuration.
        f.close();
        // With --nofork the daemon stays the child that m_daemon controls, so the destructor can
        // end it. --print-address=1 sends the address to standard output, where the loop below
        // reads it.
        m_daemon.start(binary(), {QStringLiteral("--config-file=") + conf,
                                  QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted(10000))
            return;
        // Ends at the first line that is not blank, or when nothing comes for 10 seconds or the
        // daemon exits.
        while (m_address.isEmpty() && m_daemon.waitForReadyRead(10000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        // Asks the daemon to end and kills it if it has not done so within 5 seconds, so it does
        // not outlive the test.
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000))
            m_daemon.kill();
    }
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

// What timedated's SetTime was asked.
struct SetTimeCall {
    qlonglong usec = 0;
    // Starts as true although the tests expect false, so a value that was not copied from the
    // message would fail them.
    bool relative = true;
    bool interactive = false;
    // The permission to ask the user is carried twice: as the third argument of SetTime and as a
    // flag in the message header. This is the header's, kept apart so that a test can compare both
    // with the request.
    bool headerAllowsInteraction = false;
};

// Answers SetTime as timedated does: refused while NTP keeps the clock, refused without
// asking when it needs authorisation and may not ask, and for one that may ask, as the user
// answers the password dialog; or as a hanging one: not at all, or late.
class StandInTimedated : public QDBusVirtualObject {
public:
    enum Answer { Sets, NtpActive, NeedsAuthorisation, UserRefuses, Silent, SetsLate };
    // Must stay well above the waits the tests give the setter, here 300 ms, or a late answer
    // would arrive in time.
    static constexpr int kLateMs = 1500;

    QString introspect(const QString &) const override { return {}; }
    // Runs on the fixture's thread, while the test changes the answer and collects the calls from
    // its own, hence the mutex. A false return leaves the message unhandled, and Qt then answers
    // it with an error. True means that this object has dealt with it, even if no reply was sent.
    bool handleMessage(const QDBusMessage &m, const QDBusConnection &bus) override
    {
        if (m.interface() != QLatin1String("org.freedesktop.timedate1") ||
            m.member() != QLatin1String("SetTime") || m.arguments().size() != 3)
            return false;
        SetTimeCall c;
        c.usec = m.arguments()[0].toLongLong();
        c.relative = m.arguments()[1].toBool();
        c.interactive = m.arguments()[2].toBool();
        c.headerAllowsInteraction = m.isInteractiveAuthorizationAllowed();
        // Held until the method returns, also through the sleep of SetsLate, so setAnswer and
        // takeCalls block until a late answer has gone out.
        QMutexLocker lock(&m_mutex);
        // Recorded before the answer is chosen, so a call that gets no reply is counted too.
        m_calls << c;
        switch (m_answer) {
        case NtpActive:
            bus.send(m.createErrorReply(
                QStringLiteral("org.freedesktop.timedate1.AutomaticTimeSyncEnabled"),
                QStringLiteral("Automatic time synchronization is enabled")));
            break;
        case NeedsAuthorisation:
            if (c.interactive)
                bus.send(m.createReply());
            else
                bus.send(m.createErrorReply(
                    QStringLiteral("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired"),
                    QStringLiteral("Interactive authentication required.")));
            break;
        case UserRefuses:
            bus.send(m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                        QStringLiteral("Access denied")));
            break;
        case Sets:
            bus.send(m.createReply());
            break;
        case Silent:
            // No reply goes out, and the true below keeps Qt from sending one, so the caller runs
            // into its own timeout.
            break;
        case SetsLate:
            QThread::msleep(kLateMs);
            bus.send(m.createReply());
            break;
        }
        return true;
    }
    void setAnswer(Answer a)
    {
        QMutexLocker lock(&m_mutex);
        m_answer = a;
    }
    QList<SetTimeCall> takeCalls()
    {
        QMutexLocker lock(&m_mutex);
        // Hands out the calls and empties the list in one step under the lock, so each case counts
        // from zero.
        return std::exchange(m_calls, {});
    }

private:
    QMutex m_mutex;
    Answer m_answer = Sets;
    QList<SetTimeCall> m_calls;
};

class Timedated : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (PrivateBus::binary().isEmpty())
            GTEST_SKIP() << "needs dbus-daemon";
        m_bus = std::make_unique<PrivateBus>(m_env.root());
        ASSERT_FALSE(m_bus->address().isEmpty()) << "dbus-daemon gave no address";
        m_client = QDBusConnection::connectToBus(m_bus->address(), QStringLiteral("client"));
        ASSERT_TRUE(m_client.isConnected()) << m_client.lastError().message().toStdString();
        // The stand-in answers on a thread of its own while the setter waits for it.
        m_thread.start();
        // It has no parent, since an object with one cannot be moved to another thread, so
        // TearDown has to delete it.
        m_timedated = new StandInTimedated;
        m_timedated->moveToThread(&m_thread);
    }
    void TearDown() override
    {
        // The order matters: the connections are closed first so that no new calls arrive, then
        // the thread is ended and waited for so that no handler is still running, and then the
        // object is deleted.
        QDBusConnection::disconnectFromBus(QStringLiteral("service"));
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        if (m_thread.isRunning()) {
            m_thread.quit();
            m_thread.wait();
        }
        // Still null when SetUp skipped or failed early, because gtest runs TearDown in that case
        // too, and deleting null does nothing.
        delete m_timedated;
    }
    // The stand-in takes timedated's name and object.
    void startTimedated()
    {
        // The object is registered before the name is taken, so a caller that finds the name also
        // finds the object behind it.
        QDBusConnection service =
            QDBusConnection::connectToBus(m_bus->address(), QStringLiteral("service"));
        ASSERT_TRUE(service.registerVirtualObject(QStringLiteral("/org/freedesktop/timedate1"),
                                                  m_timedated));
        ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.timedate1")));
    }
    // A setter on the private bus whose fallback only records.
    TimedatedSetter setter(const QDBusConnection &bus, TimedatedWaits waits = {})
    {
        // The fallback notes the moment and answers with the detail "fallback", by which a test
        // can tell its result from timedated's. It captures this, so the setter must not outlive
        // the fixture.
        return TimedatedSetter(
            bus,
            [this](int64_t ms) {
                m_fallbacks << ms;
                return SystemTime::Result{SystemTime::Failed, QStringLiteral("fallback")};
            },
            waits);
    }

    TestEnv m_env;
    // Declared after m_env, so it is destroyed first and the daemon ends while the environment
    // holding its folder still exists.
    std::unique_ptr<PrivateBus> m_bus;
    // QDBusConnection has no default constructor, so this begins as an unconnected one that SetUp
    // replaces.
    QDBusConnection m_client{QString()};
    QThread m_thread;
    StandInTimedated *m_timedated = nullptr;
    QList<int64_t> m_fallbacks;
};

TEST_F(Timedated, AsksAsItWasAskedAndReadsTheRefusals)
{
    startTimedated();
    const int64_t moment = 1781539200123; // 2026-06-15 16:00:00.123 UTC
    struct Case {
        StandInTimedated::Answer answer;
        bool interactive;
        SystemTime::Outcome outcome;
    } cases[] = {
        {StandInTimedated::NtpActive, false, SystemTime::SelfSynchronised},
        {StandInTimedated::NtpActive, true, SystemTime::SelfSynchronised},
        {StandInTimedated::NeedsAuthorisation, false, SystemTime::NoRight},
        {StandInTimedated::NeedsAuthorisation, true, SystemTime::Set},
        {StandInTimedated::UserRefuses, true, SystemTime::NoRight},
        {StandInTimedated::Sets, false, SystemTime::Set},
    };
    TimedatedSetter s = setter(m_client);
    for (const Case &c : cases) {
        m_timedated->setAnswer(c.answer);
        const SystemTime::Result r = s.setTime(moment, c.interactive);
        EXPECT_EQ(r.outcome, c.outcome) << c.answer << " " << c.interactive;
        const QList<SetTimeCall> calls = m_timedated->takeCalls();
        // Exactly one call for each request: a refusal is reported as it is, not followed by a
        // second try that may ask the user.
        ASSERT_EQ(calls.size(), 1) << c.answer;
        // SetTime takes microseconds, so 1781539200123 ms must arrive as 1781539200123000, with
        // the milliseconds kept.
        EXPECT_EQ(calls[0].usec, moment * 1000);
        EXPECT_FALSE(calls[0].relative);
        EXPECT_EQ(calls[0].interactive, c.interactive);
        EXPECT_EQ(calls[0].headerAllowsInteraction, c.interactive);
    }
    // A refusal by timedated is an answer, so the fallback must not try to set the clock behind
    // it.
    EXPECT_TRUE(m_fallbacks.isEmpty());
}

TEST_F(Timedated, NoAnswerInTimeIsNoRefusal)
{
    startTimedated();
    // Both waits are 300 ms, so the interactive case gives up as early as the others.
    TimedatedSetter s = setter(m_client, TimedatedWaits{300, 300});
    struct Case {
        StandInTimedated::Answer answer;
        bool interactive;
    } cases[] = {{StandInTimedated::Silent, false},
                 {StandInTimedated::Silent, true},
                 {StandInTimedated::SetsLate, false}};
    for (const Case &c : cases) {
        m_timedated->setAnswer(c.answer);
        QElapsedTimer took;
        took.start();
        const SystemTime::Result r = s.setTime(7000, c.interactive);
        EXPECT_EQ(r.outcome, SystemTime::NoAnswer) << c.answer << " " << c.interactive;
        // Measured before takeCalls, which in the SetsLate case has to wait for the handler to
        // finish its 1500 ms sleep and release the mutex.
        EXPECT_LT(took.elapsed(), StandInTimedated::kLateMs) << "the setter's own wait";
        EXPECT_EQ(m_timedated->takeCalls().size(), 1);
    }
    EXPECT_TRUE(m_fallbacks.isEmpty());
}

// A timedated the bus starts on demand that is not up within the bus's limit.
TEST(TimedatedStart, ASlowStartIsNoAnswer)
{
    if (PrivateBus::binary().isEmpty())
        GTEST_SKIP() << "needs dbus-daemon";
    TestEnv env;
    const QString services = env.root() + QStringLiteral("/services");
    ASSERT_TRUE(QDir().mkpath(services));
    QFile service(services + QStringLiteral("/org.freedesktop.timedate1.service"));
    ASSERT_TRUE(service.open(QIODevice::WriteOnly));
    // The bus runs this when the name is first called. sleep never takes the name, so the start is
    // still pending when the 500 ms limit set below runs out.
    service.write("[D-BUS Service]\nName=org.freedesktop.timedate1\nExec=/bin/sleep 5\n");
    service.close();
    PrivateBus bus(env.root(),
                   QStringLiteral("  <servicedir>%1</servicedir>\n"
                                  "  <limit name=\"service_start_timeout\">500</limit>\n")
                       .arg(services));
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon gave no address";
    bool fellBack = false;
    {
        // The inner block ends the setter and this handle before the connection is dropped by
        // name, since a connection stays open while copies of it exist.
        QDBusConnection client =
            QDBusConnection::connectToBus(bus.address(), QStringLiteral("slow start"));
        ASSERT_TRUE(client.isConnected());
        TimedatedSetter s(client, [&](int64_t) {
            fellBack = true;
            return SystemTime::Result{};
        });
        const SystemTime::Result r = s.setTime(8000, false);
        EXPECT_EQ(r.outcome, SystemTime::NoAnswer) << r.detail.toStdString();
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("slow start"));
    // The fallback is for a timedated that is not there. One that is merely slow to start must not
    // set it off.
    EXPECT_FALSE(fellBack);
}

TEST_F(Timedated, WithoutTimedatedTheFallbackSets)
{
    // startTimedated was not called, so nobody owns the name on this bus and nothing can start it.
    TimedatedSetter s = setter(m_client);
    EXPECT_EQ(s.setTime(5000, false).detail, "fallback");
    // Nor on a bus that cannot be reached.
    TimedatedSetter gone = setter(QDBusConnection(QStringLiteral("never connected")));
    EXPECT_EQ(gone.setTime(6000, true).detail, "fallback");
    // Both moments arrive in order and unchanged in milliseconds, whether or not the user may be
    // asked.
    EXPECT_EQ(m_fallbacks, (QList<int64_t>{5000, 6000}));
    EXPECT_TRUE(m_timedated->takeCalls().isEmpty());
}

} // namespace
