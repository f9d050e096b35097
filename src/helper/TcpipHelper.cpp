#include "TcpipHelper.h"

#include "platform/store/TcpipKernel.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kKept = 0;
constexpr int kRefused = 2;
constexpr int kFailed = 3;
constexpr int kTakenBack = 4;

// The next byte of standard input; false at its end, or past the deadline (late).
bool nextByte(char &c, const QDeadlineTimer &deadline, bool &late)
{
    for (;;) {
        pollfd in{STDIN_FILENO, POLLIN, 0};
        const int left = int(deadline.remainingTime());
        const int ready = left > 0 ? ::poll(&in, 1, left) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            late = true;
        if (ready <= 0)
            return false;
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n == 1)
            return true;
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        return false;
    }
}

// Standard input up to the change set's last line, its end, or one byte more than a change
// set may have.
QByteArray changeSetText(const QDeadlineTimer &deadline, bool &late)
{
    QByteArray in;
    char c = 0;
    while (in.size() <= TcpipKernel::kMaxChangeSet && nextByte(c, deadline, late)) {
        in += c;
        if (c == '\n' && (in == "end\n" || in.endsWith("\nend\n")))
            break;
    }
    return in;
}

QByteArray word(const QDeadlineTimer &deadline)
{
    QByteArray line;
    char c = 0;
    bool late = false;
    while (line.size() < 16 && nextByte(c, deadline, late) && c != '\n')
        line += c;
    return line;
}

void answer(const QByteArray &line)
{
    const QByteArray out = line + '\n';
    qsizetype done = 0;
    while (done < out.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, out.constData() + done, size_t(out.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += n;
    }
}

// Takes the helpers' lock, waiting at most waitMs for the helper that holds it; -1 (with the
// reason) when it is not had. It is let go when the helper ends.
int takeLock(int waitMs, QString &why)
{
    const int fd = ::open(kTcpipHelperLock, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = QString::fromLatin1(kTcpipHelperLock) + QStringLiteral(": ") +
              QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    const QDeadlineTimer deadline(waitMs);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            why = QString::fromLatin1(kTcpipHelperLock) + QStringLiteral(": ") +
                  QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            return -1;
        }
        if (deadline.hasExpired()) {
            why = QStringLiteral("another TCP/IP helper is at work; try again later");
            ::close(fd);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return fd;
}

} // namespace

int runTcpipHelper(int argc, const TcpipHelperLimits &limits)
{
    const QDeadlineTimer changeSetDue(limits.changeSetMs);
    // A program that went away before its word is an end of the input, not the helper's end.
    std::signal(SIGPIPE, SIG_IGN);
    ::umask(022);
    if (argc > 1) {
        answer("refused the helper takes no arguments");
        return kRefused;
    }
    bool late = false;
    const QByteArray text = changeSetText(changeSetDue, late);
    if (late) {
        answer("refused the change set did not come within " +
               QByteArray::number(limits.changeSetMs / 1000.0) + " s");
        return kRefused;
    }
    QString why;
    if (takeLock(limits.lockMs, why) < 0) {
        answer("refused " + why.toUtf8());
        return kRefused;
    }
    TcpipKernel kernel;
    QList<TcpipKernel::Change> changes;
    if (!kernel.readChangeSet(text, changes, why)) {
        answer("refused " + why.toUtf8());
        return kRefused;
    }
    if (!kernel.land(changes, why)) {
        answer("failed " + why.toUtf8());
        return kFailed;
    }
    answer("landed");
    if (word(QDeadlineTimer(limits.wordMs)) == "keep") {
        kernel.forget();
        return kKept;
    }
    if (!kernel.undo(&why)) {
        answer("failed " + why.toUtf8());
        return kFailed;
    }
    return kTakenBack;
}
