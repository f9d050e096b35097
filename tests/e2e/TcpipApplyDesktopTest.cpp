#include "TcpipStandIns.h"
#include "TestNamespaces.h"
#include "TrayProgram.h"

#include "dialup/MonthLogReader.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/mount.h>
#include <sys/stat.h>

// Apply on the TCP/IP page by a user without the right, with the real program run from the
// build folder on a real X desktop: the simulated line, but the real values of the network
// stack, those of a network namespace of the test's own (ip netns exec), with tmpfs over the
// system folders the helper writes (/etc/sysctl.d, /etc/ppp, and /run for its lock) in the
// mount namespace the program and the helper share, so that nothing is left on the machine.
// The program runs as root without CAP_NET_ADMIN, so it has no right to change the values
// and asks through pkexec. The stand-in of pkexec waits as the desktop asks for the password,
// then hands the helper's standard input and output, over two pipes, to the test, which runs
// the helper as root with no environment, as pkexec does.
namespace {

const char *const kChildVar = "BRONTEL_TCPIP_APPLY_CHILD";

// The TCP/IP page in the network diagnostics window (window pixels of the design): the page
// lies below the caption (24) and the tab strip (8 + 21) at a margin of 8; its check box of
// path-MTU discovery and its Apply button.
const QPoint kPage(8, 24 + 8 + 21);
const QPoint kPmtuCheckBox = kPage + QPoint(286 + 8 + 6, 32 + 18 + 10);
const QPoint kApply = kPage + QPoint(404 + 50, 4 + 11);

QString sysctl(const char *name)
{
    return readTrimmed(QStringLiteral("/proc/sys/net/ipv4/") + QLatin1String(name));
}

bool mountTmpfs(const char *folder)
{
    const bool ok = ::mount("tmpfs", folder, "tmpfs", 0, "size=256k,mode=0755") == 0;
    EXPECT_TRUE(ok) << folder << ": " << std::strerror(errno);
    return ok;
}

MonthLogEntry onlyEntry(const ProgramRun &run)
{
    const QList<QByteArray> lines = run.monthLogLines();
    EXPECT_EQ(lines.size(), 1);
    return lines.isEmpty() ? MonthLogEntry{} : MonthLogReader::parse(lines[0].chopped(1));
}

class TcpipApplyDesktop : public TcpipNamespaceTest {
protected:
    TcpipApplyDesktop() : TcpipNamespaceTest(kChildVar, "apply") {}
    void child(const char *test)
    {
        runChild("TcpipApplyDesktopChild." + QString(test), {}, 240000);
    }
};

} // namespace

TEST_F(TcpipApplyDesktop, TheProgramRunsOnWhileThePasswordIsAskedForThenTheValuesLand)
{
    child("TheProgramRunsOnWhileThePasswordIsAskedForThenTheValuesLand");
}

TEST_F(TcpipApplyDesktop, EndedWhileThePasswordIsAskedForNothingLands)
{
    child("EndedWhileThePasswordIsAskedForNothingLands");
}

