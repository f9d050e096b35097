/*
 * Presents the running pppd processes as dial-up connections, with the process id as the handle.
 * scan() is the centre: it takes pids from the ppp pid files of the run folder, checks them
 * against /proc, adds entry name, device and addresses, and publishes the result that the query
 * methods answer from. What was read of the folder, the files and the processes is kept between
 * scans and read again when a watch or a stamp says so. dial() starts pppd on a file of the peers
 * folder, hangUp() signals it, and counters come from the kernel's interface tables.
 */
#include "PppDialup.h"

#include "DialupErrors.h"
#include "PppLinks.h"
#include "PppPeerFile.h"
#include "ProcNetDev.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace DialupError;

namespace {
using PppLinks::readBytes;

// An empty read leaves v as it was, and text that is not a plain decimal number sets it to 0; both
// give false, so v counts only after true.
bool readNumber(const QString &path, uint64_t &v)
{
    const QByteArray b = readBytes(path, 64);
    if (b.isEmpty())
        return false;
    bool ok = false;
    v = b.trimmed().toULongLong(&ok);
    return ok;
}

// The default signal sender: the pid is pinned with a pid file descriptor and checked
// once more in the real /proc, so a pid that was reused in between is never signalled.
int signalPinnedPppd(int pid, int sig)
{
    if (pid <= 1)
        return ESRCH;
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0)
        return errno;
    // The name is read after the descriptor is open. If the process ends here and its number
    // passes to another pppd, the name still matches, but the signal goes to the old process
    // through the descriptor and fails with ESRCH.
    const QByteArray comm = readBytes(QStringLiteral("/proc/%1/comm").arg(pid), 64).trimmed();
    int result = ESRCH;
    if (comm == "pppd")
        result = ::syscall(SYS_pidfd_send_signal, fd, sig, nullptr, 0) == 0 ? 0 : errno;
    ::close(fd);
    return result;
}

// A stamp whose modification time lies this far in the past: a later write gets another
// time even on a file system with coarse timestamps.
constexpr int64_t kSettledNs = 2'000'000'000;

bool settled(int64_t nowMs, int64_t mtimeNs)
{
    // Milliseconds against nanoseconds: at 10000 ms a file written at 8500000000 ns is 1500000000
    // ns old and not settled; from 10500 ms on it is. A time in the future gives a negative age
    // and is not settled either.
    return nowMs * 1000000 - mtimeNs >= kSettledNs;
}

bool skippedPeerName(const QString &n)
{
    // Copies that editors, dpkg and ucf leave beside a configuration file. entries() and entry()
    // share this filter, so a name left out of the list cannot be looked up or dialled either.
    static const char *const suffixes[] = {"~",          ".bak",      ".orig",
                                           ".swp",       ".dpkg-old", ".dpkg-new",
                                           ".dpkg-dist", ".ucf-old",  ".ucf-dist"};
    for (const char *s : suffixes)
        if (n.endsWith(QLatin1String(s)))
            return true;
    return !PppValidPeerName(n);
}
} // namespace

PppDialup::PppDialup() : PppDialup(Options{}) {}

PppDialup::PppDialup(Options options) : m_options(std::move(options))
{
    // Encoded once, since each scan needs them as native bytes. The prefix ends in a slash, so
    // knownPppd() has only the digits of the pid to append.
    m_runNative = QFile::encodeName(m_options.roots.run);
    m_procPrefix = QFile::encodeName(m_options.roots.proc + "/");
    if (!m_options.sendSignal)
        m_options.sendSignal = &signalPinnedPppd;
    if (!m_options.openFile)
        m_options.openFile = [](const QString &path) {
            return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        };
}

const Clock &PppDialup::clock() const
{
    return m_options.clock ? *m_options.clock : Clock::instance();
}

PppDialup::~PppDialup()
{
    // The socket exists only once systemInterface() has needed it.
    if (m_socket >= 0)
        ::close(m_socket);
}

std::optional<PppInterface> PppDialup::systemInterface(const QString &name)
{
    std::optional<QByteArray> inet6;
    return systemInterface(name, inet6);
}

