/*
 * Reads, checks and changes the kernel's TCP/IP values and interface MTUs, and keeps them in a
 * sysctl drop-in file and in pppd peer files. change() checks a value and builds a Change; land()
 * writes the changes to the kernel, then persist() writes the files, and undo() puts both back
 * when a step fails. changeSet() turns changes into text, and readChangeSet() builds them afresh
 * from such text through change(). With a record callback set, writes go to memory and the
 * callback instead of the kernel and the files.
 */
#include "TcpipKernel.h"

#include "platform/PppPeerFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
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
// Read as the upper bound for kRmem. It is not in kSysctls, so a change set cannot name it.
const char *const kRmemMax = "net.core.rmem_max";
constexpr int kLeastMtu = 68; // the least an IPv4 link carries
constexpr int kMostMtu = 65535;

constexpr int kLoopbackType = 772; // ARPHRD_LOOPBACK
constexpr int kPppType = 512;      // ARPHRD_PPP
constexpr int kLoopbackFlag = 0x8; // IFF_LOOPBACK

// Marks a target as an interface's MTU: "if/eth0" is the MTU of eth0, while a target without the
// prefix is taken as a sysctl name.
const QString kMtuPrefix = QStringLiteral("if/");
// The first and last lines frame a change set, so a text that was cut short is refused.
const QByteArray kFirstLine = "BRONTEL TCP/IP 1";
const QByteArray kLastLine = "end";

// A file that cannot be opened gives the same empty result as an empty one; callers that must tell
// them apart test for the file themselves.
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

// Has to be called before anything else that may set errno.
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
    // A name as long as IFNAMSIZ would leave no room for its closing zero, which comes from the
    // zeroed request below.
    if (!number || name.isEmpty() || name.size() >= IFNAMSIZ) {
        errno = EINVAL;
        return false;
    }
    ifreq request{};
    std::memcpy(request.ifr_name, name.constData(), size_t(name.size()));
    request.ifr_mtu = mtu;
    // The socket is only a handle for the ioctl; nothing is sent through it.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool ok = ::ioctl(fd, SIOCSIFMTU, &request) == 0;
    // close() may change errno, and the caller builds its message from the ioctl's error.
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

bool isSysctl(const QString &target)
{
    // The list of sysctls that may be set; both the drop-in file's lines and the lines of a change
    // set are held to it.
    return std::any_of(std::begin(kSysctls), std::end(kSysctls),
                       [&](const char *s) { return target == QLatin1String(s); });
}

// The sysctl lines of a drop-in file of ours.
QHash<QString, QString> dropInLines(const QByteArray &content)
{
    QHash<QString, QString> lines;
    for (const QByteArray &line : content.split('\n')) {
        // The first "=" splits the line, and when a key comes twice the later line wins. Comments
        // and other keys are left out, so they do not survive when the file is written again.
        const qsizetype eq = line.indexOf('=');
        if (line.trimmed().startsWith('#') || eq < 0)
            continue;
        const QString key = QString::fromUtf8(line.left(eq).trimmed());
        if (isSysctl(key))
            lines.insert(key, QString::fromUtf8(line.mid(eq + 1).simplified()));
    }
    return lines;
}

// Replaces the file whole; an existing one keeps its owner and rights.
bool replaceFile(const QString &path, const QByteArray &content, QString &error)
{
    struct stat st {};
    // Asked before writing, because the replacement is a new file that would otherwise get this
    // process's owner and default rights.
    const bool existed = ::stat(QFile::encodeName(path).constData(), &st) == 0;
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        error = QFileInfo(path).absolutePath() + QStringLiteral(" cannot be made");
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in place on commit(), so readers see the
    // old content or the new, not a part.
    QSaveFile f(path);
    bool ok = f.open(QIODevice::WriteOnly);
    if (ok && existed) {
        // Only root can give a file away; anyone else keeps it as the file was.
        if (::fchown(f.handle(), st.st_uid, st.st_gid) != 0 && ::geteuid() == 0)
            ok = false;
        ::fchmod(f.handle(), st.st_mode & 07777);
    } else if (ok) {
        ::fchmod(f.handle(), 0644);
    }
    // After a failed step commit() is not reached, and the old file stays as it was.
    ok = ok && f.write(content) == content.size() && f.commit();
    if (!ok)
        error = path + QStringLiteral(": ") + f.errorString();
    return ok;
}

