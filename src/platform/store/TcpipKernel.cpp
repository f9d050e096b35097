/*
 * Changes a fixed set of TCP/IP sysctls and the MTUs of network interfaces, both in the running
 * kernel and in the files that keep them. A target string names one value: change() checks it with
 * allows() and compares it with what read() finds, and land() takes the resulting list, writes the
 * kernel first and the files second. What was there before is kept in m_kernelBefore, m_mtusBefore
 * and m_filesBefore, from which undo() goes back after a failure. changeSet() turns such a list
 * into text, and readChangeSet() builds it again with every check repeated against the system it
 * runs on. With m_options.record set, writes are only reported and remembered, and no file is
 * touched.
 */
#include "TcpipKernel.h"

#include "platform/dialup/PppPeerFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The drop-in file's lines, in this order.
const char *const kSysctls[] = {TcpipKernel::kTtl, TcpipKernel::kNoPmtuDisc,
                                TcpipKernel::kMtuProbing, TcpipKernel::kRmem};
// Read only as the upper limit for a new window; it is not among kSysctls, so a change set naming
// it is refused.
const char *const kRmemMax = "net.core.rmem_max";
constexpr int kLeastMtu = 68; // the least an IPv4 link carries
constexpr int kMostMtu = 65535;

constexpr int kLoopbackType = 772; // ARPHRD_LOOPBACK
constexpr int kPppType = 512;      // ARPHRD_PPP
constexpr int kLoopbackFlag = 0x8; // IFF_LOOPBACK

// Marks a target as an interface's MTU; the rest of the string is the interface name, so "if/eth0"
// means eth0.
const QString kMtuPrefix = QStringLiteral("if/");
// A change set must begin and end with these two lines, so that one cut short is refused instead
// of being applied in part.
const QByteArray kFirstLine = "BRONTEL TCP/IP 1";
const QByteArray kLastLine = "end";

// A file that cannot be opened and an empty file both give an empty array; readInteger() then
// finds no number and reports nullopt.
QByteArray readSmall(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(64 * 1024);
}

std::optional<int64_t> readInteger(const QString &path, int base = 10)
{
    const QByteArray t = readSmall(path).trimmed();
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok, base);
    return ok ? std::optional<int64_t>(n) : std::nullopt;
}