// inet6: the address table, read on first need and kept for the other links of a scan.
std::optional<PppInterface> PppDialup::systemInterface(const QString &name,
                                                       std::optional<QByteArray> &inet6)
{
    const QByteArray n = name.toLocal8Bit();
    // IFNAMSIZ includes the closing zero, so at most 15 bytes fit. The limit is checked on the
    // encoded bytes, not on characters, because those are what the copy into ifr_name takes.
    if (n.isEmpty() || n.size() >= IFNAMSIZ)
        return std::nullopt;
    // No traffic goes through this socket; the interface ioctls just need a descriptor. It is kept
    // for later calls, and a failed attempt is repeated at the next one.
    if (m_socket < 0)
        m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0)
        return std::nullopt;
    ifreq req{};
    auto ask = [&](unsigned long what) {
        // The kernel writes its answer into the same structure, so it is cleared and named anew
        // before each question. An answer has to be copied out before the next ask().
        std::memset(&req, 0, sizeof req);
        std::memcpy(req.ifr_name, n.constData(), size_t(n.size()));
        return ::ioctl(m_socket, what, &req) == 0;
    };
    auto text = [](const sockaddr &a) {
        char buf[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in &>(a).sin_addr, buf, sizeof buf);
        return QString::fromLatin1(buf);
    };
    if (!ask(SIOCGIFFLAGS))
        return std::nullopt; // no such interface
    PppInterface i;
    i.name = name;
    i.up = req.ifr_flags & IFF_UP;
    i.pointToPoint = req.ifr_flags & IFF_POINTOPOINT;
    // An interface without an IPv4 address fails this question. The address then stays empty,
    // which leads to the IPv6 table below.
    if (ask(SIOCGIFADDR))
        i.address = text(req.ifr_addr);
    if (i.pointToPoint && !i.address.isEmpty() && ask(SIOCGIFDSTADDR))
        i.peer = text(req.ifr_dstaddr);
    // IPv6 is looked up only when there is no IPv4 address, so hasIpv6 being false beside an
    // address says nothing about IPv6. A table that was read but came back empty still counts as
    // read and is not asked for again in the same scan.
    if (i.address.isEmpty()) {
        // address, index, prefix, scope, flags, name; scope 00 is a global address
        if (!inet6)
            inet6 = readBytes(m_options.roots.proc + "/net/if_inet6", 64 * 1024);
        for (const QByteArray &line : inet6->split('\n')) {
            const QList<QByteArray> c = line.simplified().split(' ');
            if (c.size() >= 6 && c[5] == n && c[3] == "00")
                i.hasIpv6 = true;
        }
    }
    return i;
}

QString PppDialup::systemPath(const QString &absolute) const
{
    QString root = m_options.roots.system;
    if (root.isEmpty() || root == "/")
        return absolute;
    // With the root "/srv/box/" the path "etc/ppp/x" becomes "/srv/box/etc/ppp/x": trailing
    // slashes go first, then exactly one joins the parts.
    while (root.endsWith('/'))
        root.chop(1);
    return root + (absolute.startsWith('/') ? absolute : "/" + absolute);
}

QString PppDialup::readSmall(const QString &path) const
{
    return QString::fromLocal8Bit(readBytes(path, 64 * 1024));
}

bool PppDialup::livePppd(int pid, QByteArray *cmdline) const
{
    return PppLinks::livePppd(m_options.roots, pid, cmdline);
}

bool PppDialup::peerFile(const QString &name, QString *path) const
{
    // An empty path means there is no such entry; the caller's path is then left untouched.
    const QString p = PppPeerPath(m_options.roots.peers, name);
    if (p.isEmpty())
        return false;
    if (path)
        *path = p;
    return true;
}

bool PppDialup::stampOf(const char *nativePath, Stamp &out)
{
    struct stat st {};
    if (::stat(nativePath, &st) != 0)
        return false;
    // Device and inode show a file replaced by another of the same name, and the change time shows
    // a write whose modification time was set back. out stays as it was when stat fails.
    out.device = uint64_t(st.st_dev);
    out.inode = uint64_t(st.st_ino);
    out.size = int64_t(st.st_size);
    out.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    out.ctimeNs = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return true;
}

// The ppp pid files of the run folder. The listing is kept while the folder's stamp stays:
// a file that comes or goes changes it.
void PppDialup::readRunFolder(int64_t nowMs)
{
    Stamp now;
    const QByteArray &runDir = m_runNative;
    if (!stampOf(runDir.constData(), now)) {
        // Without the folder no file, listing or watch is worth keeping. Clearing m_runWatchTried
        // makes a folder that comes back get a watch of its own.
        m_runKept = false;
        m_runFiles.clear();
        m_runWatch.stop();
        m_runWatchTried = false;
        return;
    }
    if (m_options.watchRunFolder) {
        // A watch belongs to the folder's inode, not to its path, so a folder made anew under the
        // same name needs a new one. m_runWatchTried is set even when watch() fails: the attempt
        // is not repeated on every scan, and the stamps of the files are used instead.
        const bool same =
            m_runWatchTried && now.device == m_runWatched.device && now.inode == m_runWatched.inode;
        FolderWatch::Changes changes;
        if (same && m_runWatch.watching())
            changes = m_runWatch.take();
        if (!same || changes.lost) {
            // Set before anything is looked at again: a change after this shows as an event.
            m_runWatch.watch(runDir);
            m_runWatchTried = true;
            m_runWatched = now;
            // Whatever happened before the new watch left no event, so each file has to be read
            // once more.
            for (RunFile &f : m_runFiles)
                f.current = false;
        }
        // Events only mark files that are already known. A new name needs no handling here,
        // because its arrival changes the folder's stamp and brings a new listing.
        for (const QByteArray &name : std::as_const(changes.entries)) {
            if (!name.startsWith("ppp") || !name.endsWith(".pid"))
                continue;
            const QString n = QString::fromLocal8Bit(name);
            for (RunFile &f : m_runFiles)
                if (f.name == n)
                    f.current = false;
        }
    }
    if (m_runKept && now == m_runStamp)
        return;
    // The stamp is taken before the listing: a change in between shows at the next call.
    QStringList names;
    if (DIR *d = ::opendir(runDir.constData())) {
        while (dirent *e = ::readdir(d)) {
            const QString name = QString::fromLocal8Bit(e->d_name);
            if (name.startsWith(QLatin1String("ppp")) && name.endsWith(QLatin1String(".pid")))
                names << name;
        }
        ::closedir(d);
    }
    m_runStamp = now;
    // A folder changed within the last two seconds is listed again on each scan until its time has
    // settled; otherwise a second change under the same coarse timestamp would go unnoticed.
    m_runKept = settled(nowMs, now.mtimeNs);
    // Files still listed keep what was read of them.
    QHash<QString, qsizetype> was;
    // Old records are found by name and moved over, so a pid file that stays keeps its pid, stamp
    // and current mark when another file comes or goes.
    for (qsizetype i = 0; i < m_runFiles.size(); ++i)
        was.insert(m_runFiles[i].name, i);
    QList<RunFile> files;
    files.reserve(names.size());
    for (const QString &name : names) {
        if (const auto kept = was.constFind(name); kept != was.cend()) {
            files << std::move(m_runFiles[*kept]);
            continue;
        }
        RunFile f;
        f.name = name;
        // Two kinds of pid file: "ppp-office.pid" belongs to a named link and can hold the
        // interface on its second line, while "ppp0.pid" carries the interface in its own name.
        f.own = name.startsWith(QLatin1String("ppp-"));
        f.path = m_options.roots.run + "/" + name;
        f.nativePath = QFile::encodeName(f.path);
        files << std::move(f);
    }
    m_runFiles = std::move(files);
}