// A whole number written as digits alone.
std::optional<int64_t> digits(const QByteArray &word)
{
    // Ten digits at most fit easily in 64 bits, so the conversion cannot overflow. Signs, blanks
    // and an empty word are refused.
    if (word.isEmpty() || word.size() > 10 ||
        !std::all_of(word.cbegin(), word.cend(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return word.toLongLong();
}

} // namespace

QString TcpipKernel::mtuInterface(const QString &target)
{
    // An empty result tells callers that the target is not an MTU.
    return target.startsWith(kMtuPrefix) ? target.mid(kMtuPrefix.size()) : QString();
}

QString TcpipKernel::dropInFile() const
{
    return m_options.sysctl + u'/' + QLatin1String(kDropInName);
}

QList<TcpipKernel::Interface> TcpipKernel::interfaces() const
{
    const QString root = m_options.sys + QStringLiteral("/class/net/");
    QList<Interface> list;
    QStringList folded;
    for (const QString &name :
         QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // Key names cannot hold a "\"; names that differ only in case would share a key.
        const QString f = name.toCaseFolded();
        // Of names equal but for case, the first one listed stays.
        if (name.contains(u'\\') || folded.contains(f))
            continue;
        const int type = int(readInteger(root + name + QStringLiteral("/type")).value_or(0));
        // The flags are read as hexadecimal: 0x9 holds the bit 0x8 and marks a loopback. A missing
        // type or flags file counts as 0 and does not drop the interface.
        const int flags = int(readInteger(root + name + QStringLiteral("/flags"), 16).value_or(0));
        if (type == kLoopbackType || (flags & kLoopbackFlag))
            continue;
        folded << f;
        Interface i;
        i.name = name;
        i.index = int(readInteger(root + name + QStringLiteral("/ifindex")).value_or(0));
        static const QRegularExpression pppName(QStringLiteral("^ppp[0-9]+$"));
        // Either sign is enough: the link type, or a name such as ppp0.
        i.ppp = type == kPppType || pppName.match(name).hasMatch();
        list << i;
    }
    // ppp links come first, then the rest by index: eth0 (2), wlan0 (3) and ppp0 (7) become ppp0,
    // eth0, wlan0.
    std::stable_sort(list.begin(), list.end(), [](const Interface &a, const Interface &b) {
        return a.ppp != b.ppp ? a.ppp : a.index < b.index;
    });
    return list;
}

QString TcpipKernel::file(const QString &target) const
{
    const QString iface = mtuInterface(target);
    // For a sysctl the dots become folders: net.core.rmem_max is read from sys/net/core/rmem_max
    // under the proc root. The copy is needed because replace() changes the string it is called
    // on.
    return !iface.isEmpty()
               ? m_options.sys + QStringLiteral("/class/net/") + iface + QStringLiteral("/mtu")
               : m_options.proc + QStringLiteral("/sys/") + QString(target).replace(u'.', u'/');
}

std::optional<QString> TcpipKernel::read(const QString &target) const
{
    // A value written earlier in record mode hides the kernel's, so later reads see the change as
    // if it had landed.
    if (m_options.record) {
        const auto kept = m_recorded.constFind(target);
        if (kept != m_recorded.cend())
            return *kept;
    }
    QFile f(file(target));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Runs of white space become single blanks; receiveBuffer() splits on them and change()
    // compares the text with them.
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
    // The ioctl acts on the live system, so it is used only when the sys root is the real one;
    // under another root the MTU is written as a plain file.
    if (!iface.isEmpty() && QDir::cleanPath(m_options.sys) == QLatin1String("/sys")) {
        if (setInterfaceMtu(iface, value))
            return true;
        error = target + QStringLiteral(" = ") + value + QStringLiteral(": ") + errorText();
        return false;
    }
    const QByteArray data = value.toUtf8() + '\n';
    // There is no O_CREAT, so a setting the kernel does not have fails instead of making a file.
    const int fd =
        ::open(QFile::encodeName(file(target)).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    const bool ok = fd >= 0 && ::write(fd, data.constData(), size_t(data.size())) == data.size();
    if (!ok)
        error = target + QStringLiteral(" = ") + value + QStringLiteral(": ") + errorText();
    // Closed only after errorText() has read errno.
    if (fd >= 0)
        ::close(fd);
    return ok;
}

std::optional<QString> TcpipKernel::receiveBuffer(int64_t window) const
{
    // The value is three numbers: least, default and most. The window becomes the middle one, and
    // the outer two give way where needed. From "4096 131072 6291456", a window of 65536 gives
    // "4096 65536 6291456", 8388608 gives "4096 8388608 8388608", and 2048 gives "2048 2048
    // 6291456".
    const QStringList r = read(QLatin1String(kRmem)).value_or(QString()).split(u' ');
    bool okMin = false, okMax = false;
    // With any other count of numbers the flags stay false, and the result is nullopt.
    const int64_t least = r.size() == 3 ? r[0].toLongLong(&okMin) : 0;
    const int64_t most = r.size() == 3 ? r[2].toLongLong(&okMax) : 0;
    if (!okMin || !okMax)
        return std::nullopt;
    return QStringLiteral("%1 %2 %3")
        .arg(std::min(least, window))
        .arg(window)
        .arg(std::max(most, window));
}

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
        // Compared with the middle number, the window now in force.
        if (inForce == QString::number(value))
            return true;
        bool ok = false;
        const int64_t most = read(QLatin1String(kRmemMax)).value_or(QString()).toLongLong(&ok);
        // A limit that cannot be read refuses the value rather than letting it pass unchecked.
        if (!ok) {
            error = QStringLiteral("%1 cannot be read").arg(QLatin1String(kRmemMax));
            return false;
        }
        if (value <= most)
            return true;
        // Filled in this case alone, so a caller can tell a value above the kernel's limit from
        // other refusals.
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
    // Going back to the default skips the range check; the value passed in is still used to build
    // the result below.
    if (!unset && !allows(target, value, error, limit))
        return std::nullopt;
    Change c{target, QString::number(value), false, unset, {}};
    if (target == QLatin1String(kRmem)) {
        const auto buffer = receiveBuffer(value);
        if (!buffer) {
            error = QStringLiteral("%1 cannot be read").arg(QLatin1String(kRmem));
            return std::nullopt;
        }
        // For the receive buffer the change carries all three numbers, not just the window that
        // was asked for.
        c.value = *buffer;
    }
    // A target that cannot be read compares as empty and so counts as a change.
    c.changes = read(target).value_or(QString()) != c.value;
    return c;
}

bool TcpipKernel::land(const QList<Change> &changes, QString &error)
{
    // Drops the records of an earlier landing, so undo() takes back this one alone.
    forget();
    for (const Change &c : changes) {
        // Left out of the kernel step only; persist() still gets the change and may have a file
        // line to correct.
        if (!c.changes)
            continue;
        // Read before the write but recorded only after it succeeds, so undo() does not touch a
        // target that was refused.
        const QString before = read(c.target).value_or(QString());
        if (!write(c.target, c.value, error)) {
            undo();
            return false;
        }
        m_kernelBefore.emplace_back(c.target, before);
    }
    // The files come after the kernel, so a value the kernel refuses does not reach them. After
    // success the records stay until the next land() or undo().
    if (!persist(changes, error)) {
        undo();
        return false;
    }
    return true;
}

bool TcpipKernel::persist(const QList<Change> &changes, QString &error)
{
    if (m_options.record)
        return true;
    // The sysctls: a line for each value changed, and the lines there kept true.
    const QByteArray before = readSmall(dropInFile());
    QHash<QString, QString> lines = dropInLines(before);
    for (const Change &c : changes) {
        if (!isSysctl(c.target))
            continue;
        // An unset value loses its line. Any other gets one if it changes the kernel or already
        // has a line, so a value that is merely in force adds nothing to the file.
        if (c.unset)
            lines.remove(c.target);
        else if (c.changes || lines.contains(c.target))
            lines.insert(c.target, c.value);
    }
    QByteArray content;
    if (!lines.isEmpty()) {
        content = "# Set by BRONTEL's TCP/IP page, which writes this file again on every save.\n";
        for (const char *key : kSysctls)
            if (lines.contains(QLatin1String(key)))
                content +=
                    QByteArray(key) + " = " + lines.value(QLatin1String(key)).toUtf8() + '\n';
    }
    const bool exists = QFileInfo::exists(dropInFile());
    // Equal content is not written again, and a file left with no lines is removed rather than
    // kept empty.
    if ((exists || !content.isEmpty()) && content != before) {
        if (content.isEmpty()) {
            // Recorded before the removal; should that fail, undo() writes the same content back.
            m_filesBefore << FileBefore{dropInFile(), before};
            if (!QFile::remove(dropInFile())) {
                error = dropInFile() + QStringLiteral(" cannot be removed");
                return false;
            }
        } else if (!writeFile(dropInFile(), content, error)) {
            return false;
        }
    }
    // A ppp link's MTU: the "mtu" option of its peer file.
    for (const Change &c : changes) {
        // Only an MTU change with a peer has a file here. The name is checked again, and one
        // without a file is passed over.
        const QString peer = c.peer.isEmpty() || mtuInterface(c.target).isEmpty()
                                 ? QString()
                                 : PppPeerPath(m_options.peers, c.peer);
        if (peer.isEmpty())
            continue;
        const QByteArray was = readSmall(peer);
        const QString text = QString::fromUtf8(was);
        const QString given = PppPeerFile::optionValue(text, QStringLiteral("mtu"));
        // With 1492 in force and no "mtu" option the file is left alone, but an option of 1400
        // there is corrected to 1492 even though the kernel value does not change.
        if ((c.changes || !given.isEmpty()) && given != c.value &&
            !writeFile(peer, PppPeerFile::withOption(text, QStringLiteral("mtu"), c.value).toUtf8(),
                       error))
            return false;
    }
    return true;
}

bool TcpipKernel::writeFile(const QString &path, const QByteArray &content, QString &error)
{
    // No content means the file was not there, and undo() then deletes it; an empty content means
    // an empty file to put back.
    FileBefore was{path, std::nullopt};
    if (QFileInfo::exists(path))
        was.content = readSmall(path);
    if (!replaceFile(path, content, error))
        return false;
    // Recorded only once the replacement is in place, since a failed one leaves the file as it
    // was.
    m_filesBefore << was;
    return true;
}

void TcpipKernel::undo()
{
    // Failures while undoing go here, so the caller's error keeps the reason that started it.
    QString ignored;
    // Newest first, so a file written twice ends with its oldest content; the kernel values below
    // follow the same order.
    for (auto it = m_filesBefore.crbegin(); it != m_filesBefore.crend(); ++it) {
        if (it->content)
            replaceFile(it->path, *it->content, ignored);
        else
            QFile::remove(it->path);
    }
    for (auto it = m_kernelBefore.crbegin(); it != m_kernelBefore.crend(); ++it)
        write(it->first, it->second, ignored);
    forget();
}

void TcpipKernel::forget()
{
    m_filesBefore.clear();
    m_kernelBefore.clear();
}

QByteArray TcpipKernel::changeSet(const QList<Change> &changes)
{
    QByteArray out = kFirstLine + '\n';
    for (const Change &c : changes) {
        const QString iface = mtuInterface(c.target);
        if (!iface.isEmpty()) {
            out += "mtu " + iface.toUtf8() + ' ' + c.value.toUtf8() + '\n';
            // The peer line follows its MTU line because readChangeSet() attaches it to a change
            // it has already read.
            if (!c.peer.isEmpty())
                out += "peer " + iface.toUtf8() + ' ' + c.peer.toUtf8() + '\n';
        } else {
            // Only the window travels: "4096 65536 6291456" is written as 65536, and the reader
            // works out the outer numbers from the values it finds itself.
            const QString window =
                c.target == QLatin1String(kRmem) ? c.value.section(u' ', 1, 1) : c.value;
            out += "sysctl " + c.target.toUtf8() + ' ' +
                   (c.unset ? QByteArray("default") : window.toUtf8()) + '\n';
        }
    }
    return out + kLastLine + '\n';
}

bool TcpipKernel::readChangeSet(const QByteArray &text, QList<Change> &changes,
                                QString &error) const
{
    changes.clear();
    // Every refusal empties the list, so a caller never gets part of a change set.
    auto refuse = [&](const QString &why) {
        error = why;
        changes.clear();
        return false;
    };
    // Comes first, so an oversized text is turned away before it is scanned or split.
    if (text.size() > kMaxChangeSet)
        return refuse(QStringLiteral("the change set is larger than %1 bytes").arg(kMaxChangeSet));
    if (!text.endsWith('\n'))
        return refuse(QStringLiteral("the change set does not end with a line end"));
    // One line each, of printable characters (a peer's name may be UTF-8).
    for (const char c : text)
        if ((uchar(c) < 0x20 && c != '\n') || c == 0x7f)
            return refuse(QStringLiteral("the change set holds a control character"));
    const QString whole = QString::fromUtf8(text);
    // Bytes that are not UTF-8 are replaced in decoding, so encoding the result again gives a
    // different text.
    if (whole.toUtf8() != text)
        return refuse(QStringLiteral("the change set is not UTF-8"));
    QList<QByteArray> lines = text.split('\n');
    // Splitting a text that ends in a line end leaves an empty piece after it.
    lines.removeLast(); // after the last line end
    if (lines.size() < 2 || lines.front() != kFirstLine || lines.back() != kLastLine)
        return refuse(QStringLiteral("the change set is not whole"));
    QSet<QString> listed;
    // MTU lines may name only what interfaces() lists, which leaves out loopback.
    for (const Interface &i : interfaces())
        listed << i.name;
    QSet<QString> targets;
    QSet<QString> peered;
    // Runs between the first and last lines; n + 1 is the line number as a person counts it.
    for (qsizetype n = 1; n + 1 < lines.size(); ++n) {
        const QByteArray &line = lines[n];
        const QList<QByteArray> w = line.split(' ');
        const QString quoted =
            QStringLiteral("line %1 (\"%2\")").arg(n + 1).arg(QString::fromUtf8(line));
        if (w.size() >= 3 && w[0] == "peer") {
            // The rest of the line is the name, which may hold blanks.
            const QString iface = QString::fromUtf8(w[1]);
            // The 2 stands for the two blanks: in "peer ppp0 my isp" the name starts at 4 + 4 + 2
            // = 10 and is "my isp".
            const QString name = QString::fromUtf8(line.mid(w[0].size() + w[1].size() + 2));
            auto mtu = std::find_if(changes.begin(), changes.end(),
                                    [&](const Change &c) { return c.target == mtuTarget(iface); });
            // Looks among the changes read so far, so the MTU line has to come first, and an
            // interface takes one peer at most.
            if (mtu == changes.end() || peered.contains(iface))
                return refuse(quoted + QStringLiteral(": a peer without its MTU line before it"));
            if (PppPeerPath(m_options.peers, name).isEmpty())
                return refuse(quoted + QStringLiteral(": no such peer in ") + m_options.peers);
            peered << iface;
            mtu->peer = name;
            continue;
        }
        // The split is at single blanks, so a doubled blank adds an empty word and the line is
        // refused.
        if (w.size() != 3 || (w[0] != "sysctl" && w[0] != "mtu"))
            return refuse(quoted + QStringLiteral(": not a change"));
        const QString target =
            w[0] == "mtu" ? mtuTarget(QString::fromUtf8(w[1])) : QString::fromUtf8(w[1]);
        if (w[0] == "sysctl" && !isSysctl(target))
            return refuse(quoted + QStringLiteral(": not a value that may be set"));
        if (w[0] == "mtu" && !listed.contains(QString::fromUtf8(w[1])))
            return refuse(quoted + QStringLiteral(": no such interface"));
        // With one line per target, the outcome does not hang on the order of the lines.
        if (targets.contains(target))
            return refuse(quoted + QStringLiteral(": given twice"));
        const bool unset = target == QLatin1String(kRmem) && w[2] == "default";
        // The word "default" is taken for the receive buffer alone, with kRcvDefault as its
        // window; elsewhere it fails as not a number.
        const std::optional<int64_t> v = unset ? std::optional<int64_t>(kRcvDefault) : digits(w[2]);
        if (!v)
            return refuse(quoted + QStringLiteral(": not a number"));
        QString why;
        // Ranges and limits are checked here again, and whether the value changes anything is
        // judged against the kernel as it is now.
        const std::optional<Change> c = change(target, *v, unset, why);
        if (!c)
            return refuse(quoted + QStringLiteral(": ") + why);
        targets << target;
        changes << *c;
    }
    return true;
}
