/*
 * Runs the real program as a child process and lets a test feed it and look at what it leaves.
 * Inputs are files and stored settings below a temporary folder, handed over through environment
 * variables; results come back through the record file, the logs and the store, read again on each
 * call. Scenario, user script and settings are therefore prepared first, then the program is
 * started, and the waiting functions poll those files until a condition holds.
 */
#include "ProgramRun.h"

#include "platform/store/RegistryStore.h"
#include "services/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// A final newline yields no extra entry: "a\nb\n" splits into three parts and the empty last one
// is dropped. A missing file gives an empty list. Only '\n' splits, so lines ending in "\r\n" keep
// their '\r'.
QList<QByteArray> lines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> out = f.readAll().split('\n');
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // QFile creates no folders, so the path is made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

} // namespace

ProgramRun::ProgramRun(TimeServers servers)
{
    // The runtime folder must be the user's own for the single-instance lock.
    QFile::setPermissions(m_env.path("run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setSetting(QString(), "LanguageDLL", appDir() + "/BR_English.rcc");
    setSetting("Optionen", "Tipps", "0");
    if (servers == TimeServers::Loopback) {
        setSetting("Listen\\TimeServer\\1", "HostURL", "localhost");
        setSetting("Listen\\TimeServer\\1", "HostIP", "127.0.0.1");
        setSetting("Listen\\TimeServer\\1", "Name", "Loopback");
        setSetting("Listen\\TimeServer\\1", "Type", "1");
        // The unnamed value of the list's key selects entry 1, written above.
        setSetting("Listen\\TimeServer", "", "1");
    }
    // One entry per start list; its command names the list.
    const QString lists =
        m_env.path("home/.local/share/brontel/BR_Start/List%1/startlist%1.desktop");
    // arg() replaces both %1 of the path: for 1 it gives List1/startlist1.desktop.
    for (int i = 0; i < 3; ++i)
        writeFile(lists.arg(i), QStringLiteral("[Desktop Entry]\nType=Application\nName=List %1\n"
                                               "Exec=/bin/true startlist%1\n")
                                    .arg(i)
                                    .toUtf8());
}

ProgramRun::~ProgramRun()
{
    // A run still going is killed here without a failure; only a crash that no signal() of the
    // test preceded counts as one.
    if (running()) {
        m_process.kill();
        m_process.waitForFinished(5000);
    } else if (!m_signalled && m_process.exitStatus() == QProcess::CrashExit) {
        ADD_FAILURE() << "the program ended by signal " << m_process.exitCode();
    }
    // The program's store was written by another process; this one reads it afresh.
    ProcessInstance<RegistryStore>::reset();
}

void ProgramRun::setScenario(const QString &text)
{
    writeFile(m_env.path("line.scenario"), text.toUtf8());
}

void ProgramRun::writeHomeFile(const QString &relativePath, const QByteArray &bytes)
{
    writeFile(m_env.path("home/" + relativePath), bytes);
}

QStringList ProgramRun::boxes() const
{
    QStringList out;
    // "box: shown style 4 ..." becomes "shown style 4 ...", the prefix being five characters long.
    for (const QString &l : record())
        if (l.startsWith("box: "))
            out << l.mid(5);
    return out;
}

void ProgramRun::setUserScript(const QString &text)
{
    writeFile(m_env.path("user.txt"), text.toUtf8());
}

void ProgramRun::setSetting(const QString &section, const QString &name, const QString &value)
{
    WriteSetting(section, name, value);
    ProcessInstance<RegistryStore>::reset();
}

QString ProgramRun::setting(const QString &section, const QString &name)
{
    // The running program may have changed the store since this process last read it.
    ProcessInstance<RegistryStore>::reset();
    return ReadSetting(section, name);
}

QProcessEnvironment ProgramRun::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BRONTEL_PLATFORM", "sim");
    env.insert("BRONTEL_SIM_SCENARIO", m_env.path("line.scenario"));
    // Checked at the time of the call, so the user script must be set before the environment is
    // taken.
    if (QFile::exists(m_env.path("user.txt")))
        env.insert("BRONTEL_SIM_USER", m_env.path("user.txt"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // The order decides: setEnv() can replace the defaults above, such as the offscreen platform,
    // and unsetEnv() removes even those.
    for (const QString &name : m_extraEnv.keys())
        env.insert(name, m_extraEnv.value(name));
    for (const QString &name : m_unset)
        env.remove(name);
    return env;
}

bool ProgramRun::start()
{
    return start(environment());
}

bool ProgramRun::start(const QProcessEnvironment &env, const QStringList &wrapper)
{
    // Counted before the launch, so that a restart waits for a new line: with one already
    // recorded, it waits for the second.
    const qsizetype before = record().filter("startlist0").size();
    if (!launch(env, wrapper))
        return false;
    // The tray icon is added in the middle of the start-up; the start list 0 ends it.
    return waitFor([this, before] { return record().filter("startlist0").size() > before; }, 20000);
}

bool ProgramRun::launch(const QProcessEnvironment &env, const QStringList &wrapper)
{
    // Each run starts unsignalled, or a crash after a restart would be excused by the previous
    // run's signal.
    m_signalled = false;
    m_process.setProcessEnvironment(env);
    if (m_captureErrors)
        m_process.setStandardErrorFile(m_env.path("stderr.txt"), QIODevice::Append);
    else
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString program = m_program.isEmpty() ? appDir() + "/brontel" : m_program;
    if (wrapper.isEmpty())
        m_process.start(program, {});
    else
        m_process.start(wrapper.first(), wrapper.mid(1) << program);
    return m_process.waitForStarted(10000);
}

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        // One last check, as the condition may have come true during the final pause.
        if (t.elapsed() > timeoutMs)
            return condition();
        QCoreApplication::processEvents();
        QThread::msleep(50);
    }
    return true;
}

void endProcess(QProcess &process, int timeoutMs)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(timeoutMs)) {
        // With the default timeout this takes up to 3 s for the polite end and 3 s more after the
        // kill.
        process.kill();
        process.waitForFinished(3000);
    }
}