// Reads errno as it stands, so it has to run before another system call can set it anew.
QString errorText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Sets an interface's MTU the way CAP_NET_ADMIN allows (its sys file is root's alone);
// errno tells why not.
bool setInterfaceMtu(const QString &iface, const QString &value)
{
    const QByteArray name = QFile::encodeName(iface);
    bool number = false;
    const int mtu = value.toInt(&number);
    // The name must be shorter than IFNAMSIZ, since the zeroed request below supplies the
    // terminating NUL from the bytes left over.
    if (!number || name.isEmpty() || name.size() >= IFNAMSIZ) {
        errno = EINVAL;
        return false;
    }
    ifreq request{};
    std::memcpy(request.ifr_name, name.constData(), size_t(name.size()));
    request.ifr_mtu = mtu;
    // The ioctl needs some socket to go through; nothing is sent on it.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool ok = ::ioctl(fd, SIOCSIFMTU, &request) == 0;
    // close() may overwrite errno, which write() turns into the error text afterwards.
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

bool isSysctl(const QString &target)
{
    return std::any_of(std::begin(kSysctls), std::end(kSysctls),
                       [&](const char *s) { return target == QLatin1String(s); });
}

// The sysctl lines of a drop-in file of ours.
QHash<QString, QString> dropInLines(const QByteArray &content)
{
    // Comments, lines without "=" and keys outside kSysctls are dropped, so they do not survive
    // when persist() builds the file again from this table. Of two lines for one key the later
    // wins. Blanks inside a value shrink to one, the form read() also gives, so both can be
    // compared as text.
    QHash<QString, QString> lines;
    for (const QByteArray &line : content.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (line.trimmed().startsWith('#') || eq < 0)
            continue;
        const QString key = QString::fromUtf8(line.left(eq).trimmed());
        if (isSysctl(key))
            lines.insert(key, QString::fromUtf8(line.mid(eq + 1).simplified()));
    }
    return lines;
}

QString endsWithoutValue(const QString &path)
{
    return path + QStringLiteral(" ends with an option without its value");
}

// Whether a save may edit the folder's file: a regular file of at most kMaxFile bytes, or
// none where the save makes it (no MTU: the drop-in); a peer file takes the MTU.
bool editable(const QString &folder, const QString &name, const QString &mtu, QString &why)
{
    FolderFiles files(folder);
    QByteArray content;
    FolderFiles::Stat st;
    switch (files.read(name, TcpipKernel::kMaxFile, content, st, why)) {
    case FolderFiles::Found::Failed:
        return false;
    case FolderFiles::Found::Missing:
        if (!mtu.isEmpty())
            why = files.path(name) + QStringLiteral(" is not there");
        return mtu.isEmpty();
    case FolderFiles::Found::File:
        break;
    }
    // A trial edit whose result is dropped: if persist() were the first to find the file cannot
    // take the option, the kernel would already have been changed.
    if (!mtu.isEmpty() && !PppPeerFile::withOption(content, "mtu", mtu.toUtf8())) {
        why = endsWithoutValue(files.path(name));
        return false;
    }
    return true;
}

// A whole number written as digits alone.
std::optional<int64_t> digits(const QByteArray &word)
{
    // Signs, blanks and an empty word are refused. Ten digits hold INT32_MAX (2147483647) and
    // cannot overflow 64 bits; a larger number such as 9999999999 passes here and is left to the
    // range check in allows().
    if (word.isEmpty() || word.size() > 10 ||
        !std::all_of(word.cbegin(), word.cend(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return word.toLongLong();
}

} // namespace

// Empty for a sysctl, so the callers use "not empty" as their test for an MTU target.
QString TcpipKernel::mtuInterface(const QString &target)
{
    return target.startsWith(kMtuPrefix) ? target.mid(kMtuPrefix.size()) : QString();
}

QString TcpipKernel::dropInFile() const
{
    return m_options.sysctl + u'/' + QLatin1String(kDropInName);
}

QList<TcpipKernel::Interface> TcpipKernel::interfaces() const
{
    const QString root = m_options.roots.sys + QStringLiteral("/class/net/");
    QList<Interface> list;
    for (const QString &name :
         QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // Key names cannot hold a "\".
        if (name.contains(u'\\'))
            continue;
        // An attribute that cannot be read counts as 0, which keeps the interface in the list
        // instead of hiding it.
        const int type = int(readInteger(root + name + QStringLiteral("/type")).value_or(0));
        const int flags = int(readInteger(root + name + QStringLiteral("/flags"), 16).value_or(0));
        if (type == kLoopbackType || (flags & kLoopbackFlag))
            continue;
        Interface i;
        i.name = name;
        i.index = int(readInteger(root + name + QStringLiteral("/ifindex")).value_or(0));
        static const QRegularExpression pppName(QStringLiteral("^ppp[0-9]+$"));
        // Either sign is enough: the link type, or a name such as ppp0 when the type says
        // otherwise or is unreadable.
        i.ppp = type == kPppType || pppName.match(name).hasMatch();
        list << i;
    }
    // ppp links come first, then the others, each group by index: eth0 (2), wlan0 (3) and ppp0 (5)
    // list as ppp0, eth0, wlan0. Being stable, the sort leaves equal indexes in the name order of
    // the directory listing.
    std::stable_sort(list.begin(), list.end(), [](const Interface &a, const Interface &b) {
        return a.ppp != b.ppp ? a.ppp : a.index < b.index;
    });
    return list;
}

// A sysctl's dots become directories: net.core.rmem_max is sys/net/core/rmem_max below the proc
// root. An interface name goes in unaltered, because a dot in it, as in eth0.5, belongs to the
// name.
QString TcpipKernel::file(const QString &target) const
{
    const QString iface = mtuInterface(target);
    return !iface.isEmpty() ? m_options.roots.sys + QStringLiteral("/class/net/") + iface +
                                  QStringLiteral("/mtu")
                            : m_options.roots.proc + QStringLiteral("/sys/") +
                                  QString(target).replace(u'.', u'/');
}

std::optional<QString> TcpipKernel::read(const QString &target) const
{
    // A value recorded earlier hides the one in the file, so later reads see the change as if it
    // had been made; targets not yet recorded still come from the system.
    if (m_options.record) {
        const auto kept = m_recorded.constFind(target);
        if (kept != m_recorded.cend())
            return *kept;
    }
    QFile f(file(target));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The kernel separates the numbers of a multi-value sysctl with tabs; single blanks let
    // callers split on ' ' and compare whole values as text. An empty file counts as unreadable.
    const QString v = QString::fromUtf8(f.read(4096)).simplified();
    return v.isEmpty() ? std::nullopt : std::optional<QString>(v);
}

bool TcpipKernel::write(const QString &target, const QString &value, QString &error)
{
    if (m_options.record) {
        m_recorded.insert(target, value);
        m_options.record(target + QStringLiteral(" = ") + value);
        return true;
    }
    const QString iface = mtuInterface(target);
    // Only the real /sys needs the ioctl. Under another root the MTU is a plain file and is
    // written like a sysctl below; cleanPath() lets "/sys/" count as "/sys".
    if (!iface.isEmpty() && QDir::cleanPath(m_options.roots.sys) == QLatin1String("/sys")) {
        if (setInterfaceMtu(iface, value))
            return true;
        error = target + QStringLiteral(" = ") + value + QStringLiteral(": ") + errorText();
        return false;
    }
    const QByteArray data = value.toUtf8() + '\n';
    const int fd =
        ::open(QFile::encodeName(file(target)).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    // The value must go out in one write(), so a short count is a failure. O_TRUNC keeps the tail
    // of a longer old value out of a plain file, and without O_CREAT a missing target is an error,
    // not a new file.
    const bool ok = fd >= 0 && ::write(fd, data.constData(), size_t(data.size())) == data.size();
    if (!ok)
        error = target + QStringLiteral(" = ") + value + QStringLiteral(": ") + errorText();
    // Closed after the error text is made, since close() may change errno.
    if (fd >= 0)
        ::close(fd);
    return ok;
}

// Puts the window in the middle of the kernel's three sizes and moves the outer two only as far as
// needed to keep them in ascending order. From "4096 131072 6291456", a window of 2048 gives "2048
// 2048 6291456" and one of 8000000 gives "4096 8000000 8000000".
std::optional<QString> TcpipKernel::receiveBuffer(int64_t window) const
{
    const QStringList r = read(QLatin1String(kRmem)).value_or(QString()).split(u' ');
    bool okMin = false, okMax = false;
    const int64_t least = r.size() == 3 ? r[0].toLongLong(&okMin) : 0;
    const int64_t most = r.size() == 3 ? r[2].toLongLong(&okMax) : 0;
    // Both flags are still false when there were not exactly three fields, so this one test covers
    // a wrong count, an unreadable sysctl and a field that is no number.
    if (!okMin || !okMax)
        return std::nullopt;
    return QStringLiteral("%1 %2 %3")
        .arg(std::min(least, window))
        .arg(window)
        .arg(std::max(most, window));
}

// Every refusal fills error; *limit is set only when a window is above the kernel's limit, so a
// caller that presets it can tell that case from the others.
bool TcpipKernel::allows(const QString &target, int64_t value, QString &error, int64_t *limit) const
{
    auto inRange = [&](int64_t least, int64_t most) {
        if (value >= least && value <= most)
            return true;
        error =
            QStringLiteral("%1: %2 is not in %3 to %4").arg(target).arg(value).arg(least).arg(most);
        return false;
    };
    if (!mtuInterface(target).isEmpty())
        return inRange(kLeastMtu, kMostMtu);
    if (target == QLatin1String(kTtl))
        return inRange(1, 255);
    if (target == QLatin1String(kNoPmtuDisc))
        return inRange(0, 3);
    if (target == QLatin1String(kMtuProbing))
        return inRange(0, 2);
    if (target == QLatin1String(kRmem)) {
        if (!inRange(kRcvLeast, INT32_MAX))
            return false;
        // The window in force stays whatever the kernel's limit; a new one is held to it.
        const QString inForce = read(QLatin1String(kRmem)).value_or(QString()).section(u' ', 1, 1);
        // With 500000 in force and a limit of 212992, 500000 passes here, while 500001 goes on and
        // is refused with *limit = 212992. An unreadable sysctl gives an empty string, which
        // equals no number.
        if (inForce == QString::number(value))
            return true;
        bool ok = false;
        const int64_t most = read(QLatin1String(kRmemMax)).value_or(QString()).toLongLong(&ok);
        if (!ok) {
            error = QStringLiteral("%1 cannot be read").arg(QLatin1String(kRmemMax));
            return false;
        }
        if (value <= most)
            return true;
        if (limit)
            *limit = most;
        error = QStringLiteral("%1: %2 is above %3, %4")
                    .arg(target)
                    .arg(value)
                    .arg(QLatin1String(kRmemMax))
                    .arg(most);
        return false;
    }
    error = target + QStringLiteral(": not a value that may be set");
    return false;
}

std::optional<TcpipKernel::Change> TcpipKernel::change(const QString &target, int64_t value,
                                                       bool unset, QString &error,
                                                       int64_t *limit) const
{
    // An unset value skips the range check. It is still written to the running kernel; only
    // persist() treats it differently, by dropping its line.
    if (!unset && !allows(target, value, error, limit))
        return std::nullopt;
    Change c{target, QString::number(value), false, unset, {}};
    if (target == QLatin1String(kRmem)) {
        const auto buffer = receiveBuffer(value);
        if (!buffer) {
            error = QStringLiteral("%1 cannot be read").arg(QLatin1String(kRmem));
            return std::nullopt;
        }
        c.value = *buffer;
    }
    // Compares the whole text, for the receive buffer all three sizes. A target that cannot be
    // read counts as empty and therefore as changed, so land() will try to write it.
    c.changes = read(target).value_or(QString()) != c.value;
    return c;
}

bool TcpipKernel::land(const QList<Change> &changes, QString &error)
{
    // Drops the record of an earlier landing, so an undo() after this call takes back this list
    // alone.
    forget();
    // Takes back what has been done so far and adds to the first error whatever could not be taken
    // back; it returns false so that callers can return it directly.
    auto setBack = [&] {
        QString also;
        if (!undo(&also))
            error += QStringLiteral("; ") + also;
        return false;
    };
    for (const Change &c : changes) {
        if (!c.changes)
            continue;
        // Setting one link's MTU can move those of others, so all of them are noted once, before
        // the first MTU write of this list.
        if (!mtuInterface(c.target).isEmpty() && !m_options.record && m_mtusBefore.isEmpty())
            m_mtusBefore = mtus();
        const QString before = read(c.target).value_or(QString());
        if (!write(c.target, c.value, error))
            return setBack();
        // Noted only after the write succeeded, so undo() does not set back a value that was never
        // changed.
        m_kernelBefore.emplace_back(c.target, before);
    }
    if (!persist(changes, error))
        return setBack();
    return true;
}

// Covers each interface directory, including the loopback that interfaces() leaves out; one whose
// MTU cannot be read is skipped.
QList<std::pair<QString, QString>> TcpipKernel::mtus() const
{
    QList<std::pair<QString, QString>> list;
    for (const QString &name : QDir(m_options.roots.sys + QStringLiteral("/class/net/"))
                                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (const std::optional<QString> mtu = read(mtuTarget(name)))
            list.emplace_back(name, *mtu);
    return list;
}

void TcpipKernel::restoreMtus()
{
    QList<std::pair<QString, QString>> moved;
    for (const auto &[iface, mtu] : std::as_const(m_mtusBefore))
        if (read(mtuTarget(iface)) != mtu)
            moved.emplace_back(iface, mtu);
    // A link takes no MTU above its device's: each round sets what it can, until all are
    // set or a round sets none.
    QString ignored;
    // Say "a5" sits on eth0 and both fell from 1500 to 1400. Round one fails for a5, still capped
    // by its device, and sets eth0; round two sets a5. Each round shortens the list or ends the
    // loop, so a link that has vanished cannot keep it running.
    for (qsizetype left = moved.size(); left > 0; left = moved.size()) {
        moved.removeIf([&](const std::pair<QString, QString> &m) {
            return write(mtuTarget(m.first), m.second, ignored);
        });
        if (moved.size() == left)
            break;
    }
}

bool TcpipKernel::persist(const QList<Change> &changes, QString &error)
{
    if (m_options.record)
        return true;
    // The sysctls: a line for each value changed, and the lines there kept true.
    if (std::any_of(changes.cbegin(), changes.cend(),
                    [](const Change &c) { return isSysctl(c.target); })) {
        FolderFiles folder(m_options.sysctl, true);
        QByteArray before;
        FolderFiles::Stat st;
        const FolderFiles::Found found =
            folder.read(QLatin1String(kDropInName), kMaxFile, before, st, error);
        if (found == FolderFiles::Found::Failed)
            return false;
        QHash<QString, QString> lines = dropInLines(before);
        for (const Change &c : changes) {
            if (!isSysctl(c.target))
                continue;
            // An unset value loses its line. A value already in force gets no new line, but an
            // existing line is brought up to it, since it might hold an older value.
            if (c.unset)
                lines.remove(c.target);
            else if (c.changes || lines.contains(c.target))
                lines.insert(c.target, c.value);
        }
        QByteArray content;
        if (!lines.isEmpty()) {
            content = "# Set by BRONTEL's TCP/IP page, which writes this file again on every save.\n";
            // Goes by kSysctls, not by the hash's order, so equal values give equal bytes and the
            // comparison with the old content below holds.
            for (const char *key : kSysctls)
                if (lines.contains(QLatin1String(key)))
                    content +=
                        QByteArray(key) + " = " + lines.value(QLatin1String(key)).toUtf8() + '\n';
        }
        const bool exists = found == FolderFiles::Found::File;
        // Nothing is written when there is no file and no line to keep, or when the content is the
        // same. A file left without lines is passed on as nullopt, which removes it.
        if ((exists || !content.isEmpty()) && (!exists || content != before) &&
            !putFile(folder, QLatin1String(kDropInName), exists ? &st : nullptr, before,
                     content.isEmpty() ? std::nullopt : std::optional(content), error))
            return false;
    }
    // A ppp link's MTU: the "mtu" option of its peer file.
    for (const Change &c : changes) {
        if (c.peer.isEmpty() || mtuInterface(c.target).isEmpty())
            continue;
        FolderFiles folder(m_options.roots.peers);
        QByteArray was;
        FolderFiles::Stat st;
        const FolderFiles::Found found = folder.read(c.peer, kMaxFile, was, st, error);
        if (found == FolderFiles::Found::Missing)
            error = folder.path(c.peer) + QStringLiteral(" is not there");
        if (found != FolderFiles::Found::File)
            return false;
        const QByteArray value = c.value.toUtf8();
        const QByteArray given = PppPeerFile::optionValue(was, "mtu");
        // A link already at the wanted MTU whose peer file has no "mtu" option keeps its file as
        // it is. If the option says 1400 while the link runs at the wanted 1500, the file is still
        // edited.
        if ((!c.changes && given.isEmpty()) || given == value)
            continue;
        const std::optional<QByteArray> edited = PppPeerFile::withOption(was, "mtu", value);
        if (!edited) {
            error = endsWithoutValue(folder.path(c.peer));
            return false;
        }
        if (!putFile(folder, c.peer, &st, was, edited, error))
            return false;
    }
    return true;
}

// Replaces or creates the file when content is given and removes it when not; a null present means
// there was no file. The undo record is added only after the step succeeded.
bool TcpipKernel::putFile(FolderFiles &files, const QString &name, const FolderFiles::Stat *present,
                          const QByteArray &before, const std::optional<QByteArray> &content,
                          QString &error)
{
    FileBefore b{files.folder(), name, std::nullopt, {}, std::nullopt, {}};
    if (present) {
        b.content = before;
        b.was = *present;
    }
    if (content) {
        FolderFiles::Stat now;
        if (!files.replace(name, *content, present, present, &now, error))
            return false;
        // The new file's identity and bytes let restore() tell whether someone else has altered it
        // since.
        b.now = now;
        b.written = *content;
    } else if (!present || !files.remove(name, *present, error)) {
        return false;
    }
    m_filesBefore << b;
    return true;
}

bool TcpipKernel::restore(const FileBefore &file, QString &error)
{
    FolderFiles files(file.folder);
    // No new identity means the file was removed, so it is made again from its old content and
    // attributes.
    if (!file.now)
        return files.replace(file.name, *file.content, nullptr, &file.was, nullptr, error);
    QByteArray content;
    FolderFiles::Stat st;
    const FolderFiles::Found found = files.read(file.name, kMaxFile, content, st, error);
    // The old content goes back only over the very file written here, with the same identity and
    // the same bytes; otherwise another program's later edit would be lost.
    if (found != FolderFiles::Found::File || !st.sameFile(*file.now) || content != file.written) {
        if (found != FolderFiles::Found::Failed)
            error = files.path(file.name) + QStringLiteral(" was changed meanwhile");
        return false;
    }
    // Without old content the file was created by this save, so taking it back means removing it.
    return file.content ? files.replace(file.name, *file.content, &st, &file.was, nullptr, error)
                        : files.remove(file.name, st, error);
}

// Steps are taken back last to first. The result and error tell only about files: failed kernel
// writes are ignored. The records are cleared at the end, so a second call has nothing to do and
// returns true.
bool TcpipKernel::undo(QString *error)
{
    QStringList left;
    for (auto it = m_filesBefore.crbegin(); it != m_filesBefore.crend(); ++it) {
        QString why;
        if (!restore(*it, why))
            left << why + QStringLiteral(", not taken back");
    }
    QString ignored;
    for (auto it = m_kernelBefore.crbegin(); it != m_kernelBefore.crend(); ++it)
        write(it->first, it->second, ignored);
    // Comes after the single values, because a link may have been refused its old MTU while its
    // device was still lower, or been moved without being in the list.
    restoreMtus();
    forget();
    if (error)
        *error = left.join(QStringLiteral("; "));
    return left.isEmpty();
}

void TcpipKernel::forget()
{
    m_filesBefore.clear();
    m_kernelBefore.clear();
    m_mtusBefore.clear();
}

QByteArray TcpipKernel::changeSet(const QList<Change> &changes)
{
    QByteArray out = kFirstLine + '\n';
    for (const Change &c : changes) {
        const QString iface = mtuInterface(c.target);
        if (!iface.isEmpty()) {
            out += "mtu " + iface.toUtf8() + ' ' + c.value.toUtf8() + '\n';
            // Follows its "mtu" line directly, as readChangeSet() accepts a peer only after that
            // line.
            if (!c.peer.isEmpty())
                out += "peer " + iface.toUtf8() + ' ' + c.peer.toUtf8() + '\n';
        } else {
            // Only the middle size travels: "4096 131072 6291456" is sent as 131072, and the
            // reader works out the outer two from its own kernel's values.
            const QString window =
                c.target == QLatin1String(kRmem) ? c.value.section(u' ', 1, 1) : c.value;
            out += "sysctl " + c.target.toUtf8() + ' ' +
                   (c.unset ? QByteArray("default") : window.toUtf8()) + '\n';
        }
    }
    return out + kLastLine + '\n';
}

// Takes no result from the text as given: each value runs through change() again, so ranges,
// limits and the changes flag come from the system as it is now. A refusal leaves the list empty,
// so a partly read set cannot be landed.
bool TcpipKernel::readChangeSet(const QByteArray &text, QList<Change> &changes,
                                QString &error) const
{
    changes.clear();
    auto refuse = [&](const QString &why) {
        error = why;
        changes.clear();
        return false;
    };
    if (text.size() > kMaxChangeSet)
        return refuse(QStringLiteral("the change set is larger than %1 bytes").arg(kMaxChangeSet));
    if (!text.endsWith('\n'))
        return refuse(QStringLiteral("the change set does not end with a line end"));
    // One line each, of printable characters (a peer's name may be UTF-8).
    for (const char c : text)
        if ((uchar(c) < 0x20 && c != '\n') || c == 0x7f)
            return refuse(QStringLiteral("the change set holds a control character"));
    const QString whole = QString::fromUtf8(text);
    // Decoding replaces invalid bytes, so such a text does not encode back to the same bytes.
    if (whole.toUtf8() != text)
        return refuse(QStringLiteral("the change set is not UTF-8"));
    QList<QByteArray> lines = text.split('\n');
    lines.removeLast(); // after the last line end
    // The two framing lines alone are a valid set without changes.
    if (lines.size() < 2 || lines.front() != kFirstLine || lines.back() != kLastLine)
        return refuse(QStringLiteral("the change set is not whole"));
    QHash<QString, Interface> listed;
    for (const Interface &i : interfaces())
        listed.insert(i.name, i);
    QSet<QString> targets;
    QSet<QString> peered;
    bool sysctls = false;
    for (qsizetype n = 1; n + 1 < lines.size(); ++n) {
        const QByteArray &line = lines[n];
        const QList<QByteArray> w = line.split(' ');
        const QString quoted =
            QStringLiteral("line %1 (\"%2\")").arg(n + 1).arg(QString::fromUtf8(line));
        if (w.size() >= 3 && w[0] == "peer") {
            // The rest of the line is the name, which may hold blanks.
            const QString iface = QString::fromUtf8(w[1]);
            // Cut by bytes, past both words and the two blanks: in "peer ppp0 my isp" the name
            // starts at 4 + 4 + 2 = 10 and is "my isp".
            const QString name = QString::fromUtf8(line.mid(w[0].size() + w[1].size() + 2));
            auto mtu = std::find_if(changes.begin(), changes.end(),
                                    [&](const Change &c) { return c.target == mtuTarget(iface); });
            if (mtu == changes.end() || peered.contains(iface))
                return refuse(quoted + QStringLiteral(": a peer without its MTU line before it"));
            if (!listed.value(iface).ppp)
                return refuse(quoted + QStringLiteral(": ") + iface +
                              QStringLiteral(" is no ppp link"));
            // The link's own peer, as its pppd was started with it.
            const QString own =
                QFileInfo(PppLinks::peerFileOfInterface(m_options.roots, iface)).fileName();
            if (own.isEmpty())
                return refuse(quoted + QStringLiteral(": no pppd with a peer of ") +
                              m_options.roots.peers + QStringLiteral(" runs ") + iface);
            if (name != own)
                return refuse(quoted + QStringLiteral(": the peer of ") + iface +
                              QStringLiteral(" is ") + own);
            QString why;
            if (!editable(m_options.roots.peers, name, mtu->value, why))
                return refuse(quoted + QStringLiteral(": ") + why);
            peered << iface;
            mtu->peer = name;
            continue;
        }
        // Exactly three words: a doubled blank yields an empty extra word and is refused as well.
        if (w.size() != 3 || (w[0] != "sysctl" && w[0] != "mtu"))
            return refuse(quoted + QStringLiteral(": not a change"));
        const QString target =
            w[0] == "mtu" ? mtuTarget(QString::fromUtf8(w[1])) : QString::fromUtf8(w[1]);
        if (w[0] == "sysctl" && !isSysctl(target))
            return refuse(quoted + QStringLiteral(": not a value that may be set"));
        // The list comes from interfaces(), so the loopback is refused here too.
        if (w[0] == "mtu" && !listed.contains(QString::fromUtf8(w[1])))
            return refuse(quoted + QStringLiteral(": no such interface"));
        if (targets.contains(target))
            return refuse(quoted + QStringLiteral(": given twice"));
        // The drop-in serves all sysctls, so it is examined once, at the first of them, before
        // anything is changed.
        if (w[0] == "sysctl" && !sysctls) {
            sysctls = true;
            QString why;
            if (!editable(m_options.sysctl, QLatin1String(kDropInName), {}, why))
                return refuse(quoted + QStringLiteral(": ") + why);
        }
        // "default" is understood for the receive buffer alone and stands for kRcvDefault with its
        // line dropped; for another target the word fails as not a number.
        const bool unset = target == QLatin1String(kRmem) && w[2] == "default";
        const std::optional<int64_t> v = unset ? std::optional<int64_t>(kRcvDefault) : digits(w[2]);
        if (!v)
            return refuse(quoted + QStringLiteral(": not a number"));
        QString why;
        const std::optional<Change> c = change(target, *v, unset, why);
        if (!c)
            return refuse(quoted + QStringLiteral(": ") + why);
        targets << target;
        changes << *c;
    }
    return true;
}