// A pid file's pid and interface, read again when the watch saw a change to it; without a
// watch, looked at on every scan and read again only when its stamp changed or was too recent
// to tell a later change apart (pppd rewrites its files in place).
void PppDialup::readRunFile(RunFile &f, int64_t nowMs)
{
    const bool watched = m_runWatch.watching();
    if (watched && f.current)
        return; // nothing happened to it since
    // Marked before the file is read: a write during the read waits in the queue as an event and
    // clears the mark at the next scan. Without a watch the mark has no effect.
    f.current = true;
    Stamp now;
    if (!stampOf(f.nativePath.constData(), now)) {
        f.kept = false;
        // Pid 0 makes scan() pass over the file while its record still stands in the list.
        f.pid = 0;
        return;
    }
    // What the watch saw is read whatever the stamp says.
    if (!watched && f.kept && f.stamp == now)
        return;
    const QList<QByteArray> lines = readBytes(f.path, 256).split('\n');
    bool ok = false;
    const int pid = lines.value(0).trimmed().toInt(&ok);
    // An empty or half-written file fails the conversion and gives pid 0, as do 1 and negative
    // numbers. The file is read again once an event or a new stamp shows the rest was written.
    f.pid = ok && pid > 1 ? pid : 0;
    if (f.own)
        f.interface = QString::fromLocal8Bit(lines.value(1).trimmed()); // once known
    else
        f.interface = f.name.chopped(4);
    // This is the stamp from before the read, so a write in between makes the next comparison fail
    // and the file is read again.
    f.stamp = now;
    f.kept = settled(nowMs, now.mtimeNs);
}

// Looks up what is remembered of a pid and renews it when its /proc folder has another stamp. Null
// means there is no such process; a record with pppd false means the number belongs to another
// program. The pointer leads into m_known and must not be used after the next change there, so
// scan() finishes with one pid before it asks for another.
PppDialup::Known *PppDialup::knownPppd(int pid, int64_t nowMs)
{
    char path[PATH_MAX];
    const qsizetype n = m_procPrefix.size();
    std::to_chars_result end{};
    // Sixteen bytes leave room for the longest int and the closing zero. With a longer prefix
    // end.ptr stays null, which is treated below like a process that does not exist.
    if (n < PATH_MAX - 16) {
        std::memcpy(path, m_procPrefix.constData(), size_t(n));
        end = std::to_chars(path + n, path + PATH_MAX - 1, pid);
        *end.ptr = '\0';
    }
    Stamp now;
    if (!end.ptr || !stampOf(path, now)) {
        // Forgetting the pid here keeps wasUp and ending from passing to a later process with the
        // same number.
        m_known.remove(pid);
        return nullptr;
    }
    Known &k = m_known[pid];
    k.scan = m_scans;
    if (!(k.procKept && k.proc == now)) {
        // The stamp is taken first: a process that changes while it is read shows next time.
        QByteArray cmdline;
        if (livePppd(pid, &cmdline)) {
            // With the same command line and a known entry name the record stays, and the peer
            // file need not be parsed again. Anything else starts a new record, to which scan()
            // adds name and device.
            if (!k.pppd || k.cmdline != cmdline || k.entryName.isEmpty()) {
                // What the link went through stays while the pid is a live pppd.
                const bool wasUp = k.pppd && k.wasUp, ending = k.pppd && k.ending;
                k = Known{};
                k.cmdline = cmdline;
                k.wasUp = wasUp;
                k.ending = ending;
            }
            k.pppd = true;
        } else {
            // The empty record is kept too, so a number that now belongs to another program is not
            // examined again while its stamp stays.
            k = Known{};
        }
        // A reset above also cleared the scan number. Without setting it again, the clean-up at
        // the end of scan() would drop the record just made.
        k.scan = m_scans;
        k.proc = now;
        k.procKept = settled(nowMs, now.mtimeNs);
    }
    return &k;
}

