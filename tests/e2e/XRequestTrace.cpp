/*
 * Puts xtrace between a program and the desktop's X server and reads back the requests it logged.
 * The constructor claims a display number, starts xtrace on it and waits for its socket; a step
 * that fails fills m_reason and leaves m_ok false, so ok() has to be asked before display() is
 * used. The query methods read the log file afresh at each call, and the two narrower ones filter
 * what requests() returns. The destructor ends the process before it gives the number back.
 */
#include "XRequestTrace.h"

#include "ProgramRun.h"
#include "VirtualDesktop.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Display numbers far above those the X servers of the tests take (from 0 up).
constexpr int kFirstDisplay = 400;
constexpr int kDisplays = 200;

// A request line: "001:<:0012: 16: Request(12): ConfigureWindow window=0x00a00007 ...".
bool isRequest(const QString &line)
{
    static const QRegularExpression request(QStringLiteral(R"(^\d+:<:[0-9a-f]+:\s*\d+: Request)"));
    return request.match(line).hasMatch();
}

} // namespace

XRequestTrace::XRequestTrace(const VirtualDesktop &desktop)
{
    if (QStandardPaths::findExecutable("xtrace").isEmpty()) {
        m_reason = "xtrace is not installed";
        return;
    }
    // The process id spreads tests that run side by side over the range: id 1234 starts at 400 +
    // 34 = 434, goes up to 599 and wraps to 400, so a number is tried once at most.
    const int first = kFirstDisplay + int(getpid() % kDisplays);
    for (int i = 0; i < kDisplays && m_lock.isEmpty(); ++i) {
        const int n = kFirstDisplay + (first - kFirstDisplay + i) % kDisplays;
        const QString lock = QStringLiteral("/tmp/.X%1-lock").arg(n);
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
        const int fd =
            ::open(QFile::encodeName(lock).constData(), O_WRONLY | O_CREAT | O_EXCL, 0444);
        // O_EXCL makes creating the lock file the claim itself: where the file exists already,
        // open fails and the next number is tried.
        if (fd < 0)
            continue;
        char pid[16];
        const int length = std::snprintf(pid, sizeof pid, "%10d\n", int(getpid()));
        const bool written = ::write(fd, pid, size_t(length)) == length;
        ::close(fd);
        // A socket without a lock file may still belong to a server, so the claim is given up
        // again.
        if (!written || QFile::exists(socket)) {
            QFile::remove(lock);
            continue;
        }
        m_lock = lock;
        m_socket = socket;
        m_display = QStringLiteral(":%1").arg(n);
    }
    if (m_lock.isEmpty()) {
        m_reason = "no free display number for xtrace";
        return;
    }
    m_xtrace.setStandardOutputFile(m_dir.filePath("xtrace.out"));
    m_xtrace.setStandardErrorFile(m_dir.filePath("xtrace.out"), QIODevice::Append);
    m_xtrace.start("xtrace", {"-d", desktop.display(), "-D", m_display, "-n", "-k", "-o",
                              m_dir.filePath("trace.log")});
    if (!m_xtrace.waitForStarted(5000)) {
        m_reason = "xtrace did not start";
        return;
    }
    if (!waitUntil(
            [&] { return QFile::exists(m_socket) || m_xtrace.state() == QProcess::NotRunning; },
            10000) ||
        m_xtrace.state() == QProcess::NotRunning) {
        QFile out(m_dir.filePath("xtrace.out"));
        out.open(QIODevice::ReadOnly);
        m_reason = "xtrace does not listen on " + m_display + ": " +
                   QString::fromLocal8Bit(out.readAll()).trimmed();
        return;
    }
    m_ok = true;
}

XRequestTrace::~XRequestTrace()
{
    endProcess(m_xtrace);
    // An empty m_lock means that no number was claimed, and then neither file under /tmp is this
    // object's to remove.
    if (!m_lock.isEmpty()) {
        // xtrace leaves its socket behind.
        QFile::remove(m_socket);
        QFile::remove(m_lock);
    }
}

QStringList XRequestTrace::requests() const
{
    QFile f(m_dir.filePath("trace.log"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    for (const QString &line : QString::fromLocal8Bit(f.readAll()).split('\n'))
        if (isRequest(line))
            out << line;
    return out;
}

QStringList XRequestTrace::stackingRequests() const
{
    static const QRegularExpression stacking(QStringLiteral(
        R"re(Request\(12\): ConfigureWindow .*stack-mode=|)re"
        R"re(Request\(25\): SendEvent .*"(_NET_ACTIVE_WINDOW|_NET_RESTACK_WINDOW)")re"));
    return requests().filter(stacking);
}

QStringList XRequestTrace::drawingsInto(const QString &window) const
{
    // An id may come as hexadecimal or decimal: 0x400001 and 4194305 both become 400001 here, and
    // the 0* of the pattern skips the zeros xtrace pads with.
    bool ok = false;
    const qulonglong id =
        window.startsWith("0x") ? window.mid(2).toULongLong(&ok, 16) : window.toULongLong(&ok);
    if (!ok)
        return {};
    // "PutImage ... drawable=0x00400001 ...", and the drawing requests of the extensions.
    const QRegularExpression into(
        QStringLiteral(R"(\bdrawable=0x0*%1\b)").arg(QString::number(id, 16)),
        QRegularExpression::CaseInsensitiveOption);
    return requests().filter(into);
}
