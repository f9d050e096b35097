/*
 * Reads pid files and /proc entries to tell which pppd runs a link and which peer it was started
 * with. peerFileOfInterface goes from an interface's pid file to a pid, has livePppd check that
 * pid and hand over its command line, takes the peer's name from that and gives the path only when
 * the file exists. Nothing is kept between calls, so each answer is read anew.
 */
#include "PppLinks.h"

#include "PppPeerFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

QByteArray PppLinks::readBytes(const QString &path, int max)
{
    const QByteArray p = QFile::encodeName(path);
    const int fd = ::open(p.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    // A file that cannot be opened and an empty one both give an empty array.
    QByteArray out;
    char buf[4096];
    while (out.size() < max) {
        const ssize_t n = ::read(fd, buf, std::min<std::size_t>(sizeof buf, max - out.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out.append(buf, n);
        // Pid files and proc entries come whole in one read: a short read is the end.
        if (std::size_t(n) < sizeof buf)
            break;
    }
    ::close(fd);
    return out;
}

bool PppLinks::livePppd(const PppRoots &roots, int pid, QByteArray *cmdline)
{
    const QString base = roots.proc + "/" + QString::number(pid);
    if (readBytes(base + "/comm", 64).trimmed() != "pppd")
        return false;
    const QByteArray c = readBytes(base + "/cmdline", 8192);
    const int end = c.indexOf('\0');
    const QByteArray argv0 = end >= 0 ? c.left(end) : c;
    // The pid counts only when argv[0] names pppd too: /usr/sbin/pppd and a bare pppd both pass,
    // and *cmdline stays untouched on a refusal.
    if (argv0.mid(argv0.lastIndexOf('/') + 1) != "pppd")
        return false;
    if (cmdline)
        *cmdline = c;
    return true;
}

QString PppLinks::entryFromCommandLine(const QList<QByteArray> &args, const QString &interface)
{
    // call wins over linkname wherever the two stand: "linkname a call b" gives b.
    for (const char *opt : {"call", "linkname"}) {
        const int i = args.indexOf(opt);
        if (i >= 0 && i + 1 < args.size())
            return QString::fromLocal8Bit(args[i + 1]);
    }
    const int f = args.indexOf("file");
    if (f >= 0 && f + 1 < args.size())
        return QString::fromLocal8Bit(args[f + 1]).section('/', -1);
    return interface.isEmpty() ? QStringLiteral("pppd") : interface;
}

QString PppLinks::peerFileOfInterface(const PppRoots &roots, const QString &interface)
{
    if (interface.isEmpty() || interface.contains(u'/'))
        return {};
    bool ok = false;
    const int pid = readBytes(roots.run + "/" + interface + ".pid", 256)
                        .split('\n')
                        .value(0)
                        .trimmed()
                        .toInt(&ok);
    QByteArray cmdline;
    // The first line of the pid file must be a number above 1.
    if (!ok || pid <= 1 || !livePppd(roots, pid, &cmdline))
        return {};
    return PppPeerPath(roots.peers, entryFromCommandLine(cmdline.split('\0'), interface));
}