void PppDialup::scan()
{
    // Records touched in this pass carry this number; the clean-up below tells by it which ones no
    // pid file names any more.
    ++m_scans;
    const int64_t nowMs = clock().msecsSinceEpoch();
    readRunFolder(nowMs);
    // The pids in ascending order, each with its files in the listing's order.
    std::vector<std::pair<int, int>> named; // pid, file
    named.reserve(size_t(m_runFiles.size()));
    for (qsizetype i = 0; i < m_runFiles.size(); ++i) {
        RunFile &f = m_runFiles[i];
        readRunFile(f, nowMs);
        if (f.pid != 0)
            named.emplace_back(f.pid, int(i));
    }
    // Sorting brings the files of one process together for the loop below. Files 0, 1 and 2 with
    // pids 900, 400 and 900 become 400 with file 1, then 900 with files 0 and 2: two links, not
    // three.
    std::stable_sort(named.begin(), named.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });

    bool haveInterfaces = false;
    std::optional<QByteArray> inet6;
    QList<Link> links;
    links.reserve(qsizetype(named.size()));
    qsizetype listed = 0; // pids with a /proc folder
    for (size_t at = 0; at < named.size();) {
        const int pid = named[at].first;
        QString interface, pidFile;
        for (; at < named.size() && named[at].first == pid; ++at) {
            const RunFile &f = m_runFiles[named[at].second];
            if (f.own) {
                // The link's own pid file: the interface, once known, on its second line.
                if (!f.interface.isEmpty() && interface.isEmpty())
                    interface = f.interface;
            } else {
                // The file named after the interface wins in either order: it overwrites what a
                // link's own file gave, and a later own file finds the interface already filled.
                // Only its path is kept as pidFile, since connectedForMs() takes its time as the
                // start of the connection.
                interface = f.interface;
                pidFile = f.path;
            }
        }
        Known *k = knownPppd(pid, nowMs);
        if (!k)
            continue; // a stale pid file
        // Counts other programs as well, because they have a record in m_known too; the clean-up
        // compares this number with the size of that table.
        ++listed;
        if (!k->pppd)
            continue; // a pid that belongs to another program now
        // Done once per process: after the name is known, an edit of the peer file no longer
        // changes the device or speed shown for a running link. While the name stays empty it is
        // tried again on each scan.
        if (k->entryName.isEmpty()) {
            k->entryName = PppLinks::entryFromCommandLine(k->cmdline.split('\0'), interface);
            QString path;
            if (peerFile(k->entryName, &path)) {
                const PppPeerFile p = PppPeerFile::parse(readSmall(path));
                k->deviceType = p.deviceType;
                k->deviceName = p.device;
                k->speed = p.speed;
            }
        }
        Link l;
        l.pid = pid;
        l.interface = std::move(interface);
        l.pidFile = std::move(pidFile);
        l.entryName = k->entryName;
        l.deviceType = k->deviceType.isEmpty() ? QStringLiteral("ppp") : k->deviceType;
        l.deviceName = k->deviceName.isEmpty() ? l.interface : k->deviceName;
        l.speed = k->speed;
        l.ending = k->ending;
        if (!l.interface.isEmpty()) {
            const PppInterface *iface = nullptr;
            std::optional<PppInterface> asked;
            // A supplied list is fetched at the first link that has an interface and serves the
            // whole scan. Without one, each link asks the kernel by ioctl, and the links share one
            // copy of the IPv6 table.
            if (m_options.interfaces) {
                if (!haveInterfaces) {
                    readInterfaceList();
                    haveInterfaces = true;
                }
                const auto i = m_interfaceAt.constFind(l.interface);
                if (i != m_interfaceAt.cend())
                    iface = &m_interfaceList.at(*i);
            } else if ((asked = systemInterface(l.interface, inet6))) {
                iface = &*asked;
            }
            if (iface) {
                // An address on an interface that is down does not count as connected.
                l.hasAddress = iface->up && (!iface->address.isEmpty() || iface->hasIpv6);
                l.address = iface->address;
                l.peer = iface->peer;
            }
        }
        // The order decides. A hang-up that was asked for wins even while the interface still has
        // its address. Without an address, wasUp tells a line that dropped from one still being
        // dialled: the same missing address gives kDisconnected for the first and kConnectDevice
        // for the second.
        if (k->ending)
            l.state = DialupState::kDisconnected;
        else if (l.hasAddress)
            l.state = DialupState::kConnected;
        else if (k->wasUp)
            l.state = DialupState::kDisconnected; // the line dropped; pppd is ending
        else
            l.state = DialupState::kConnectDevice;
        if (l.state == DialupState::kConnected)
            k->wasUp = true;
        links << std::move(l);
    }

    // Links that have gone: their last counters stay in the adapter totals. (A hash is gone
    // through only when it holds something to drop.)
    qsizetype stillSeen = 0;
    for (const Link &l : std::as_const(links))
        stillSeen += m_lastSeen.contains(l.pid) ? 1 : 0;
    // With three remembered pids of which two still have links, 2 < 3 starts the walk; after one
    // removal 2 < 2 is false and it ends early.
    for (auto it = m_lastSeen.begin(); stillSeen < m_lastSeen.size() && it != m_lastSeen.end();) {
        const auto k = m_known.constFind(it.key());
        if (k != m_known.cend() && k->pppd && k->scan == m_scans) {
            ++it;
            continue;
        }
        const StatisticsRecord &s = it.value();
        // The counts move to m_retired before the record is erased, so the totals of
        // lineStatistics() still contain a link that has ended.
        addCounts(m_retired, s);
        it = m_lastSeen.erase(it);
    }
    // What the pid files no longer name is forgotten.
    for (auto it = m_known.begin(); listed < m_known.size() && it != m_known.end();)
        it = it->scan == m_scans ? std::next(it) : m_known.erase(it);

    m_links = std::move(links);
    publish();
    m_haveSnapshot = true;
}

