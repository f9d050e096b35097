#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Where the pppd backend looks; tests point every root at a fixture tree. Absolute paths
// named inside peer files (chat scripts) are read below `system`.
struct PppRoots {
    QString system = QStringLiteral("/");
    QString peers = QStringLiteral("/etc/ppp/peers");
    QString run = QStringLiteral("/run");
    QString proc = QStringLiteral("/proc");
    QString sys = QStringLiteral("/sys");
};

// What the run and proc folders tell of the running pppd links, with Qt Core alone (the
// TCP/IP helper reads them too).
namespace PppLinks {
// At most `max` bytes of a small file (pid files, /proc entries, statistics).
QByteArray readBytes(const QString &path, int max = 4096);
// Whether the pid is a live pppd (by its comm and its argv[0]); its command line in *cmdline.
bool livePppd(const PppRoots &roots, int pid, QByteArray *cmdline);
// The peer a pppd's command line names (call, linkname, file); else the interface's name,
// or "pppd" without one.
QString entryFromCommandLine(const QList<QByteArray> &args, const QString &interface);
// The peer file of the live pppd whose interface this is (its pid file in the run folder
// names it); empty when no pppd runs the interface or its peer file is not there.
QString peerFileOfInterface(const PppRoots &roots, const QString &interface);
} // namespace PppLinks