namespace {

// The inner half: the folders covered, the desktop, the program online on an idle line with
// the idle warning after a minute (and no status window), its start list 1 (run at connect) marking
// the connect, and pkexec's stand-in with the test's side of it.
class TcpipApplyDesktopChild : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet(kChildVar))
            GTEST_SKIP() << "started by TcpipApplyDesktop inside its namespace";
        ASSERT_TRUE(ownMountNamespace(kChildVar));
        ASSERT_TRUE(mountTmpfs("/etc/sysctl.d"));
        ASSERT_TRUE(mountTmpfs("/etc/ppp"));
        ASSERT_TRUE(mountTmpfs("/run"));
        desktop = std::make_unique<VirtualDesktop>();
        REQUIRE_HARNESS(desktop->ok(), desktop->reason().toStdString());
        program = std::make_unique<TrayProgram>(*desktop);
        ProgramRun &run = program->run;
        bin = run.env().path("pkexec");
        ASSERT_TRUE(QDir().mkpath(bin));
        for (const char *pipe : {"/to-helper", "/from-helper"})
            ASSERT_EQ(::mkfifo(QFile::encodeName(bin + pipe).constData(), 0600), 0)
                << std::strerror(errno);
        // The stand-in asks for 20 seconds, then its helper runs on the test's side.
        const QByteArray relay = "d=" + standin::quoted(bin) +
                                 "\n"
                                 "sleep 20\n"
                                 "printf '%s\\n' \"$2\" > \"$d/request.new\"\n"
                                 "mv \"$d/request.new\" \"$d/request\"\n"
                                 "exec 3<&0\n"
                                 "cat <&3 > \"$d/to-helper\" &\n"
                                 "cat < \"$d/from-helper\"\n"
                                 "until [ -s \"$d/code\" ]; do sleep 0.1; done\n"
                                 "exit \"$(cat \"$d/code\")\"";
        ASSERT_FALSE(standin::pkexec(bin, relay).isEmpty());
        QObject::connect(&m_poll, &QTimer::timeout, [this] { serveHelper(); });
        m_poll.start(50);

        run.setScenario(kScenario.section('\n', 0, 0) + "\n" + "traffic \"T-Online\" rx 0 tx 0\n" +
                        kOnline);
        run.setSetting("Compatibility", "LeerLaufMSG.ON", "True");
        run.setSetting("Compatibility", "LeerLaufMSG.ZEIT1", "1");
        run.setSetting("Compatibility", "LeerlaufOFF.ON", "False");
        // The status window would cover the page's Apply.
        run.setSetting("Global", "StatusON", "False");
        run.writeHomeFile(".local/share/brontel/BR_Start/List1/startlist1.desktop",
                          QStringLiteral("[Desktop Entry]\nType=Application\nName=List 1\n"
                                         "Exec=/bin/sh -c \"echo > '%1'\" startlist1\n")
                              .arg(run.env().path("connected"))
                              .toUtf8());
        // Not the simulated platform: the network stack's values are the real ones.
        run.unsetEnv("BRONTEL_PLATFORM");
        run.setEnv("BRONTEL_DIALUP", "sim");
        run.setEnv("PATH", bin + ":" + qEnvironmentVariable("PATH"));
        ASSERT_TRUE(run.launch(run.environment(), {"setpriv", "--bounding-set", "-net_admin",
                                                   "--inh-caps", "-net_admin", "--"}));
        program->pid = run.process().processId();
        ASSERT_TRUE(program->iconShown()) << "no tray icon of the program";
        const QString connected = run.env().path("connected");
        ASSERT_TRUE(run.waitFor([&] { return QFile::exists(connected); }, 20000))
            << "the line did not come up";
        // The program's own time of the connect: when the start list it ran then wrote.
        m_connectedAt = QFileInfo(connected).lastModified().toMSecsSinceEpoch();
        ASSERT_TRUE(program->choose({"n", "t"}));
        page = program->window("Network diagnostics");
        ASSERT_FALSE(page.isEmpty()) << "the TCP/IP settings did not open";
        ASSERT_TRUE(program->active(page));
        ASSERT_EQ(sysctl("ip_no_pmtu_disc"), "0");
    }
    void TearDown() override
    {
        m_poll.stop();
        program.reset();
        desktop.reset();
    }

    // Path-MTU discovery off, then Apply, once the line has been online for that long.
    void applyAt(int onlineMs)
    {
        desktop->clickAt(page, kPmtuCheckBox);
        program->run.waitFor([&] { return online() >= onlineMs; }, onlineMs + 5000);
        desktop->clickAt(page, kApply);
        ASSERT_TRUE(program->run.waitFor([&] { return QFile::exists(bin + "/pid"); }, 10000))
            << "Apply did not ask through pkexec";
        m_asked.start();
    }
    // pkexec's helper, run here as root once the stand-in has asked; its exit code goes back.
    void serveHelper()
    {
        if (m_helperStarted || !QFile::exists(bin + "/request"))
            return;
        m_helperStarted = true;
        const QString helper = standin::fileText(bin + "/request").trimmed();
        EXPECT_EQ(helper, QFileInfo(BRONTEL_TCPIP_HELPER_BUILT).absoluteFilePath());
        QObject::connect(&m_helper, &QProcess::finished, [this](int code) {
            QFile f(bin + "/code");
            if (f.open(QIODevice::WriteOnly))
                f.write(QByteArray::number(code) + "\n");
        });
        m_helper.start("/bin/sh", {"-c", "exec env -i \"$0\" < \"$1\" > \"$2\"", helper,
                                   bin + "/to-helper", bin + "/from-helper"});
    }
    // The tray icon's picture now.
    QByteArray trayPicture(int n)
    {
        const QString file = program->run.env().path(QStringLiteral("icon%1.rgb").arg(n));
        desktop->tool("import", {"-window", program->icon, "rgb:" + file});
        QFile f(file);
        return f.open(QIODevice::ReadOnly)
                   ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5)
                   : QByteArray();
    }
    // Every tick of the session counted its half second of the idle line: a tick that stood
    // still while pkexec asked would lose most of its 20 seconds; a loaded machine's late
    // first ticks lose a few.
    void expectEveryTickCounted()
    {
        const MonthLogEntry e = onlyEntry(program->run);
        const int64_t seconds = MonthLogReader::sessionSeconds(e);
        EXPECT_GE(seconds, 15);
        EXPECT_GE(e.IdleSeconds, double(seconds) - 6) << "of " << seconds << " s online";
        EXPECT_LE(e.IdleSeconds, double(seconds) + 1);
    }
    // How long the line has been online.
    qint64 online() const { return QDateTime::currentMSecsSinceEpoch() - m_connectedAt; }
    void endWithSigterm()
    {
        ProgramRun &run = program->run;
        run.signal(SIGTERM);
        // The question while online closes itself after 10 seconds with Yes.
        ASSERT_TRUE(run.waitForExit(40000));
        EXPECT_EQ(run.exitCode(), 0);
    }

    std::unique_ptr<VirtualDesktop> desktop;
    std::unique_ptr<TrayProgram> program;
    QString bin;
    QString page;
    qint64 m_connectedAt = 0; // ms since the epoch
    QElapsedTimer m_asked;
    QTimer m_poll;
    QProcess m_helper;
    bool m_helperStarted = false;
};

} // namespace