// The interface list, indexed by name (the last of a name counts) when it is not the list
// of the last scan: a list still shared with that one has not changed.
void PppDialup::readInterfaceList()
{
    // m_interfaceList keeps a reference to the shared data. A supplier that changes its own copy
    // therefore has to detach first, and the next comparison sees two different lists.
    const QList<PppInterface> list = m_options.interfaces();
    if (list.isSharedWith(m_interfaceList))
        return;
    m_interfaceList = list;
    m_interfaceAt.clear();
    for (qsizetype i = 0; i < m_interfaceList.size(); ++i)
        m_interfaceAt.insert(m_interfaceList.at(i).name, i);
}

void PppDialup::publish()
{
    // connections() and connection() answer from m_infos, so whoever changes m_links has to call
    // this afterwards, as scan() and hangUp() do.
    m_infos.clear();
    m_infos.reserve(m_links.size());
    for (const Link &l : std::as_const(m_links))
        m_infos << infoOf(l);
}

// Searches the last snapshot first and scans at most once: right away when there is no snapshot,
// otherwise after a miss. A hit may therefore show a state as old as that snapshot. The pointer
// leads into m_links and ends with the next scan.
const PppDialup::Link *PppDialup::findLink(uint32_t handle)
{
    bool scanned = false;
    if (!m_haveSnapshot) {
        scan();
        scanned = true;
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (const Link &l : m_links)
            if (uint32_t(l.pid) == handle)
                return &l;
        if (scanned)
            break;
        scan();
        scanned = true;
    }
    return nullptr;
}

DialupConnectionInfo PppDialup::infoOf(const Link &l) const
{
    DialupConnectionInfo i;
    i.handle = uint32_t(l.pid);
    i.entryName = l.entryName;
    i.state = l.state;
    // The error stands for a line that dropped by itself; after hangUp() the ending mark keeps it
    // at 0.
    i.error = l.state == DialupState::kDisconnected && !l.ending ? kRemoteDisconnected : 0;
    i.deviceType = l.deviceType;
    i.deviceName = l.deviceName;
    i.hasIp = !l.interface.isEmpty();
    i.ipComplete = l.hasAddress;
    i.ipAddress = l.address;
    i.serverIpAddress = l.peer;
    return i;
}

uint32_t PppDialup::open()
{
    return kSuccess;
}

uint32_t PppDialup::close()
{
    // Links keep running and the snapshot is kept, as closing the service does not hang up.
    return kSuccess;
}

uint32_t PppDialup::connections(QList<DialupConnectionInfo> &out, bool fresh)
{
    // Without fresh the caller gets the last snapshot as it stands, even if a link has changed
    // since.
    if (fresh || !m_haveSnapshot)
        scan();
    out = m_infos;
    return kSuccess;
}

uint32_t PppDialup::connection(uint32_t handle, DialupConnectionInfo &out)
{
    // Asked for one connection on its own: its state as it is now.
    scan();
    for (const DialupConnectionInfo &i : std::as_const(m_infos)) {
        if (i.handle == handle) {
            out = i;
            return kSuccess;
        }
    }
    return kInvalidHandle;
}

uint32_t PppDialup::hangUp(uint32_t handle)
{
    // Only a pid that a pid file names and that is a live pppd right now is signalled.
    if (handle <= 1 || handle > uint32_t(INT32_MAX))
        return kInvalidHandle;
    scan();
    const int pid = int(handle);
    const Link *l = nullptr;
    for (const Link &k : m_links)
        if (k.pid == pid)
            l = &k;
    if (!l || !livePppd(pid, nullptr))
        return kInvalidHandle;
    // Any failure is reported as an invalid handle, be it a process that has just ended or a
    // missing right to signal it.
    if (m_options.sendSignal(pid, SIGTERM) != 0)
        return kInvalidHandle;
    // The mark in m_known outlasts later scans, so the link stays kDisconnected while pppd is
    // still shutting down. The copies in m_links are changed as well, so the snapshot is right
    // without another scan.
    m_known[pid].ending = true;
    for (Link &k : m_links) {
        if (k.pid == pid) {
            k.state = DialupState::kDisconnected;
            k.ending = true;
        }
    }
    publish();
    return kSuccess;
}

