#pragma once

#include "TestEnv.h"

#include <QByteArray>
#include <QDate>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

// Waits, letting this process's events run, until the condition holds or the time is over.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs);
// Ends a process the test started: asks it to end, kills it after timeoutMs.
void endProcess(QProcess &process, int timeoutMs = 3000);

// One run of the real program on the simulated line: a temporary HOME and registry, a
// scenario, settings stored beforehand, start lists with one entry each, and the files it
// leaves behind.
class ProgramRun {
public:
    // The time servers of the store: one on loopback where none listens, so that a run never
    // leaves the machine; or none, so that the program's first start imports its own list.
    enum class TimeServers { Loopback, Imported };

    explicit ProgramRun(TimeServers servers = TimeServers::Loopback);
    ~ProgramRun();

    TestEnv &env() { return m_env; }
    void setScenario(const QString &text);
    void setUserScript(const QString &text);
    // The executable to start in place of the built program (an installed copy).
    void setProgram(const QString &path) { m_program = path; }
    // An environment variable of the program's runs.
    void setEnv(const QString &name, const QString &value)
    {
        m_extraEnv.insert(name, value);
        m_unset.removeAll(name);
    }
    // An environment variable the program's runs do not get.
    void unsetEnv(const QString &name)
    {
        m_extraEnv.remove(name);
        m_unset << name;
    }
    // The runs' standard error goes to a file that errors() reads, not to the test's own.
    void captureErrors() { m_captureErrors = true; }
    QString errors() const;
    // Writes a file below the temporary HOME ("Documents/Brontel/..." is the log folder).
    void writeHomeFile(const QString &relativePath, const QByteArray &bytes);
    // A text setting ("" is the root key).
    void setSetting(const QString &section, const QString &name, const QString &value);
    QString setting(const QString &section, const QString &name);

    // Starts the program (again, after it ended) and waits until its start-up has run the
    // start list 0.
    bool start();
    // wrapper: a program (and its arguments) that runs the program, e.g. as another user.
    bool start(const QProcessEnvironment &env, const QStringList &wrapper = {});
    // Starts it without waiting for the start-up: a run outside sim records nothing.
    bool launch(const QProcessEnvironment &env, const QStringList &wrapper = {});
    // Waits until the condition holds or the time is over, letting the program run.
    bool waitFor(const std::function<bool()> &condition, int timeoutMs);
    bool waitForExit(int timeoutMs);
    void signal(int number);
    int exitCode() const { return m_process.exitCode(); }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    QProcess &process() { return m_process; }
    QProcessEnvironment environment() const;

    // What the recording backends did, one line each.
    QStringList record() const;
    // The message boxes shown so far ("shown style ... : text" and "answered ...: text").
    QStringList boxes() const;
    // The month's logs in the log folder.
    QString logFolder() const;
    QList<QByteArray> monthLogLines(const QDate &month = QDate::currentDate()) const;
    QList<QByteArray> extendedLogLines(const QDate &month = QDate::currentDate()) const;

private:
    TestEnv m_env;
    QProcess m_process;
    // A signal went to the current run: a crash exit is then its own doing.
    bool m_signalled = false;
    QProcessEnvironment m_extraEnv;
    QStringList m_unset;
    bool m_captureErrors = false;
    QString m_program;
};
