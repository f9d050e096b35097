#pragma once

#include <QString>

#include <memory>

class StartedProcess;

// Starts a program and tells whether it has ended. The command line is ProgramName, one
// blank and Arguments, split into words (double quotes group) and started without a shell;
// the first word names the program, looked up in PATH. Releasing the object leaves the
// program running.
class clsProcess {
public:
    clsProcess();
    ~clsProcess();
    clsProcess(const clsProcess &) = delete;
    clsProcess &operator=(const clsProcess &) = delete;

    void ProgramName(const QString &szName) { m_program = szName; }
    void Arguments(const QString &szArg) { m_arguments = szArg; }
    // Starts the command line in the current folder; nothing is reported. A failed start
    // leaves no program running.
    void Exec();
    // Waits at most 10 ms; true once the program has ended, and also when none runs (none
    // started, or the start failed), so that a caller's wait loop ends.
    bool IsTerminated();

    // The command line Exec starts.
    QString commandLine() const { return m_program + QLatin1Char(' ') + m_arguments; }

private:
    QString m_program;
    QString m_arguments;
    std::unique_ptr<StartedProcess> m_process;
};