DialupEntryInfo PppDialup::entryInfo(const QString &name, const QString &path) const
{
    // The second argument lets the parser fetch further files by name; systemPath() places them
    // under the configured root. The parse in scan() does without it.
    const PppPeerFile p = PppPeerFile::parse(
        readSmall(path), [this](const QString &file) { return readSmall(systemPath(file)); });
    DialupEntryInfo e;
    e.name = name;
    e.phoneNumber = p.phoneNumber;
    e.callbackNumber = p.callbackNumber;
    e.userName = p.userName;
    e.systemPhonebook = true;
    e.phonebookPath = m_options.roots.peers;
    return e;
}

uint32_t PppDialup::entries(const QString &phonebook, QList<DialupEntryInfo> &out)
{
    out.clear();
    // Comparing as QDir makes a trailing slash irrelevant. Another phonebook is an empty list and
    // no error here, whereas entry() answers kEntryNotFound for it.
    if (!phonebook.isEmpty() && QDir(phonebook) != QDir(m_options.roots.peers))
        return kSuccess;
    const QDir dir(m_options.roots.peers);
    // Subfolders and files this user may not read are left out, so the list can differ between
    // users.
    const QStringList names = dir.entryList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QString &n : names)
        if (!skippedPeerName(n))
            out << entryInfo(n, dir.filePath(n));
    return kSuccess;
}

uint32_t PppDialup::entry(const QString &phonebook, const QString &name, DialupEntryInfo &out)
{
    if (!phonebook.isEmpty() && QDir(phonebook) != QDir(m_options.roots.peers))
        return kEntryNotFound;
    QString path;
    if (skippedPeerName(name) || !peerFile(name, &path))
        return kEntryNotFound;
    out = entryInfo(name, path);
    return kSuccess;
}

// dial() asks only for exit codes other than 0. Exit 19 becomes kAuthenticationFailed; numbers
// outside 1 to 19 become kUnknown.
uint32_t PppDialup::dialCodeForExit(int status)
{
    switch (status) {
    case 1:
        return kFatal;
    case 2:
        return kBadSettings;
    case 3:
        return kNoPermission;
    case 4:
        return kNoKernelSupport;
    case 5:
        return kUserDisconnected;
    case 6:
        return kPortInUse;
    case 7:
        return kPortOpenFailed;
    case 8:
        return kNoAnswer;
    case 9:
        return kPtyCommandFailed;
    case 10:
        return kPppNegotiationFailed;
    case 11:
        return kPeerNotAuthenticated;
    case 12:
        return kIdleClosed;
    case 13:
        return kConnectTimeLimit;
    case 14:
        return kCallback;
    case 15:
        return kPppTimeout;
    case 16:
        return kPortDisconnected;
    case 17:
        return kLoopback;
    case 18:
        return kInitScriptFailed;
    case 19:
        return kAuthenticationFailed;
    default:
        return kUnknown;
    }
}

// Blocks the calling thread until pppd is done: up to 10 seconds for the start, then the dial
// limit, then twice 3 seconds at most to end a pppd that took too long.
uint32_t PppDialup::dial(const QString &phonebook, const DialupDialRequest &request,
                         uint32_t &handle)
{
    handle = 0;
    const QString name = request.entryName;
    if (!PppValidPeerName(name))
        return kInvalidEntryName;
    DialupEntryInfo info;
    // Looking the entry up first turns a foreign phonebook or a missing file into its own error
    // code before any process is started.
    if (const uint32_t r = entry(phonebook, name, info))
        return r;
    // A link of the same entry that is connected or still dialling refuses the call. One that is
    // already disconnected does not, so redialling need not wait for the old pppd to exit.
    scan();
    for (const Link &l : m_links)
        if (l.entryName == name && l.state != DialupState::kDisconnected)
            return kPortAlreadyOpen;

    // updetach: pppd stays in the foreground until the link is up, then leaves a daemon
    // behind and exits 0; a failure is its exit status.
    QProcess p;
    p.setProgram(m_options.pppd);
    // The arguments go to pppd as a list without a shell, so nothing in the name is split or
    // expanded.
    p.setArguments({QStringLiteral("call"), name, QStringLiteral("updetach")});
    // The daemon that stays behind inherits these three streams. On the null device it holds no
    // pipe back to this program.
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForStarted(10000))
        return kDialerMissing;
    // A limit of 0 or less becomes 1 ms. Passed on as it is, -1 would make waitForFinished() wait
    // without end.
    const int limit = int(std::clamp<int64_t>(m_options.dialLimitMs, 1, INT32_MAX));
    if (!p.waitForFinished(limit)) {
        // The polite signal gives pppd time to put the line down; it is killed only when that
        // takes more than 3 seconds. The last wait collects the ended process.
        p.terminate();
        if (!p.waitForFinished(3000)) {
            p.kill();
            p.waitForFinished(3000);
        }
        return kTimedOut;
    }
    // Here CrashExit means that a signal ended pppd, so there is no exit code to translate.
    if (p.exitStatus() == QProcess::CrashExit)
        return kUserDisconnected;
    if (p.exitCode() != 0)
        return dialCodeForExit(p.exitCode());
    // The daemon has another pid than the process started here, so the handle is found by entry
    // name in a new scan. If the link is not there, the call still succeeds and handle stays 0.
    scan();
    for (const Link &l : m_links) {
        if (l.entryName == name && l.state != DialupState::kDisconnected) {
            handle = uint32_t(l.pid);
            break;
        }
    }
    return kSuccess;
}

