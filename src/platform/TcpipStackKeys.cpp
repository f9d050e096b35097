/*
 * Presents IPv4 sysctls and interface MTUs of a Linux system as values under Windows registry
 * paths, and carries writes to those values back. where() turns a path into a place and, for some
 * places, an interface, and value() then reads the kernel. setValue() and deleteValue() go through
 * plan(), which checks the number and queues kernel targets in m_group. land() writes the queue to
 * the kernel, then to the files that keep it, and calls restore() if a step fails. Between
 * beginGroup() and commitGroup() changes are only queued. undoGroup() works from what the last
 * landing recorded.
 */
#include "TcpipStackKeys.h"

#include "platform/PppPeerFile.h"
#include "platform/SimPlatform.h"
#include "platform/WindowsVersion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <linux/capability.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// One entry for each kind of key in the view, and None for a path outside it. A new entry needs a
// pattern in kPlaces to be reached, its names in ownNames() and its reading in value().
enum class TcpipStackKeys::Place {
    None,
    RootNetList,
    RootNet,
    Bindings,
    NetworkMstcp,
    NetTrans,
    NetClass,
    IpmtuEnum,
    AdapterTcpip,
    CardList,
    Card,
    AdapterList,
    Adapter,
    Mstcp,
    TcpipParameters,
    NdisWan,
};

// What where() makes of a path. The interface name is in the system's own spelling here, not the
// folded one of the path, so it can be used directly in file names and kernel calls.
struct TcpipStackKeys::Where {
    Place place = Place::None;
    QString iface; // for the keys of one interface
};

namespace {

using Place = TcpipStackKeys::Place;

// The keys of the view, folded; "*" stands for an interface name.
const struct {
    Place place;
    // Split at the backslashes and compared part by part with a folded path, so it must be lower
    // case, and "*" takes exactly one part.
    const char *pattern;
} kPlaces[] = {
    {Place::RootNetList, "enum\\root\\net"},
    {Place::RootNet, "enum\\root\\net\\*"},
    {Place::Bindings, "enum\\root\\net\\*\\bindings"},
    {Place::NetworkMstcp, "enum\\network\\mstcp\\*"},
    {Place::NetTrans, "system\\currentcontrolset\\services\\class\\nettrans\\*"},
    {Place::NetClass, "system\\currentcontrolset\\services\\class\\net\\*"},
    {Place::IpmtuEnum,
     "system\\currentcontrolset\\services\\class\\net\\*\\ndi\\params\\ipmtu\\enum"},
    {Place::AdapterTcpip, "system\\currentcontrolset\\services\\*\\parameters\\tcpip"},
    {Place::CardList, "software\\microsoft\\windows nt\\currentversion\\networkcards"},
    {Place::Card, "software\\microsoft\\windows nt\\currentversion\\networkcards\\*"},
    {Place::AdapterList, "system\\currentcontrolset\\services\\tcpip\\parameters\\adapters"},
    {Place::Adapter, "system\\currentcontrolset\\services\\tcpip\\parameters\\adapters\\*"},
    {Place::Mstcp, "system\\currentcontrolset\\services\\vxd\\mstcp"},
    {Place::TcpipParameters, "system\\currentcontrolset\\services\\tcpip\\parameters"},
    {Place::NdisWan, "system\\currentcontrolset\\services\\ndiswan\\parameters"},
};

const char *const kTtl = "net.ipv4.ip_default_ttl";
// The sense is inverted: 0 means path MTU discovery is on. value() and plan() both turn it round.
const char *const kNoPmtuDisc = "net.ipv4.ip_no_pmtu_disc";
const char *const kMtuProbing = "net.ipv4.tcp_mtu_probing";
const char *const kRmem = "net.ipv4.tcp_rmem";
// The drop-in file's lines, in this order.
const char *const kSysctls[] = {kTtl, kNoPmtuDisc, kMtuProbing, kRmem};

// The names of the values under the ipmtu enum key. They do not limit a write, which plan() checks
// against kLeastMtu and kMostMtu.
const int kIpmtuChoices[] = {1500, 1000, 576};
constexpr int kLeastMtu = 68; // the least an IPv4 link carries
constexpr int kMostMtu = 65535;

constexpr int kLoopbackType = 772; // ARPHRD_LOOPBACK
constexpr int kPppType = 512;      // ARPHRD_PPP
constexpr int kLoopbackFlag = 0x8; // IFF_LOOPBACK

// Marks a target as an interface's MTU, as in "if/eth0"; other targets are sysctl names. Several
// places cut it off with mid(3), so its length must stay three characters.
const QString kMtuTarget = QStringLiteral("if/");

RegValue text(const QString &s)
{
    // The stored text carries its closing NUL as part of the data; numberOf() takes one off again.
    return RegValue{RegType::Text, s.toUtf8() + '\0'};
}

RegValue dword(int32_t n)
{
    QByteArray b(4, '\0');
    // A registry dword is little-endian whatever the byte order of the machine, so the number is
    // not simply copied in.
    qToLittleEndian(n, b.data());
    return RegValue{RegType::Dword, b};
}

// A number as a value is stored: a 32-bit one, or a text that is a whole number.
std::optional<int64_t> numberOf(const RegValue &v)
{
    // Read as signed: the bytes FF FF FF FF give -1, which the range checks in plan() then refuse.
    // Data beyond the first four bytes is ignored.
    if (v.type == RegType::Dword && v.data.size() >= 4)
        return qFromLittleEndian<int32_t>(v.data.constData());
    if (v.type == RegType::Text || v.type == RegType::ExpandText) {
        QByteArray t = v.data;
        if (t.endsWith('\0'))
            t.chop(1);
        bool ok = false;
        const qlonglong n = t.trimmed().toLongLong(&ok);
        if (ok)
            return n;
    }
    return std::nullopt;
}

// A file that cannot be opened gives the same empty result as an empty one. At most 64 KiB are
// read, which also bounds files whose size the kernel does not report.
QByteArray readSmall(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(64 * 1024);
}

// Needs the whole trimmed content to be one number; a missing file, an empty one or trailing text
// gives nullopt, and the callers choose the default.
std::optional<int64_t> readInteger(const QString &path, int base = 10)
{
    const QByteArray t = readSmall(path).trimmed();
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok, base);
    return ok ? std::optional<int64_t>(n) : std::nullopt;
}