// While pkexec asks for 20 seconds, the program runs on: the tray icon's animation goes on,
// the idle warning due in that time opens on time, and every tick counts its idle half
// second. pkexec is asked to run the helper the build made; once the password is given, the
// values land in the kernel and its drop-in file.
TEST_F(TcpipApplyDesktopChild, TheProgramRunsOnWhileThePasswordIsAskedForThenTheValuesLand)
{
    ProgramRun &run = program->run;
    const QStringList windows = desktop->windowsOf(program->pid);
    // The warning is due a minute after the connect: 15 seconds into the prompt.
    applyAt(45000);
    EXPECT_EQ(standin::fileText(bin + "/arguments"),
              "--disable-internal-agent\n" +
                  QFileInfo(BRONTEL_TCPIP_HELPER_BUILT).absoluteFilePath() + "\n");
    QSet<QByteArray> pictures;
    int samples = 0;
    QElapsedTimer sampled;
    sampled.start();
    qint64 alertAt = -1;
    ASSERT_TRUE(run.waitFor(
        [&] {
            if (samples < 8 && sampled.elapsed() >= 250) {
                pictures << trayPicture(samples++);
                sampled.restart();
            }
            if (alertAt < 0)
                for (const QString &w : desktop->windowsOf(program->pid))
                    if (!windows.contains(w) && w != program->icon && !desktop->isPopup(w))
                        alertAt = online();
            return alertAt >= 0 && samples == 8;
        },
        30000))
        << "idle warning: " << alertAt << " ms, tray pictures: " << samples;
    EXPECT_GE(pictures.size(), 3) << "the tray icon stood still";
    // The start list's file is written a moment after the connect.
    EXPECT_GE(alertAt, 58000);
    EXPECT_LE(alertAt, 63000);
    EXPECT_LT(m_asked.elapsed(), 19000) << "the checks took the whole prompt";
    EXPECT_FALSE(m_helperStarted);
    EXPECT_EQ(sysctl("ip_no_pmtu_disc"), "0");

    ASSERT_TRUE(run.waitFor([&] { return sysctl("ip_no_pmtu_disc") == "1"; }, 30000))
        << "the values did not land";
    EXPECT_GE(m_asked.elapsed(), 19000);
    ASSERT_TRUE(run.waitFor([&] { return QFile::exists(bin + "/code"); }, 10000));
    EXPECT_EQ(standin::fileText(bin + "/code"), "0\n");
    EXPECT_TRUE(standin::fileText("/etc/sysctl.d/60-brontel-tcpip.conf")
                    .contains("net.ipv4.ip_no_pmtu_disc = 1\n"));
    endWithSigterm();
    expectEveryTickCounted();
}

// SIGTERM while pkexec asks: the program ends as always (the question while online, exit code
// 0), pkexec is ended, the helper never runs, nothing lands, and the session is logged with
// every idle half second.
TEST_F(TcpipApplyDesktopChild, EndedWhileThePasswordIsAskedForNothingLands)
{
    ProgramRun &run = program->run;
    applyAt(5000);
    run.waitFor([&] { return m_asked.elapsed() >= 2000; }, 5000);
    endWithSigterm();
    EXPECT_LT(m_asked.elapsed(), 20000);
    EXPECT_TRUE(standin::runUntil([&] { return standin::processGone(bin + "/pid"); }, 5000))
        << "pkexec was not ended";
    // Past the stand-in's 20 seconds, nothing has asked for the helper.
    standin::runUntil([&] { return m_asked.elapsed() > 22000; }, 25000);
    EXPECT_FALSE(QFile::exists(bin + "/request"));
    EXPECT_FALSE(m_helperStarted);
    EXPECT_EQ(sysctl("ip_no_pmtu_disc"), "0");
    EXPECT_FALSE(QFile::exists("/etc/sysctl.d/60-brontel-tcpip.conf"));
    expectEveryTickCounted();
}