uint32_t PppDialup::createEntry(const QString &)
{
    return kEntryEditUnavailable;
}

uint32_t PppDialup::editEntry(const QString &phonebook, const QString &name)
{
    DialupEntryInfo info;
    if (const uint32_t r = entry(phonebook, name, info))
        return r;
    // Success says that the file was handed over for opening, not that anything was edited or
    // saved.
    return m_options.openFile(m_options.roots.peers + "/" + name) ? kSuccess : kEntryOpenFailed;
}

QByteArray PppDialup::readNetDev() const
{
    return readBytes(m_options.roots.proc + "/net/dev", 256 * 1024);
}

bool PppDialup::readStatistics(const Link &l, StatisticsRecord &out, const QByteArray &netDev) const
{
    out = StatisticsRecord{};
    out.size = DialupSize::kStatistics;
    out.bps = l.speed;
    // If the clock was set back after the pid file was written, the difference is negative.
    // Without the lower bound, the unsigned field would show it as a huge duration.
    out.connectDurationMs = uint64_t(std::max<int64_t>(connectedForMs(l), 0));
    // A link that is still dialling has no interface to count on: it succeeds with its counters at
    // 0.
    if (l.interface.isEmpty())
        return true;
    const QString base = m_options.roots.sys + "/class/net/" + l.interface + "/statistics/";
    using Field = uint64_t StatisticsRecord::*;
    struct CounterFile {
        const char *file;
        Field field;
    };
    // The four receive errors that the table adds up in one column, each counted on its own.
    const CounterFile receiveErrors[] = {
        {"rx_length_errors", &StatisticsRecord::alignmentErrors},
        {"rx_crc_errors", &StatisticsRecord::crcErrors},
        {"rx_frame_errors", &StatisticsRecord::framingErrors},
        {"rx_over_errors", &StatisticsRecord::bufferOverrunErrors},
    };
    if (const std::optional<NetDevCounters> c =
            netDevCounters(netDev, QFile::encodeName(l.interface))) {
        // The interface counters that stand for the line errors of a serial link.
        out.bytesTransmitted = c->txBytes;
        out.bytesReceived = c->rxBytes;
        out.framesTransmitted = c->txPackets;
        out.framesReceived = c->rxPackets;
        out.timeoutErrors = c->txErrors;
        out.hardwareOverrunErrors = c->rxFifoErrors;
        // A link without such errors (nearly always) needs no further read; otherwise the
        // files are read until they account for the column's sum.
        uint64_t counted = 0;
        // With 5 in the column, 2 length errors and 3 checksum errors already make up the sum, so
        // the other two files are not opened and their fields stay 0. A column of 0 ends the loop
        // at once.
        for (const auto &e : receiveErrors) {
            if (counted >= c->rxFrameErrors)
                break;
            uint64_t v = 0;
            if (readNumber(base + QLatin1String(e.file), v)) {
                out.*e.field = v;
                counted += v;
            }
        }
        return true;
    }
    // Without the table, or with an interface it does not list: one file per counter.
    const CounterFile map[] = {
        {"tx_bytes", &StatisticsRecord::bytesTransmitted},
        {"rx_bytes", &StatisticsRecord::bytesReceived},
        {"tx_packets", &StatisticsRecord::framesTransmitted},
        {"rx_packets", &StatisticsRecord::framesReceived},
        {"tx_errors", &StatisticsRecord::timeoutErrors},
        {"rx_fifo_errors", &StatisticsRecord::hardwareOverrunErrors},
    };
    bool any = false;
    auto read = [&](const char *file, Field field) {
        uint64_t v = 0;
        if (readNumber(base + QLatin1String(file), v)) {
            out.*field = v;
            any = true;
        }
    };
    for (const auto &m : map)
        read(m.file, m.field);
    for (const auto &e : receiveErrors)
        read(e.file, e.field);
    return any || !QFileInfo::exists(m_options.roots.sys + "/class/net/" + l.interface);
}

