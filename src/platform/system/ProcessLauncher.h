#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// A program started by the program. Dropping the handle leaves the program running.
class StartedProcess {
public:
    virtual ~StartedProcess() = default;
    // Waits at most ms milliseconds; true once the program has ended.
    virtual bool waitEnded(int ms) = 0;
};

// Starts programs from an argument list, never through a shell.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // nullptr when the program cannot be started.
    virtual std::unique_ptr<StartedProcess>
    start(const QString &program, const QStringList &arguments, const QString &workingDir) = 0;

    // The real launcher, or the recording one under BRONTEL_PLATFORM=sim.
    static std::unique_ptr<ProcessLauncher> makeDefault();
};

// Starts the program detached from this one (it outlives the handle and this program) and
// watches it through a process file descriptor.
class DetachedProcessLauncher : public ProcessLauncher {
public:
    std::unique_ptr<StartedProcess> start(const QString &program, const QStringList &arguments,
                                          const QString &workingDir) override;
};

// Records each start; a started "program" ends when the test says so.
class RecordingProcessLauncher : public ProcessLauncher {
public:
    struct Start {
        QString program;
        QStringList arguments;
        QString workingDir;
    };

    std::unique_ptr<StartedProcess> start(const QString &program, const QStringList &arguments,
                                          const QString &workingDir) override;

    QList<Start> starts;
    bool failStarts = false; // every start fails
    int pollsUntilEnded = 0; // waitEnded calls that report running before it ends
};
