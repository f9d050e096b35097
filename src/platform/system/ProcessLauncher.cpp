/*
 * Starts programs and hands back handles that tell when they have ended. The detached launcher
 * gets a pid from QProcess and turns it into a pidfd, which the handle owns and polls. The
 * recording launcher starts nothing: it notes the request and its handle counts polls down
 * instead.
 */
#include "ProcessLauncher.h"

#include "SimPlatform.h"

#include <QProcess>

#include <cerrno>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

class PidfdProcess : public StartedProcess {
public:
    explicit PidfdProcess(int fd) : m_fd(fd) {}
    ~PidfdProcess() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool waitEnded(int ms) override
    {
        // Once the end has been seen, or when no descriptor was obtained, every call returns true
        // at once.
        if (m_fd < 0)
            return true;
        pollfd p{m_fd, POLLIN, 0};
        int r;
        do {
            // A signal interrupts poll with EINTR, which says nothing about the program, so the
            // wait begins again.
            r = ::poll(&p, 1, ms);
        } while (r < 0 && errno == EINTR);
        // 0 is the time-out: the program still runs, and the descriptor stays open for the next
        // call.
        if (r == 0)
            return false;
        ::close(m_fd);
        m_fd = -1;
        return true;
    }

private:
    int m_fd;
};

class RecordedProcess : public StartedProcess {
public:
    explicit RecordedProcess(int polls) : m_left(polls) {}
    // With 2 polls the calls find 2, 1 and 0 and return false, false, true; the time asked for is
    // ignored.
    bool waitEnded(int) override { return m_left-- <= 0; }

private:
    int m_left;
};

} // namespace

std::unique_ptr<StartedProcess> DetachedProcessLauncher::start(const QString &program,
                                                               const QStringList &arguments,
                                                               const QString &workingDir)
{
    if (program.isEmpty())
        return nullptr;
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    p.setWorkingDirectory(workingDir);
    qint64 pid = 0;
    if (!p.startDetached(&pid) || pid <= 0)
        return nullptr;
    // The program is no child of ours; a pidfd tells when it ends without signalling it.
    // One that has already ended and been reaped gives no descriptor: it counts as ended.
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    return std::make_unique<PidfdProcess>(fd);
}

std::unique_ptr<StartedProcess> RecordingProcessLauncher::start(const QString &program,
                                                                const QStringList &arguments,
                                                                const QString &workingDir)
{
    // Noted before failStarts is looked at, so failed starts are listed too.
    starts.append({program, arguments, workingDir});
    simRecord(QStringLiteral("process"), (QStringList{program} + arguments).join(QLatin1Char(' ')));
    if (failStarts)
        return nullptr;
    return std::make_unique<RecordedProcess>(pollsUntilEnded);
}

std::unique_ptr<ProcessLauncher> ProcessLauncher::makeDefault()
{
    return std::make_unique<DetachedProcessLauncher>();
}