int64_t PppDialup::connectedForMs(const Link &l) const
{
    // pppd writes the interface's pid file when the link's unit is set up.
    if (l.pidFile.isEmpty() || l.state != DialupState::kConnected)
        return 0;
    struct stat st {};
    if (::stat(QFile::encodeName(l.pidFile).constData(), &st) != 0)
        return 0;
    // A time of 7 s and 250000000 ns gives 7250 ms. The difference below uses the wall clock,
    // because file times do, and can turn negative; readStatistics() catches that.
    const int64_t since = int64_t(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    return clock().msecsSinceEpoch() - since;
}

uint32_t PppDialup::statistics(uint32_t handle, StatisticsRecord &out)
{
    const Link *l = findLink(handle);
    if (!l)
        return kInvalidHandle;
    StatisticsRecord s;
    if (!readStatistics(*l, s, readNetDev()))
        return kInvalidHandle;
    // Remembered so that scan() can add the last known counts to the retired totals when the link
    // goes. out is written only after a successful read.
    m_lastSeen[l->pid] = s;
    out = s;
    return kSuccess;
}

uint32_t PppDialup::lineStatistics(LineStatistics &out)
{
    if (!m_haveSnapshot)
        scan();
    out = LineStatistics{};
    // The sums start with the links that have ended, then the present ones are added. The links
    // are those of the last snapshot; a new scan is made only when there is none yet.
    addCounts(out, m_retired);
    // One read of the table serves all links, and without links it is not read at all.
    const QByteArray netDev = m_links.isEmpty() ? QByteArray() : readNetDev();
    for (const Link &l : m_links) {
        StatisticsRecord s;
        if (readStatistics(l, s, netDev))
            m_lastSeen[l.pid] = s;
        else
            s = m_lastSeen.value(l.pid);
        addCounts(out, s);
        if (l.state == DialupState::kConnected) {
            // The speed is that of the first connected link, which is the one with the lowest pid
            // because scan() lists them in ascending order.
            if (out.activeConnections == 0)
                out.connectSpeed = l.speed;
            ++out.activeConnections;
        }
    }
    out.totalBytesTransmitted = out.bytesTransmitted;
    out.totalBytesReceived = out.bytesReceived;
    const int64_t now = clock().steadyMs();
    // The first call and a total that has fallen both start a new measurement at rate 0. Without
    // the second check, the unsigned subtraction below would wrap to a huge number.
    if (m_rateAt < 0 || out.bytesReceived < m_rateRx) {
        m_rateAt = now;
        m_rateRx = out.bytesReceived;
        m_rate = 0;
    } else if (now - m_rateAt >= 1000) {
        // From 5000 to 9000 bytes in 2000 ms gives 4000 * 1000 / 2000 = 2000 bytes per second.
        // Calls less than a second after the last sample get the previous rate, so frequent
        // callers do not make it jump. The result is capped to fit 32 bits.
        m_rate = uint32_t(std::min<uint64_t>(
            (out.bytesReceived - m_rateRx) * 1000 / uint64_t(now - m_rateAt), UINT32_MAX));
        m_rateAt = now;
        m_rateRx = out.bytesReceived;
    }
    out.bytesReceivedPerSec = m_rate;
    return kSuccess;
}

ConnectedState PppDialup::connectedState(uint32_t &flags, QString &name)
{
    // The table has a heading line even without routes, so an empty read means it is not
    // available. flags and name are then left as the caller passed them.
    const QByteArray route = readBytes(m_options.roots.proc + "/net/route", 256 * 1024);
    if (route.isEmpty())
        return ConnectedState::Unavailable;
    QString via;
    uint64_t bestMetric = UINT64_MAX;
    const QList<QByteArray> lines = route.split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> c = lines[i].simplified().split(' ');
        if (c.size() < 8)
            continue;
        bool ok = false;
        // A default route has a zero destination (column 1) and a zero mask (column 7), and bit
        // 0x1 of the hexadecimal flags says it is up. Flags of 0003 pass, 0002 do not.
        const uint f = c[3].toUInt(&ok, 16);
        if (c[1] != "00000000" || c[7] != "00000000" || !(f & 0x1))
            continue;
        const uint64_t metric = c[6].toULongLong();
        // The lowest metric wins, as in the kernel's own choice; among equal metrics the first
        // line stays.
        if (metric < bestMetric) {
            bestMetric = metric;
            via = QString::fromLocal8Bit(c[0]);
        }
    }
    // The IPv6 table is consulted only when IPv4 has no default route. There the first usable line
    // is taken, without comparing metrics.
    if (via.isEmpty()) {
        const QByteArray v6 = readBytes(m_options.roots.proc + "/net/ipv6_route", 256 * 1024);
        for (const QByteArray &line : v6.split('\n')) {
            const QList<QByteArray> c = line.simplified().split(' ');
            if (c.size() < 10 || c[0] != QByteArray(32, '0') || c[1] != "00" || c[9] == "lo")
                continue;
            bool ok = false;
            const uint f = c[8].toUInt(&ok, 16);
            // Bit 0x1 means the route is up, and 0x200 marks a reject route, which leads nowhere
            // and must not count as being online.
            if ((f & 0x1) && !(f & 0x200)) {
                via = QString::fromLocal8Bit(c[9]);
                break;
            }
        }
    }
    // A peers folder is taken as the sign that dial-up is set up; it is reported online and
    // offline alike.
    const uint32_t installed =
        QFileInfo(m_options.roots.peers).isDir() ? ConnectedFlag::kDialupInstalled : 0;
    if (via.isEmpty()) {
        // name is not touched when offline, so the caller must not read it as an answer.
        flags = installed;
        return ConnectedState::Offline;
    }
    if (!m_haveSnapshot)
        scan();
    // When the default route runs over a known link, the user sees the entry's name instead of the
    // interface's.
    for (const Link &l : m_links) {
        if (l.interface == via) {
            flags = ConnectedFlag::kModem | installed;
            name = l.entryName;
            return ConnectedState::Online;
        }
    }
    // Without a matching link the interface name decides: "ppp1" counts as a modem even if no pid
    // file names it, "eth0" as a local network.
    flags = (via.startsWith(QLatin1String("ppp")) ? ConnectedFlag::kModem : ConnectedFlag::kLan) |
            installed;
    name = via;
    return ConnectedState::Online;
}