bool ProgramRun::waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        // An ended program stops the wait early, but what it wrote just before its end still
        // counts.
        if (t.elapsed() > timeoutMs || m_process.state() == QProcess::NotRunning)
            return condition();
        // Serves as the pause between checks and returns at once when the program ends.
        m_process.waitForFinished(50);
        QCoreApplication::processEvents();
    }
    return true;
}

bool ProgramRun::waitForExit(int timeoutMs)
{
    // waitForFinished() also returns false for a process that has already ended, hence the look at
    // the state.
    return m_process.waitForFinished(timeoutMs) || m_process.state() == QProcess::NotRunning;
}

void ProgramRun::signal(int number)
{
    // A run that has ended has no pid: kill(0) would signal the whole process group.
    const qint64 pid = m_process.processId();
    if (m_process.state() == QProcess::NotRunning || pid <= 1) {
        if (!m_signalled && m_process.exitStatus() == QProcess::CrashExit)
            ADD_FAILURE() << "the program ended by signal " << m_process.exitCode()
                          << " before the test signalled it";
        return;
    }
    // Set before the kill, so that the destructor does not report the resulting exit as a crash.
    m_signalled = true;
    ::kill(static_cast<pid_t>(pid), number);
}

QString ProgramRun::errors() const
{
    QFile f(m_env.path("stderr.txt"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

QStringList ProgramRun::record() const
{
    QStringList out;
    for (const QByteArray &l : lines(m_env.path("home/.local/share/brontel/sim-record.log")))
        out << QString::fromUtf8(l);
    return out;
}

QString ProgramRun::logFolder() const
{
    return m_env.path("home/Documents/Brontel/");
}

QList<QByteArray> ProgramRun::monthLogLines(const QDate &month) const
{
    // The quoted parts are literal: March 2024 gives ZLLog202403.kws, and BRLog_2024_03.kws for
    // the extended log.
    return lines(logFolder() + month.toString("'ZLLog'yyyyMM'.kws'"));
}

QList<QByteArray> ProgramRun::extendedLogLines(const QDate &month) const
{
    return lines(logFolder() + month.toString("'BRLog_'yyyy'_'MM'.kws'"));
}