// Reads errno, so it must run before another call can change it; writeKernel() therefore builds
// its message before closing the file.
QString errorText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool hasNetAdmin()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 of the call describes 64 capabilities in two 32-bit words, so the kernel fills two
    // entries and a single struct would be overrun.
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    // The index picks the word and the remainder the bit: CAP_NET_ADMIN is 12, so word 0, bit 12.
    // The effective set is what the kernel checks, not the permitted one.
    return data[CAP_NET_ADMIN / 32].effective & (1u << (CAP_NET_ADMIN % 32));
}

// Sets an interface's MTU the way CAP_NET_ADMIN allows (its sys file is root's alone);
// errno tells why not.
bool setInterfaceMtu(const QString &iface, const QString &value)
{
    const QByteArray name = QFile::encodeName(iface);
    bool number = false;
    const int mtu = value.toInt(&number);
    // A name of IFNAMSIZ bytes or more would leave no room for the closing NUL in ifr_name. errno
    // is set by hand because the caller takes its message from there.
    if (!number || name.isEmpty() || name.size() >= IFNAMSIZ) {
        errno = EINVAL;
        return false;
    }
    // Zeroed first, so the name copied in without its NUL is still terminated.
    ifreq request{};
    std::memcpy(request.ifr_name, name.constData(), size_t(name.size()));
    request.ifr_mtu = mtu;
    // The ioctl needs some socket to reach the network stack; nothing is sent through this one.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool ok = ::ioctl(fd, SIOCSIFMTU, &request) == 0;
    // close() may change errno, so the ioctl's reason is kept across it.
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

bool writableFolder(const QString &folder)
{
    QString f = folder;
    // A folder that is not there yet is made in its parent.
    while (!f.isEmpty() && !QFileInfo(f).exists())
        f = QFileInfo(f).absolutePath() == f ? QString() : QFileInfo(f).absolutePath();
    // Creating a file needs both write and search rights on the folder. AT_EACCESS asks for the
    // effective user, the one file operations run as.
    return !f.isEmpty() && QFileInfo(f).isDir() &&
           ::faccessat(AT_FDCWD, QFile::encodeName(f).constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

// The sysctl lines of a drop-in file of ours.
QHash<QString, QString> dropInLines(const QByteArray &content)
{
    QHash<QString, QString> lines;
    for (const QByteArray &line : content.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (line.trimmed().startsWith('#') || eq < 0)
            continue;
        const QString key = QString::fromUtf8(line.left(eq).trimmed());
        // Keys outside kSysctls are dropped here, so they vanish when persist() rewrites the file.
        // Of two lines for one key the later wins. The value gets single spaces, the same form
        // kernel() returns.
        if (std::find(std::begin(kSysctls), std::end(kSysctls), key) != std::end(kSysctls))
            lines.insert(key, QString::fromUtf8(line.mid(eq + 1).simplified()));
    }
    return lines;
}

} // namespace

TcpipStackKeys::TcpipStackKeys() : TcpipStackKeys(Options{}) {}

TcpipStackKeys::TcpipStackKeys(Options options) : m_options(std::move(options)) {}

QString TcpipStackKeys::dropInFile() const
{
    // The folder comes from the options, so the same code can work on a folder other than the
    // system's.
    return m_options.sysctlFolder + u'/' + QLatin1String(kDropInName);
}

int TcpipStackKeys::family() const
{
    // A family given in the options takes precedence over the one windowsFamily() reports.
    return m_options.family ? m_options.family() : windowsFamily();
}

// Lists the interfaces from the sys folder anew on each call, without loopback, ppp links first
// and by index within each kind. firstPppLink() and plan() rely on that order.
QList<TcpipStackKeys::Interface> TcpipStackKeys::interfaces() const
{
    const QString root = m_options.roots.sys + QStringLiteral("/class/net/");
    QList<Interface> list;
    QStringList folded;
    for (const QString &name :
         QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // Key names cannot hold a "\"; names that differ only in case would share a key.
        const QString f = name.toCaseFolded();
        // Of names equal but for case, the first listed is kept, since where() compares folded
        // names and could not tell them apart.
        if (name.contains(u'\\') || folded.contains(f))
            continue;
        const int type = int(readInteger(root + name + QStringLiteral("/type")).value_or(0));
        // The flags file is hexadecimal, as in "0x9" for a loopback that is up: 0x9 & 0x8 is not
        // zero, so it is left out. A flags file that cannot be read counts as 0.
        const int flags = int(readInteger(root + name + QStringLiteral("/flags"), 16).value_or(0));
        if (type == kLoopbackType || (flags & kLoopbackFlag))
            continue;
        folded << f;
        Interface i;
        i.name = name;
        i.index = int(readInteger(root + name + QStringLiteral("/ifindex")).value_or(0));
        static const QRegularExpression pppName(QStringLiteral("^ppp[0-9]+$"));
        // Either sign is enough: the link type the kernel gives, or a name such as "ppp0".
        i.ppp = type == kPppType || pppName.match(name).hasMatch();
        list << i;
    }
    std::stable_sort(list.begin(), list.end(), [](const Interface &a, const Interface &b) {
        // With eth0 at index 2, ppp1 at 7 and ppp0 at 5, the result is ppp0, ppp1, eth0.
        return a.ppp != b.ppp ? a.ppp : a.index < b.index;
    });
    return list;
}

QString TcpipStackKeys::firstPppLink() const
{
    // The ppp links come first.
    const QList<Interface> all = interfaces();
    return !all.isEmpty() && all.front().ppp ? all.front().name : QString();
}

// Finds the pattern a path fits, ignoring case, and checks that the interface in it exists.
// "Enum\Root\Net\ETH0" gives RootNet with "eth0" if the system has such an interface, and None if
// it has not, so keys come and go with the interfaces.
TcpipStackKeys::Where TcpipStackKeys::where(const QString &path) const
{
    static const QString prefixes[] = {
        QStringLiteral("Enum\\"), QStringLiteral("System\\CurrentControlSet\\Services\\"),
        QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards")};
    // Turns away paths outside the view before the patterns are tried and before interfaces() has
    // to read the sys folder.
    if (std::none_of(std::begin(prefixes), std::end(prefixes),
                     [&](const QString &p) { return path.startsWith(p, Qt::CaseInsensitive); }))
        return {};
    static const QList<std::pair<Place, QStringList>> patterns = [] {
        QList<std::pair<Place, QStringList>> list;
        for (const auto &p : kPlaces)
            list.append({p.place, QString::fromLatin1(p.pattern).split(u'\\')});
        return list;
    }();
    const QStringList parts = path.toCaseFolded().split(u'\\');
    for (const auto &[place, pattern] : patterns) {
        if (pattern.size() != parts.size())
            continue;
        Where w{place, {}};
        bool match = true;
        for (qsizetype i = 0; match && i < parts.size(); ++i) {
            if (pattern[i] == QLatin1String("*"))
                w.iface = parts[i];
            else
                match = pattern[i] == parts[i];
        }
        if (!match)
            continue;
        // A pattern without "*" needs no interface, so it is settled without listing them.
        if (w.iface.isEmpty())
            return w;
        for (const Interface &i : interfaces())
            if (i.name.toCaseFolded() == w.iface) {
                // The folded name from the path is replaced by the real one, because sys paths and
                // kernel calls distinguish case.
                w.iface = i.name;
                return w;
            }
    }
    return {};
}

// Reads a target as text: "if/eth0" from class/net/eth0/mtu under the sys root,
// "net.ipv4.tcp_rmem" from sys/net/ipv4/tcp_rmem under the proc root. nullopt stands for a file
// that cannot be opened or is empty.
std::optional<QString> TcpipStackKeys::kernel(const QString &target) const
{
    // In this mode a write never reaches the kernel, so a recorded value hides the real one and
    // later reads agree with earlier writes. A target not yet written still shows the system's
    // value.
    if (m_options.recordOnly) {
        const auto kept = m_recorded.constFind(target);
        if (kept != m_recorded.cend())
            return *kept;
    }
    const QString file =
        target.startsWith(kMtuTarget)
            ? m_options.roots.sys + QStringLiteral("/class/net/") + target.mid(3) +
                  QStringLiteral("/mtu")
            : m_options.roots.proc + QStringLiteral("/sys/") + QString(target).replace(u'.', u'/');
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The kernel separates the tcp_rmem fields with tabs. With single spaces, split(' ') finds
    // three fields and add() can compare the text with the one plan() builds.
    const QString v = QString::fromUtf8(f.read(4096)).simplified();
    return v.isEmpty() ? std::nullopt : std::optional<QString>(v);
}

std::optional<int> TcpipStackKeys::number(const QString &target) const
{
    bool ok = false;
    const int n = kernel(target).value_or(QString()).toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// Puts one value into the kernel by one of three ways: a record in memory, the MTU ioctl, or a
// write to a file. restore() uses it too, so undoing takes the same way as the change did.
bool TcpipStackKeys::writeKernel(const QString &target, const QString &value, QString &error)
{
    if (m_options.recordOnly) {
        m_recorded.insert(target, value);
        simRecord(QStringLiteral("tcpip"), target + QStringLiteral(" = ") + value);
        return true;
    }
    // The system's interfaces take their MTU from the kernel's call; a sys folder of
    // one's own (the tests') has it in a file.
    if (target.startsWith(kMtuTarget) && QDir::cleanPath(m_options.roots.sys) == PppRoots{}.sys) {
        if (setInterfaceMtu(target.mid(kMtuTarget.size()), value))
            return true;
        error = target + QStringLiteral(" = ") + value + QStringLiteral(": ") + errorText();
        return false;
    }
    const QString file =
        target.startsWith(kMtuTarget)
            ? m_options.roots.sys + QStringLiteral("/class/net/") + target.mid(3) +
                  QStringLiteral("/mtu")
            : m_options.roots.proc + QStringLiteral("/sys/") + QString(target).replace(u'.', u'/');
    const QByteArray data = value.toUtf8() + '\n';
    // There is no O_CREAT: a setting the kernel does not have ends in an error, not in a new file.
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    // The value must go out in a single write, since a sysctl takes each write as a whole value.
    bool ok = fd >= 0 && ::write(fd, data.constData(), size_t(data.size())) == data.size();
    if (!ok)
        error = target + QStringLiteral(" = ") + value + QStringLiteral(": ") + errorText();
    if (fd >= 0)
        ::close(fd);
    return ok;
}

// Tells why a landing would fail before anything is touched; land() asks it first. The right to
// change the kernel is checked before the folder, so with both lacking NoRight is reported. In
// record mode neither is needed.
LiveKeys::Refusal TcpipStackKeys::changeRefusal()
{
    if (m_options.recordOnly)
        return {};
    if (!(m_options.mayChange ? m_options.mayChange() : hasNetAdmin()))
        return {Refusal::NoRight, {}};
    if (!writableFolder(m_options.sysctlFolder))
        return {Refusal::FolderNotWritable, m_options.sysctlFolder};
    return {};
}

std::optional<bool> TcpipStackKeys::keyExists(const QString &path)
{
    return where(path).place == Place::None ? std::nullopt : std::optional<bool>(true);
}

std::optional<QStringList> TcpipStackKeys::subkeyNames(const QString &path)
{
    const Place p = where(path).place;
    // These three keys have one subkey for each interface. Other keys get nullopt, even where the
    // view has deeper keys below them.
    if (p != Place::RootNetList && p != Place::CardList && p != Place::AdapterList)
        return std::nullopt;
    QStringList names;
    for (const Interface &i : interfaces())
        names << i.name;
    return names;
}

namespace {
// The values a key of the view holds, as they are spelled.
QStringList ownNames(Place place, const QString &iface)
{
    switch (place) {
    case Place::RootNet:
        // Driver links the keys: its text, "Net\" and the interface, is the tail of the class key
        // that holds IPMTU. In the same way MSTCP\eth0 under Bindings matches a key below
        // Enum\Network, whose Driver leads to the NetTrans key with MaxMTU.
        return {QStringLiteral("DeviceDesc"), QStringLiteral("Driver")};
    case Place::Bindings:
        return {QStringLiteral("MSTCP\\") + iface};
    case Place::NetworkMstcp:
        return {QStringLiteral("Driver")};
    case Place::NetTrans:
        return {QStringLiteral("MaxMTU"), QStringLiteral("MaxMSS")};
    case Place::NetClass:
        return {QStringLiteral("IPMTU")};
    case Place::IpmtuEnum: {
        QStringList names;
        for (int n : kIpmtuChoices)
            names << QString::number(n);
        return names;
    }
    case Place::AdapterTcpip:
        return {QStringLiteral("MTU")};
    case Place::Card:
        return {QStringLiteral("Title"), QStringLiteral("ServiceName"),
                QStringLiteral("Description")};
    case Place::Mstcp:
        // The same four sysctls are shown here and under TcpipParameters with other names, so a
        // group may write one sysctl twice; add() settles which write counts.
        return {QStringLiteral("DefaultRcvWindow"), QStringLiteral("DefaultTTL"),
                QStringLiteral("PMTUDiscovery"), QStringLiteral("PMTUBlackHoleDetect")};
    case Place::TcpipParameters:
        return {QStringLiteral("TcpWindowSize"), QStringLiteral("DefaultTTL"),
                QStringLiteral("EnablePMTUDiscovery"), QStringLiteral("EnablePMTUBHDetect")};
    case Place::NdisWan:
        return {QStringLiteral("IPMTU")};
    default:
        return {};
    }
}

// Values that describe an adapter: read, never written.
bool describes(Place place)
{
    switch (place) {
    case Place::RootNet:
    case Place::Bindings:
    case Place::NetworkMstcp:
    case Place::IpmtuEnum:
    case Place::Card:
        return true;
    default:
        return false;
    }
}
} // namespace

// Lists a name only if value() gives something for it now. TcpWindowSize, for one, is absent while
// the receive buffer is at the kernel's default.
QStringList TcpipStackKeys::valueNames(const QString &path)
{
    QStringList names;
    const Where w = where(path);
    for (const QString &n : ownNames(w.place, w.iface))
        if (value(path, n))
            names << n;
    return names;
}

// Tells whether a name belongs to the view, not whether it has a value at the moment, so a name
// missing from valueNames() can still be served here.
bool TcpipStackKeys::servesValue(const QString &path, const QString &name)
{
    const Where w = where(path);
    if (!ownNames(w.place, w.iface).contains(name, Qt::CaseInsensitive))
        return false;
    // Without a ppp link the WAN value is a stored one.
    if (w.place == Place::NdisWan) {
        const QList<Interface> list = interfaces();
        return std::any_of(list.cbegin(), list.cend(), [](const Interface &i) { return i.ppp; });
    }
    return true;
}

// Reads a value afresh from the kernel or builds it from the interface name; nothing is cached.
// nullopt covers a path outside the view, an unknown name and a setting that cannot be read.
std::optional<RegValue> TcpipStackKeys::value(const QString &path, const QString &name)
{
    const Where w = where(path);
    const QString n = name.toCaseFolded();
    const bool w98 = family() == 3;
    auto mtu = [&](const QString &iface) -> std::optional<int> {
        const auto m = number(kMtuTarget + iface);
        return m && *m >= 0 ? m : std::nullopt;
    };
    // A number in the type of its family: text on Windows 98/ME (or where text is asked).
    auto typed = [&](std::optional<int> v, bool asText) -> std::optional<RegValue> {
        if (!v)
            return std::nullopt;
        return asText ? text(QString::number(*v)) : dword(*v);
    };
    // tcp_rmem holds least, default and most; the window is the middle one. "4096 131072 6291456"
    // gives 131072, and anything but three fields gives no value.
    auto rcv = [&]() -> std::optional<int> {
        const QStringList r = kernel(QLatin1String(kRmem)).value_or(QString()).split(u' ');
        bool ok = false;
        const int def = r.size() == 3 ? r[1].toInt(&ok) : 0;
        return ok ? std::optional<int>(def) : std::nullopt;
    };
    auto pmtu = [&]() -> std::optional<int> {
        const auto v = number(QLatin1String(kNoPmtuDisc));
        // Turned round, since the sysctl says "no discovery": 0 reads as 1, and 1, 2 or 3 read as
        // 0. plan() keeps the exact kind when off is written again.
        return v ? std::optional<int>(*v == 0 ? 1 : 0) : std::nullopt;
    };
    auto blackHole = [&]() -> std::optional<int> {
        const auto v = number(QLatin1String(kMtuProbing));
        return v ? std::optional<int>(*v != 0 ? 1 : 0) : std::nullopt;
    };
    switch (w.place) {
    case Place::RootNet:
        if (n == QLatin1String("devicedesc"))
            return text(w.iface);
        if (n == QLatin1String("driver"))
            return text(QStringLiteral("Net\\") + w.iface);
        break;
    case Place::Bindings:
        if (n == (QStringLiteral("MSTCP\\") + w.iface).toCaseFolded())
            return text(QString());
        break;
    case Place::NetworkMstcp:
        if (n == QLatin1String("driver"))
            return text(QStringLiteral("NetTrans\\") + w.iface);
        break;
    case Place::NetTrans:
        if (n == QLatin1String("maxmtu"))
            return typed(mtu(w.iface), true);
        if (n == QLatin1String("maxmss")) {
            const auto m = mtu(w.iface);
            // The segment is the MTU less 20 bytes of IPv4 header and 20 of TCP header without
            // options: 1500 gives 1460. An MTU below 40 gives 0, not a negative number.
            return typed(m ? std::optional<int>(std::max(0, *m - 40)) : std::nullopt, true);
        }
        break;
    case Place::NetClass:
        if (n == QLatin1String("ipmtu"))
            return typed(mtu(w.iface), true);
        break;
    case Place::IpmtuEnum:
        for (int c : kIpmtuChoices)
            if (n == QString::number(c))
                return text(m_options.choiceText ? m_options.choiceText(c) : QString::number(c));
        break;
    case Place::AdapterTcpip:
        if (n == QLatin1String("mtu"))
            return typed(mtu(w.iface), false);
        break;
    case Place::Card:
        if (n == QLatin1String("title") || n == QLatin1String("description") ||
            n == QLatin1String("servicename"))
            return text(w.iface);
        break;
    case Place::Mstcp:
        if (n == QLatin1String("defaultrcvwindow"))
            return typed(rcv(), w98);
        if (n == QLatin1String("defaultttl"))
            return typed(number(QLatin1String(kTtl)), true);
        if (n == QLatin1String("pmtudiscovery"))
            return typed(pmtu(), w98);
        if (n == QLatin1String("pmtublackholedetect"))
            return typed(blackHole(), w98);
        break;
    case Place::TcpipParameters:
        if (n == QLatin1String("tcpwindowsize")) {
            // The kernel's own default stands for a window that is not set.
            const auto r = rcv();
            return r == kKernelRcvDefault ? std::nullopt : typed(r, false);
        }
        if (n == QLatin1String("defaultttl"))
            return typed(number(QLatin1String(kTtl)), false);
        if (n == QLatin1String("enablepmtudiscovery"))
            return typed(pmtu(), false);
        if (n == QLatin1String("enablepmtubhdetect"))
            return typed(blackHole(), false);
        break;
    case Place::NdisWan:
        if (n == QLatin1String("ipmtu")) {
            const QString first = firstPppLink();
            // Without a ppp link there is no value here, and servesValue() turns the name down as
            // well.
            if (!first.isEmpty())
                return typed(mtu(first), false);
        }
        break;
    default:
        break;
    }
    return std::nullopt;
}

// Queues one write, with at most one entry for each target. Whether it changes anything is judged
// against the kernel as it is now, since nothing queued has landed yet. Writes that change nothing
// are queued too, because persist() uses them to correct the files.
void TcpipStackKeys::add(const QString &target, const QString &value, bool unset)
{
    const bool changes = kernel(target).value_or(QString()) != value;
    for (Change &c : m_group) {
        if (c.target != target)
            continue;
        // Of two writes to one value, the one that changes it counts.
        if (changes)
            c = Change{target, value, true, unset};
        return;
    }
    m_group << Change{target, value, changes, unset};
}

// Checks a number and turns it into queued kernel targets; it writes nothing itself. On false,
// error says why and this call has queued nothing.
bool TcpipStackKeys::plan(const Where &w, const QString &name, std::optional<int64_t> value,
                          QString &error)
{
    const QString n = name.toCaseFolded();
    auto receiveBuffer = [&](int64_t bytes, bool unset) {
        const QStringList r = kernel(QLatin1String(kRmem)).value_or(QString()).split(u' ');
        bool okMin = false, okMax = false;
        const int64_t least = r.size() == 3 ? r[0].toLongLong(&okMin) : 0;
        const int64_t most = r.size() == 3 ? r[2].toLongLong(&okMax) : 0;
        if (!okMin || !okMax) {
            error = QStringLiteral("%1 cannot be read").arg(QLatin1String(kRmem));
            return false;
        }
        // The kernel wants least, default and most in ascending order, so the outer two give way.
        // If 8000000 is above kKernelRcvLeast, "4096 131072 6291456" becomes "4096 8000000
        // 8000000". A smaller window raises nothing and lowers the least only if it falls below
        // it.
        const int64_t def = std::max<int64_t>(bytes, kKernelRcvLeast);
        add(QLatin1String(kRmem),
            QStringLiteral("%1 %2 %3").arg(std::min(least, def)).arg(def).arg(std::max(most, def)),
            unset);
        return true;
    };
    if (!value) {
        error = name + QStringLiteral(": not a number");
        return false;
    }
    const int64_t v = *value;
    auto inRange = [&](int64_t least, int64_t most) {
        if (v >= least && v <= most)
            return true;
        error = QStringLiteral("%1: %2 is not in %3 to %4").arg(name).arg(v).arg(least).arg(most);
        return false;
    };
    const bool mtuValue = (w.place == Place::NetTrans && n == QLatin1String("maxmtu")) ||
                          (w.place == Place::NetClass && n == QLatin1String("ipmtu")) ||
                          (w.place == Place::AdapterTcpip && n == QLatin1String("mtu"));
    if (mtuValue) {
        if (!inRange(kLeastMtu, kMostMtu))
            return false;
        add(kMtuTarget + w.iface, QString::number(v));
        return true;
    }
    if (w.place == Place::NdisWan) {
        if (!inRange(kLeastMtu, kMostMtu))
            return false;
        // It reads the first link's MTU (ppp links come first): written as read, it leaves
        // every link as it is.
        const QList<Interface> all = interfaces();
        // With ppp0 first at 1492 and ppp1 at 1400, writing 1492 queues nothing and ppp1 keeps
        // 1400, while writing 1480 sets both.
        if (all.isEmpty() || !all.front().ppp || number(kMtuTarget + all.front().name) == v)
            return true;
        for (const Interface &i : all)
            if (i.ppp)
                add(kMtuTarget + i.name, QString::number(v));
        return true;
    }
    if (n == QLatin1String("defaultttl")) {
        // The TTL field of an IPv4 packet has eight bits, and 0 would not let a packet travel.
        if (!inRange(1, 255))
            return false;
        add(QLatin1String(kTtl), QString::number(v));
    } else if (n == QLatin1String("pmtudiscovery") || n == QLatin1String("enablepmtudiscovery")) {
        // Off keeps the kernel's own kind of off.
        const int now = number(QLatin1String(kNoPmtuDisc)).value_or(0);
        // Switching off with the sysctl at 3 leaves 3; with it at 0 it becomes 1. A value other
        // than 0 counts as on and writes 0.
        add(QLatin1String(kNoPmtuDisc), QString::number(v != 0 ? 0 : now != 0 ? now : 1));
    } else if (n == QLatin1String("pmtublackholedetect") ||
               n == QLatin1String("enablepmtubhdetect")) {
        // On keeps the kernel's own kind of on.
        const int now = number(QLatin1String(kMtuProbing)).value_or(0);
        // Switching on with the sysctl at 2 leaves 2; with it at 0 it becomes 1.
        add(QLatin1String(kMtuProbing), QString::number(v == 0 ? 0 : now != 0 ? now : 1));
    } else if (n == QLatin1String("defaultrcvwindow") || n == QLatin1String("tcpwindowsize")) {
        if (!inRange(1, INT32_MAX))
            return false;
        return receiveBuffer(v, false);
    }
    return true;
}

// Outside a group the value lands at once, through a queue emptied before and after. Within a
// group it is only queued, and a number plan() refuses is remembered so that commitGroup() fails
// as a whole.
bool TcpipStackKeys::setValue(const QString &path, const QString &name, const RegValue &value,
                              QString &error)
{
    const Where w = where(path);
    const QString n = name.toCaseFolded();
    if (describes(w.place)) {
        error = path + u'\\' + name + QStringLiteral(" follows the system and cannot be set");
        return false;
    }
    if (w.place == Place::NetTrans && n == QLatin1String("maxmss"))
        return true; // follows the MTU
    if (!m_inGroup)
        m_group.clear();
    if (!plan(w, name, numberOf(value), error)) {
        if (m_inGroup)
            m_groupError = error;
        return false;
    }
    if (m_inGroup)
        return true;
    const bool ok = land(error);
    m_group.clear();
    return ok;
}

// Only the receive window can be deleted, as it alone has a "not set" state in the view: value()
// hides TcpWindowSize at the kernel's default.
bool TcpipStackKeys::deleteValue(const QString &path, const QString &name, QString &error)
{
    const Where w = where(path);
    const QString n = name.toCaseFolded();
    const bool window =
        (w.place == Place::TcpipParameters && n == QLatin1String("tcpwindowsize")) ||
        (w.place == Place::Mstcp && n == QLatin1String("defaultrcvwindow"));
    if (!window) {
        error = path + u'\\' + name + QStringLiteral(" cannot be deleted");
        if (m_inGroup)
            m_groupError = error;
        return false;
    }
    if (!m_inGroup)
        m_group.clear();
    // Not set: the kernel's own default.
    if (!plan(w, name, kKernelRcvDefault, error)) {
        if (m_inGroup)
            m_groupError = error;
        return false;
    }
    // plan() queues the default as an ordinary number. The mark makes persist() remove the line
    // from the drop-in file, even if the kernel already had the default and nothing changes there.
    for (Change &c : m_group)
        if (c.target == QLatin1String(kRmem))
            c.unset = true;
    if (m_inGroup)
        return true;
    const bool ok = land(error);
    m_group.clear();
    return ok;
}

// Starts with an empty queue and no error, whatever an earlier group left behind.
void TcpipStackKeys::beginGroup()
{
    m_inGroup = true;
    m_group.clear();
    m_groupError.clear();
}

// Lands the queue, or nothing at all if a value in the group was refused. The group is over either
// way. The records of what was there before stay, so that undoGroup() can still use them.
bool TcpipStackKeys::commitGroup(QString &error)
{
    m_inGroup = false;
    bool ok = true;
    if (!m_groupError.isEmpty()) {
        error = m_groupError;
        ok = false;
    } else if (!m_group.isEmpty()) {
        ok = land(error);
    }
    m_group.clear();
    m_groupError.clear();
    return ok;
}

// Takes back the latest landing only, since land() clears the earlier records when it starts.
// restore() empties them, so a second call does nothing.
void TcpipStackKeys::undoGroup()
{
    restore();
}

// Queued values have not touched the kernel or the files, so forgetting them is enough.
void TcpipStackKeys::dropGroup()
{
    m_inGroup = false;
    m_group.clear();
    m_groupError.clear();
}

// Applies the queue in two steps, kernel first and files second, so a value the kernel refuses
// never gets into a file. The old values are kept in m_kernelBefore and m_filesBefore for
// restore().
bool TcpipStackKeys::land(QString &error)
{
    m_kernelBefore.clear();
    m_filesBefore.clear();
    const Refusal refusal = changeRefusal();
    if (refusal.kind == Refusal::NoRight) {
        error = QStringLiteral("changing network settings needs root or CAP_NET_ADMIN");
        return false;
    }
    if (refusal.kind == Refusal::FolderNotWritable) {
        error = refusal.folder + QStringLiteral(" cannot be written");
        return false;
    }
    for (const Change &c : std::as_const(m_group)) {
        // Left out of the kernel writes, but persist() still looks at it.
        if (!c.changes)
            continue;
        const QString before = kernel(c.target).value_or(QString());
        if (!writeKernel(c.target, c.value, error)) {
            restore();
            return false;
        }
        // Recorded only after the write succeeded, so restore() does not touch the target that
        // failed.
        m_kernelBefore.emplace_back(c.target, before);
    }
    if (!persist(error)) {
        restore();
        return false;
    }
    return true;
}

// Brings the drop-in file and the ppp peer files in line with the queue, so the settings outlast
// the running kernel. A file whose content would stay the same is not rewritten.
bool TcpipStackKeys::persist(QString &error)
{
    if (m_options.recordOnly)
        return true;
    // The sysctls: a line for each value changed, and the lines there kept true.
    const QByteArray before = readSmall(dropInFile());
    QHash<QString, QString> lines = dropInLines(before);
    for (const Change &c : std::as_const(m_group)) {
        if (c.target.startsWith(kMtuTarget))
            continue;
        if (c.unset)
            lines.remove(c.target);
        else if (c.changes || lines.contains(c.target))
            lines.insert(c.target, c.value);
    }
    QByteArray content;
    if (!lines.isEmpty()) {
        content = "# Set by BRONTEL's TCP/IP page, which writes this file again on every save.\n";
        // Going through kSysctls gives a fixed order, which the hash does not have, so the
        // comparison with the old content is not upset by a mere change of order.
        for (const char *key : kSysctls)
            if (lines.contains(QLatin1String(key)))
                content +=
                    QByteArray(key) + " = " + lines.value(QLatin1String(key)).toUtf8() + '\n';
    }
    const bool exists = QFileInfo::exists(dropInFile());
    if ((exists || !content.isEmpty()) && content != before) {
        // Once no line is left the file is removed, so that not even the heading remains.
        if (content.isEmpty()) {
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
    for (const Change &c : std::as_const(m_group)) {
        if (!c.target.startsWith(kMtuTarget))
            continue;
        const QString peer = PppDialup::peerFileOfInterface(m_options.roots, c.target.mid(3));
        // With no peer file for the interface, its MTU is set in the running kernel only.
        if (peer.isEmpty())
            continue;
        const QByteArray was = readSmall(peer);
        const QString text = QString::fromUtf8(was);
        const QString given = PppPeerFile::optionValue(text, QStringLiteral("mtu"));
        // An option already there is corrected even if the kernel's MTU does not change: at 1492
        // with "mtu 1400" in the file, saving 1492 rewrites it. A missing option is added only for
        // a real change.
        if ((c.changes || !given.isEmpty()) && given != c.value &&
            !writeFile(peer, PppPeerFile::withOption(text, QStringLiteral("mtu"), c.value).toUtf8(),
                       error))
            return false;
    }
    return true;
}

namespace {
// Replaces the file whole; an existing one keeps its owner and rights.
bool replaceFile(const QString &path, const QByteArray &content, QString &error)
{
    // Taken before the replacement, because QSaveFile puts a new file in place of the old one and
    // the old owner and mode would be lost with it.
    struct stat st {};
    const bool existed = ::stat(QFile::encodeName(path).constData(), &st) == 0;
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        error = QFileInfo(path).absolutePath() + QStringLiteral(" cannot be made");
        return false;
    }
    // Content goes to a temporary file that takes the real name at commit(), so a failure before
    // that leaves the old file whole.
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
    // A short write stops before commit(), and the temporary file is then discarded.
    ok = ok && f.write(content) == content.size() && f.commit();
    if (!ok)
        error = path + QStringLiteral(": ") + f.errorString();
    return ok;
}
} // namespace

// Replaces a file and notes its former state for restore(). Content of nullopt means there was no
// file, which is different from an empty one: restore() removes the first and writes back the
// second.
bool TcpipStackKeys::writeFile(const QString &path, const QByteArray &content, QString &error)
{
    FileBefore was{path, std::nullopt};
    if (QFileInfo::exists(path))
        was.content = readSmall(path);
    if (!replaceFile(path, content, error))
        return false;
    m_filesBefore << was;
    return true;
}

// Goes through both records newest first, so something recorded twice ends at its oldest state.
// Errors are ignored: each remaining item is still tried, and the caller keeps the error that led
// here.
void TcpipStackKeys::restore()
{
    QString ignored;
    for (auto it = m_filesBefore.crbegin(); it != m_filesBefore.crend(); ++it) {
        if (it->content)
            replaceFile(it->path, *it->content, ignored);
        else
            QFile::remove(it->path);
    }
    for (auto it = m_kernelBefore.crbegin(); it != m_kernelBefore.crend(); ++it)
        writeKernel(it->first, it->second, ignored);
    m_filesBefore.clear();
    m_kernelBefore.clear();
}
