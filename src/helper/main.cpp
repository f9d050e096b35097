// The TCP/IP page's helper, run as root through pkexec: it reads one change set on its
// standard input (TcpipKernel::changeSet), checks it against this system and lands it. It
// answers on standard output with one line: "landed", "refused <why>" (nothing was changed)
// or "failed <why>" (what had landed is set back). After "landed" it waits for the program's
// word: "keep" keeps the changes; anything else, or the end of the input, takes them back.
// It takes no arguments and uses the system's own folders alone.
//
// Exit codes (clear of pkexec's 126 and 127): 0 kept, 2 refused, 3 failed, 4 taken back.

#include "platform/TcpipKernel.h"

#include <cerrno>
#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kKept = 0;
constexpr int kRefused = 2;
constexpr int kFailed = 3;
constexpr int kTakenBack = 4;

// The next byte of standard input; false at its end.
bool nextByte(char &c)
{
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n == 1)
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        return false;
    }
}

// Standard input up to the change set's last line, its end, or one byte more than a change
// set may have.
QByteArray changeSetText()
{
    QByteArray in;
    char c = 0;
    while (in.size() <= TcpipKernel::kMaxChangeSet && nextByte(c)) {
        in += c;
        if (c == '\n' && (in == "end\n" || in.endsWith("\nend\n")))
            break;
    }
    return in;
}

QByteArray word()
{
    QByteArray line;
    char c = 0;
    while (line.size() < 16 && nextByte(c) && c != '\n')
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

} // namespace

int main(int argc, char **)
{
    // A program that went away before its word is an end of the input, not the helper's end.
    std::signal(SIGPIPE, SIG_IGN);
    ::umask(022);
    if (argc > 1) {
        answer("refused the helper takes no arguments");
        return kRefused;
    }
    TcpipKernel kernel;
    QList<TcpipKernel::Change> changes;
    QString why;
    if (!kernel.readChangeSet(changeSetText(), changes, why)) {
        answer("refused " + why.toUtf8());
        return kRefused;
    }
    if (!kernel.land(changes, why)) {
        answer("failed " + why.toUtf8());
        return kFailed;
    }
    answer("landed");
    if (word() == "keep") {
        kernel.forget();
        return kKept;
    }
    kernel.undo();
    return kTakenBack;
}
