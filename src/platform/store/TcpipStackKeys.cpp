/*
 * Presents the TCP/IP settings of this Linux system as registry keys and values, and turns writes
 * to them back into kernel changes. A path is first resolved to a place and an interface; reads
 * then go straight to m_kernel, while writes are checked and collected in m_group. A write outside
 * a group lands at once, one inside waits for commitGroup(). Where the process cannot land changes
 * itself, ask() hands the group to a helper process through the launcher; once that reports
 * "landed", a group begun inside the answer callback adopts the result, and its end sends the
 * helper "keep" or "undo".
 */
#include "TcpipStackKeys.h"

#include "platform/system/SimPlatform.h"
#include "platform/system/WindowsVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#include <algorithm>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// What a registry path resolves to. where() yields it, and the read and write methods switch on
// it, so a new key needs a pattern in kPlaces, its names in ownNames() and a branch in value(),
// plus one in plan() if it can be written.
enum class TcpipStackKeys::Place {
    // The path is not a key of this view; the queries answer it with nullopt, an empty list or
    // false.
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
    // This place and TcpipParameters show the same four kernel values under the names of two
    // Windows families; value() also picks the stored type by place.
    Mstcp,
    TcpipParameters,
    NdisWan,
};

// A resolved path. For a pattern with a "*" the interface is the name as the system lists it,
// whatever case the path used; for the other keys it stays empty.
struct TcpipStackKeys::Where {
    Place place = Place::None;
    QString iface; // for the keys of one interface
};

namespace {

using Place = TcpipStackKeys::Place;

// The keys of the view, folded; "*" stands for an interface name.
const struct {
    Place place;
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

// Short names for the kernel targets. They are plain C strings, so each use wraps them in
// QLatin1String.
const char *const kTtl = TcpipKernel::kTtl;
const char *const kNoPmtuDisc = TcpipKernel::kNoPmtuDisc;
const char *const kMtuProbing = TcpipKernel::kMtuProbing;
const char *const kRmem = TcpipKernel::kRmem;

// The MTU choices offered below the ipmtu enum key. ownNames() lists them and value() looks them
// up, both from this array, so a choice added here shows in both.
const int kIpmtuChoices[] = {1500, 1000, 576};

// How long a helper may take to end once told, when the program ends.
constexpr int kHelperEndMs = 30000;
// The helper's exit code when it took back all it had landed.
constexpr int kHelperTookBack = 4;

// Stores the string as UTF-8 with a closing NUL, so an empty string becomes one zero byte and not
// empty data. numberOf() drops that NUL again.
RegValue text(const QString &s)
{
    return RegValue{RegType::Text, s.toUtf8() + '\0'};
}

// Stores the number as four little-endian bytes whatever the machine's own order: 1500 (0x5DC)
// becomes DC 05 00 00.
RegValue dword(int32_t n)
{
    QByteArray b(4, '\0');
    qToLittleEndian(n, b.data());
    return RegValue{RegType::Dword, b};
}

// A number as a value is stored: a 32-bit one, or a text that is a whole number.
std::optional<int64_t> numberOf(const RegValue &v)
{
    // Read as signed, so the bytes FF FF FF FF give -1 and not 4294967295; the range checks
    // further on then refuse it. Bytes past the fourth are ignored.
    if (v.type == RegType::Dword && v.data.size() >= 4)
        return qFromLittleEndian<int32_t>(v.data.constData());
    if (v.type == RegType::Text || v.type == RegType::ExpandText) {
        // Works on a copy: one closing NUL goes, then surrounding blanks. " 1500 " gives 1500,
        // while "1500x" and an empty text leave ok false and end in nullopt.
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

// Asks the kernel for the capabilities of this process (pid 0 in the header) and tests the
// effective set, since a capability that is merely permitted does not let a call through. A failed
// call counts as not having the right.
bool hasNetAdmin()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 of the call fills two elements of 32 capabilities each, so the array must have
    // both. The capability's number divided by 32 picks the element, the remainder the bit.
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    return data[CAP_NET_ADMIN / 32].effective & (1u << (CAP_NET_ADMIN % 32));
}

// Whether a file could be made in the folder, or the folder itself made if it is missing. The walk
// goes up to the nearest path that exists: with /etc present but /etc/sysctl.d not, it is /etc
// that is tested. At the root the parent equals the path, which empties f and ends the loop.
bool writableFolder(const QString &folder)
{
    QString f = folder;
    // A folder that is not there yet is made in its parent.
    while (!f.isEmpty() && !QFileInfo(f).exists())
        f = QFileInfo(f).absolutePath() == f ? QString() : QFileInfo(f).absolutePath();
    // Making an entry needs both write and search permission on the folder. AT_EACCESS tests with
    // the effective user, the one file operations run as, where a plain access() would use the
    // real one.
    return !f.isEmpty() && QFileInfo(f).isDir() &&
           ::faccessat(AT_FDCWD, QFile::encodeName(f).constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

// Carries the store's folders over to the kernel object. With recordOnly the record callback is
// set, which makes TcpipKernel report its writes through simRecord() and leave the system alone.
TcpipKernel::Options kernelOptions(const TcpipStackKeys::Options &o)
{
    TcpipKernel::Options k;
    k.roots = o.roots;
    k.sysctl = o.sysctlFolder;
    if (o.recordOnly)
        k.record = [](const QString &line) { simRecord(QStringLiteral("tcpip"), line); };
    return k;
}

} // namespace

TcpipStackKeys::TcpipStackKeys() : TcpipStackKeys(Options{}) {}

// m_kernel is built from m_options, not from the parameter, which has been moved from by then;
// m_options therefore has to stay declared before m_kernel in the class.
TcpipStackKeys::TcpipStackKeys(Options options)
    : m_options(std::move(options)), m_kernel(kernelOptions(m_options))
{
}

// A group handed to the helper: the launcher that starts it, what it answered so far, the
// time it has for its answer, and who is told.
struct TcpipStackKeys::Request {
    // Owned through a pointer of its own and used as the context of its signal connections, so
    // these end with the request they capture.
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QTimer limit;
    QByteArray answer;
    // Called with the answer to ask(). After a landing it is kept, so that takenBack() can report
    // how an undo went; abandonRequest() empties it to silence the request.
    std::function<void(const Answer &)> answered;
    // Set once the helper has said "landed". From then on it waits for a word, and endRequest()
    // sends it one.
    bool landed = false;
    bool undone = false; // told to take back what it landed
};

TcpipStackKeys::~TcpipStackKeys()
{
    abandonRequest();
}

// The Windows family whose value types are shown, from the option's function when one is set.
// value() treats 3 as the family that stores most of these numbers as text.
int TcpipStackKeys::family() const
{
    return m_options.family ? m_options.family() : windowsFamily();
}

// Finds the program that starts the helper. A bare name is searched for in PATH, a name with a
// slash is taken as a path; the result is empty when nothing is configured or nothing executable
// is found, which changeRefusal() reports as two different refusals.
QString TcpipStackKeys::launcherPath() const
{
    const QString &l = m_options.launcher;
    if (l.isEmpty())
        return {};
    if (!l.contains(u'/'))
        return QStandardPaths::findExecutable(l);
    return QFileInfo(l).isExecutable() ? l : QString();
}

// Picks the helper to start; relative paths count from the program's own folder, not from the
// current one. The built helper is taken only when the installed one is not executable and the
// built one is. Otherwise the installed path comes back even if nothing is there, so that a
// refusal can name it.
QString TcpipStackKeys::helperPath() const
{
    const auto absolute = [](const QString &h) {
        return h.isEmpty() || QDir::isAbsolutePath(h)
                   ? h
                   : QDir::cleanPath(QCoreApplication::applicationDirPath() + u'/' + h);
    };
    const QString installed = absolute(m_options.helper);
    const QString built = absolute(m_options.builtHelper);
    if (!built.isEmpty() && !QFileInfo(installed).isExecutable() && QFileInfo(built).isExecutable())
        return built;
    return installed;
}

// Lists the interfaces, from a kept list while a reading is open. Resolving one path may need the
// list, and so does each value read, so without beginReading() a walk over the keys would list the
// system again and again.
QList<TcpipStackKeys::Interface> TcpipStackKeys::interfaces() const
{
    if (m_readings > 0 && m_listing)
        return *m_listing;
    // Counts real listings only; an answer from the kept list returns before this.
    ++m_listings;
    QList<Interface> list = m_kernel.interfaces();
    if (m_readings > 0)
        m_listing = list;
    return list;
}

// Readings nest: the kept list lives from the first listing inside the outermost reading until the
// matching endReading().
void TcpipStackKeys::beginReading()
{
    ++m_readings;
}

void TcpipStackKeys::endReading()
{
    // The count is tested before it is lowered, so an endReading() without a beginning leaves it
    // at 0. The list is dropped with the last reading, and the next one sees interfaces that have
    // come or gone.
    if (m_readings > 0 && --m_readings == 0)
        m_listing.reset();
}

QString TcpipStackKeys::firstPppLink() const
{
    // The ppp links come first.
    const QList<Interface> all = interfaces();
    return !all.isEmpty() && all.front().ppp ? all.front().name : QString();
}

// Resolves a path to its place and interface. The path is matched part by part against each
// pattern, in folded case; a "*" takes the part as it was given. A path that names an interface
// the system does not list matches nothing, so keys of absent adapters are not part of the view.
TcpipStackKeys::Where TcpipStackKeys::where(const QString &path) const
{
    // A cheap test that turns away most foreign paths before any splitting. Every pattern of
    // kPlaces must begin with one of these prefixes; a pattern outside them would never be
    // reached.
    static const QString prefixes[] = {
        QStringLiteral("Enum\\"), QStringLiteral("System\\CurrentControlSet\\Services\\"),
        QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards")};
    if (std::none_of(std::begin(prefixes), std::end(prefixes),
                     [&](const QString &p) { return path.startsWith(p, Qt::CaseInsensitive); }))
        return {};
    // Split once, on first use, and kept for the life of the program.
    static const QList<std::pair<Place, QStringList>> patterns = [] {
        QList<std::pair<Place, QStringList>> list;
        for (const auto &p : kPlaces)
            list.append({p.place, QString::fromLatin1(p.pattern).split(u'\\')});
        return list;
    }();
    const QStringList given = path.split(u'\\');
    const QStringList parts = path.toCaseFolded().split(u'\\');
    for (const auto &[place, pattern] : patterns) {
        if (pattern.size() != parts.size())
            continue;
        Where w{place, {}};
        bool match = true;
        for (qsizetype i = 0; match && i < parts.size(); ++i) {
            // Taken from the unfolded path, because interface names on Linux are case-sensitive
            // and the exact name is tried first.
            if (pattern[i] == QLatin1String("*"))
                w.iface = given.value(i);
            else
                match = pattern[i] == parts[i];
        }
        if (!match)
            continue;
        if (w.iface.isEmpty())
            return w;
        // An interface by its exact name, else by its name without case.
        const QList<Interface> all = interfaces();
        // The exact test runs over the whole list before the folded one. With both "eth0" and
        // "ETH0" present, a path ending in ETH0 must reach ETH0 and not the first name that folds
        // alike.
        if (std::any_of(all.cbegin(), all.cend(),
                        [&](const Interface &i) { return i.name == w.iface; }))
            return w;
        for (const Interface &i : all)
            if (i.name.toCaseFolded() == w.iface.toCaseFolded()) {
                w.iface = i.name;
                return w;
            }
    }
    return {};
}

// Reads a target that holds a single whole number. An unreadable target becomes an empty string,
// which fails to parse and gives nullopt like any other text that is no number. tcp_rmem holds
// three numbers and is split in value() instead.
std::optional<int> TcpipStackKeys::number(const QString &target) const
{
    bool ok = false;
    const int n = m_kernel.read(target).value_or(QString()).toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// The option's function, when set, replaces the capability test entirely.
bool TcpipStackKeys::hasRight() const
{
    return m_options.mayChange ? m_options.mayChange() : hasNetAdmin();
}

// Whether this process can land a group itself. The capability alone is not enough, since a save
// also writes the drop-in file in the sysctl folder. Recording touches neither and is always
// direct.
bool TcpipStackKeys::direct() const
{
    return m_options.recordOnly || (hasRight() && writableFolder(m_options.sysctlFolder));
}

// Tells beforehand why a change could not be made; an empty refusal means it can land directly or
// be asked for through the helper. The order matters: the right is looked at first, then the
// launcher, then the helper, so the first obstacle is the one named.
LiveKeys::Refusal TcpipStackKeys::changeRefusal()
{
    if (direct())
        return {};
    // The helper is for a process without the right, not for a folder root may not write.
    if (hasRight())
        return {Refusal::FolderNotWritable, m_options.sysctlFolder};
    if (m_options.launcher.isEmpty())
        return {Refusal::NoRight, {}};
    if (launcherPath().isEmpty())
        return {Refusal::NoLauncher, m_options.launcher};
    if (!QFileInfo(helperPath()).isExecutable())
        return {Refusal::NoHelper, helperPath()};
    return {};
}

// True for a key of the view, nullopt for every other path; it never answers false.
std::optional<bool> TcpipStackKeys::keyExists(const QString &path)
{
    return where(path).place == Place::None ? std::nullopt : std::optional<bool>(true);
}

// Only the three list keys have subkeys here, one per interface and named after it. Other keys
// give nullopt, even those of the view.
std::optional<QStringList> TcpipStackKeys::subkeyNames(const QString &path)
{
    const Place p = where(path).place;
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
    // The candidates only: value() decides whether one has a value at the moment, and valueNames()
    // leaves out those without.
    switch (place) {
    case Place::RootNet:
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

// Lists the names that can be read now. TcpWindowSize, for example, is missing while the receive
// window equals the kernel's default.
QStringList TcpipStackKeys::valueNames(const QString &path)
{
    QStringList names;
    const Where w = where(path);
    for (const QString &n : ownNames(w.place, w.iface))
        if (value(path, n))
            names << n;
    return names;
}

// Whether this view answers for the value, by name without case. It does not ask whether the value
// can be read just now.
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

// Reads one value live from the kernel, through the small readers below, and gives it the type its
// key uses. nullopt means a foreign key, an unknown name or a target that cannot be read.
std::optional<RegValue> TcpipStackKeys::value(const QString &path, const QString &name)
{
    const Where w = where(path);
    const QString n = name.toCaseFolded();
    const bool w98 = family() == 3;
    auto mtu = [&](const QString &iface) -> std::optional<int> {
        const auto m = number(TcpipKernel::mtuTarget(iface));
        return m && *m >= 0 ? m : std::nullopt;
    };
    // A number in the type of its family: text on Windows 98/ME (or where text is asked).
    auto typed = [&](std::optional<int> v, bool asText) -> std::optional<RegValue> {
        if (!v)
            return std::nullopt;
        return asText ? text(QString::number(*v)) : dword(*v);
    };
    auto rcv = [&]() -> std::optional<int> {
        // tcp_rmem reads as "min default max", and the window is the middle one: "4096 131072
        // 6291456" gives 131072. Anything but three fields gives nullopt.
        const QStringList r = m_kernel.read(QLatin1String(kRmem)).value_or(QString()).split(u' ');
        bool ok = false;
        const int def = r.size() == 3 ? r[1].toInt(&ok) : 0;
        return ok ? std::optional<int>(def) : std::nullopt;
    };
    auto pmtu = [&]() -> std::optional<int> {
        const auto v = number(QLatin1String(kNoPmtuDisc));
        // The kernel's switch says "no discovery", the registry's says "discovery", so the sense
        // is turned round: 0 reads as 1, and 1, 2 or 3 read as 0. plan() turns it back.
        return v ? std::optional<int>(*v == 0 ? 1 : 0) : std::nullopt;
    };
    auto blackHole = [&]() -> std::optional<int> {
        const auto v = number(QLatin1String(kMtuProbing));
        // The kernel has two kinds of on, 1 and 2, and both read as 1; plan() sees to it that
        // writing this 1 back does not turn a 2 into a 1.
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
            // The largest segment is the MTU less 40 bytes, 20 for the IPv4 header and 20 for the
            // TCP header: 1500 gives 1460. An MTU below 40 gives 0 rather than a negative size.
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
            return r == TcpipKernel::kRcvDefault ? std::nullopt : typed(r, false);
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
            if (!first.isEmpty())
                return typed(mtu(first), false);
        }
        break;
    default:
        break;
    }
    return std::nullopt;
}

// Has the kernel object check the change and puts it in m_group, which holds at most one change
// for a target. A limit above 0 means that the receive window was too large, and it is kept in
// m_lastRefusal so that the caller can name it.
bool TcpipStackKeys::add(const QString &target, int64_t value, QString &error, bool unset)
{
    int64_t limit = 0;
    const std::optional<Change> change = m_kernel.change(target, value, unset, error, &limit);
    if (!change) {
        if (limit > 0)
            m_lastRefusal = {Refusal::AboveLimit, {}, limit};
        return false;
    }
    for (Change &c : m_group) {
        if (c.target != target)
            continue;
        // Of two writes to one value, the one that changes it counts.
        if (change->changes)
            c = *change;
        return true;
    }
    m_group << *change;
    return true;
}

// Translates one registry write into kernel changes and adds them to the group; nothing is landed
// here. True may also mean that nothing had to be added.
bool TcpipStackKeys::plan(const Where &w, const QString &name, std::optional<int64_t> value,
                          QString &error)
{
    const QString n = name.toCaseFolded();
    if (!value) {
        error = name + QStringLiteral(": not a number");
        return false;
    }
    const int64_t v = *value;
    const bool mtuValue = (w.place == Place::NetTrans && n == QLatin1String("maxmtu")) ||
                          (w.place == Place::NetClass && n == QLatin1String("ipmtu")) ||
                          (w.place == Place::AdapterTcpip && n == QLatin1String("mtu"));
    if (mtuValue)
        return add(TcpipKernel::mtuTarget(w.iface), v, error);
    // One value stands for all ppp links. With ppp0 at 1500 and ppp1 at 1400, writing 1500 adds
    // nothing and ppp1 keeps its 1400, while writing 1492 sets both.
    if (w.place == Place::NdisWan) {
        // It reads the first link's MTU (ppp links come first): written as read, it leaves
        // every link as it is.
        const QList<Interface> all = interfaces();
        if (all.isEmpty() || !all.front().ppp ||
            number(TcpipKernel::mtuTarget(all.front().name)) == v)
            return true;
        for (const Interface &i : all)
            if (i.ppp && !add(TcpipKernel::mtuTarget(i.name), v, error))
                return false;
        return true;
    }
    if (n == QLatin1String("defaultttl"))
        return add(QLatin1String(kTtl), v, error);
    if (n == QLatin1String("pmtudiscovery") || n == QLatin1String("enablepmtudiscovery")) {
        // Off keeps the kernel's own kind of off.
        const int now = number(QLatin1String(kNoPmtuDisc)).value_or(0);
        // Discovery on is 0 in the kernel. For off, a 2 in force stays 2, and only a 0 becomes 1;
        // otherwise saving an unchanged page would alter the setting.
        return add(QLatin1String(kNoPmtuDisc), v != 0 ? 0 : now != 0 ? now : 1, error);
    }
    if (n == QLatin1String("pmtublackholedetect") || n == QLatin1String("enablepmtubhdetect")) {
        // On keeps the kernel's own kind of on.
        const int now = number(QLatin1String(kMtuProbing)).value_or(0);
        // With 2 in force, writing 1 keeps the 2; with 0 in force it gives 1. Writing 0 gives 0 in
        // either case.
        return add(QLatin1String(kMtuProbing), v == 0 ? 0 : now != 0 ? now : 1, error);
    }
    if (n == QLatin1String("defaultrcvwindow") || n == QLatin1String("tcpwindowsize")) {
        // Bounds the number before it is raised to the least one, so 0 and negative values are
        // refused rather than turned into 4096. The upper limit of the system, net.core.rmem_max,
        // is checked later in TcpipKernel::change().
        if (v < 1 || v > INT32_MAX) {
            error = QStringLiteral("%1: %2 is not in 1 to %3").arg(name).arg(v).arg(INT32_MAX);
            return false;
        }
        // The kernel takes no buffer below its least one.
        return add(QLatin1String(kRmem), std::max<int64_t>(v, TcpipKernel::kRcvLeast), error);
    }
    return true;
}

// Notes a failure and returns false, so callers can return its result directly. Inside a group the
// error is also kept in m_groupError, which makes commitGroup() fail as a whole instead of landing
// the writes that did pass.
bool TcpipStackKeys::refuse(const QString &error, QString &out, Refusal refusal)
{
    out = error;
    if (refusal.kind != Refusal::None)
        m_lastRefusal = refusal;
    if (m_inGroup)
        m_groupError = error;
    return false;
}

// Inside a group the change is only collected, and true means accepted, not landed. Outside one,
// the leftovers of an earlier write are cleared first and the change lands at once.
bool TcpipStackKeys::setValue(const QString &path, const QString &name, const RegValue &value,
                              QString &error)
{
    const Where w = where(path);
    const QString n = name.toCaseFolded();
    if (describes(w.place)) {
        error = path + u'\\' + name + QStringLiteral(" follows the system and cannot be set");
        return false;
    }
    // The MSS is worked out from the MTU when read, so a write of it is accepted without effect;
    // refusing it would fail a save that writes both.
    if (w.place == Place::NetTrans && n == QLatin1String("maxmss"))
        return true; // follows the MTU
    if (m_adopted)
        return true; // landed by the helper
    if (!m_inGroup) {
        m_group.clear();
        m_lastRefusal = {};
    }
    if (!plan(w, name, numberOf(value), error))
        return refuse(error, error);
    return m_inGroup || landAlone(error);
}

// Only the receive window can be deleted, as it is the one value that has a "not set" state here.
// The others always have a value in the kernel, so deleting them is refused.
bool TcpipStackKeys::deleteValue(const QString &path, const QString &name, QString &error)
{
    const Where w = where(path);
    const QString n = name.toCaseFolded();
    const bool window =
        (w.place == Place::TcpipParameters && n == QLatin1String("tcpwindowsize")) ||
        (w.place == Place::Mstcp && n == QLatin1String("defaultrcvwindow"));
    if (!window)
        return refuse(path + u'\\' + name + QStringLiteral(" cannot be deleted"), error);
    if (m_adopted)
        return true;
    if (!m_inGroup) {
        m_group.clear();
        m_lastRefusal = {};
    }
    // Not set: the kernel's own default.
    if (!add(QLatin1String(kRmem), TcpipKernel::kRcvDefault, error, true))
        return refuse(error, error);
    return m_inGroup || landAlone(error);
}

// Starts collecting, and gives up the means to undo the save before. If called from within the
// answer callback of a landed request, the group adopts that request: its writes are then accepted
// without being planned, as the helper has made them already.
void TcpipStackKeys::beginGroup()
{
    sweep();
    m_kernel.forget();
    m_inGroup = true;
    m_group.clear();
    m_groupError.clear();
    m_lastRefusal = {};
    m_adopted = m_adoptable && m_request && m_request->landed;
    m_adoptedCommitted = false;
}

// Lands the collected changes, or fails with the first reason in the way. For an adopted group it
// merely notes the commit; the helper hears of it in dropGroup(), so undoGroup() can still take
// the changes back until then.
bool TcpipStackKeys::commitGroup(QString &error)
{
    // Cleared before land(), so that a refusal there goes to the caller and is not stored as the
    // error of a group that has ended.
    m_inGroup = false;
    bool ok = true;
    if (m_adopted) {
        m_adoptedCommitted = true;
    } else if (!m_groupError.isEmpty()) {
        error = m_groupError;
        ok = false;
    } else if (!m_group.isEmpty()) {
        ok = land(error);
    }
    m_group.clear();
    m_groupError.clear();
    return ok;
}

// Takes back a committed group. Changes landed by this process are undone by m_kernel; for an
// adopted group m_kernel holds nothing, since beginGroup() made it forget, and the helper is told
// to undo instead.
void TcpipStackKeys::undoGroup()
{
    m_kernel.undo();
    if (m_adopted) {
        m_adopted = false;
        endRequest(false);
    }
}

// Ends a group for good, after which it can no longer be undone. It serves both outcomes: an
// adopted group that was committed sends "keep", one that was not sends "undo".
void TcpipStackKeys::dropGroup()
{
    m_inGroup = false;
    m_group.clear();
    m_groupError.clear();
    m_kernel.forget();
    if (m_adopted) {
        // Kept once the store's part of it is; a group given up takes it back.
        m_adopted = false;
        endRequest(m_adoptedCommitted);
    }
}

// True when a change is refused at this moment, with the reason put into words. refuse() returns
// false, hence the negation.
bool TcpipStackKeys::refusedNow(QString &error)
{
    const Refusal refusal = changeRefusal();
    if (refusal.kind == Refusal::NoRight)
        return !refuse(QStringLiteral("changing network settings needs root or CAP_NET_ADMIN"),
                       error, refusal);
    if (refusal.kind == Refusal::FolderNotWritable)
        return !refuse(refusal.path + QStringLiteral(" cannot be written"), error, refusal);
    if (refusal.kind == Refusal::NoLauncher)
        return !refuse(m_options.launcher + QStringLiteral(" is not installed"), error, refusal);
    if (refusal.kind == Refusal::NoHelper)
        return !refuse(refusal.path + QStringLiteral(" is not installed"), error, refusal);
    return false;
}

bool TcpipStackKeys::land(QString &error)
{
    if (refusedNow(error))
        return false;
    // Reached when a helper could do it but ask() was not used: a commit cannot wait for a person
    // to answer, so the right must have been asked for earlier. For the same reason a write
    // outside a group succeeds only where direct() holds.
    if (!direct())
        return refuse(QStringLiteral("the changes need the administrator's right, which is asked "
                                     "for before a commit"),
                      error);
    namePeers();
    return m_kernel.land(m_group, error);
}

// Fills in the peer file's name, without its folder, for each MTU change. It must run before the
// group is landed or made into a change set, as both take the name from the change. Sysctl targets
// give no interface and are skipped.
void TcpipStackKeys::namePeers()
{
    // A ppp link's MTU goes to its pppd's peer file too.
    for (Change &c : m_group)
        if (const QString iface = TcpipKernel::mtuInterface(c.target); !iface.isEmpty())
            c.peer = QFileInfo(PppLinks::peerFileOfInterface(m_options.roots, iface)).fileName();
}

// Lands a single write. The kernel object forgets it straight away, so undoGroup() cannot take it
// back.
bool TcpipStackKeys::landAlone(QString &error)
{
    const bool ok = land(error);
    m_group.clear();
    m_kernel.forget();
    return ok;
}

// Whether the open group needs ask() before its commit: it holds changes, none has failed, they
// are not landed already, and this process cannot land them itself.
bool TcpipStackKeys::asks()
{
    return m_inGroup && !m_adopted && m_groupError.isEmpty() && !m_group.isEmpty() && !direct();
}

// Starts the helper through the launcher and returns at once; the answer comes later through the
// callback. One request can be open at a time. False means that nothing was started and the
// callback will not be called.
bool TcpipStackKeys::ask(std::function<void(const Answer &)> answered, QString &error)
{
    sweep();
    if (!asks())
        return refuse(m_groupError.isEmpty() ? QStringLiteral("the group has nothing to ask for")
                                             : m_groupError,
                      error);
    if (refusedNow(error))
        return false;
    if (m_request)
        return refuse(QStringLiteral("another change waits for the administrator's right"), error);
    namePeers();

    auto request = std::make_unique<Request>();
    // The handlers capture this raw pointer and compare it with m_request, which tells them
    // whether the request is still the current one or has been moved to m_ended.
    Request *r = request.get();
    r->answered = std::move(answered);
    QProcess *p = r->process.get();
    p->setProgram(launcherPath());
    // Without an agent of the desktop pkexec would ask on a terminal the program may have.
    p->setArguments({QStringLiteral("--disable-internal-agent"), helperPath()});
    QObject::connect(p, &QProcess::readyReadStandardOutput, p, [this, r] { helperOutput(r); });
    QObject::connect(p, &QProcess::finished, p, [this, r] { helperEnded(r, true); });
    // Told after ask() has returned, as every answer is.
    QObject::connect(
        p, &QProcess::errorOccurred, p,
        [this, r](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart)
                helperEnded(r, false);
        },
        Qt::QueuedConnection);
    r->limit.setSingleShot(true);
    r->limit.setInterval(m_options.answerLimitMs);
    QObject::connect(&r->limit, &QTimer::timeout, &r->limit, [this, r] { noAnswer(r); });
    // Stored before the start, so that a signal raised while starting already finds its request as
    // the current one.
    m_request = std::move(request);
    p->start();
    // Taken by the helper once it runs; kept in the pipe meanwhile.
    p->write(TcpipKernel::changeSet(m_group));
    r->limit.start();
    // Handed over: nothing of the group lands with a commit.
    m_group.clear();
    // Makes a commit of this same group fail instead of passing as an empty one. The changes are
    // taken over by the group the caller begins inside the answer callback.
    m_groupError = QStringLiteral("the changes wait for the administrator's right");
    return true;
}

namespace {
// Counts a handler of a request's signals while it runs.
struct Handling {
    // Raised while a handler runs, because the process whose signal is being handled must not be
    // destroyed under it. A callback may well call beginGroup() or ask(), which sweep; sweep()
    // does nothing while the count is above 0. It is a count and not a flag since handlers can
    // nest.
    explicit Handling(int &depth) : m_depth(++depth) {}
    ~Handling() { --m_depth; }
    int &m_depth;
};
} // namespace

// Gathers the answer, which may arrive in pieces ("lan", then "ded" and the line end), so the test
// runs on all that has come so far. After the landing it no longer reads, and a later "failed"
// line stays in the process for takenBack().
void TcpipStackKeys::helperOutput(Request *r)
{
    if (m_request.get() != r || r->landed)
        return;
    Handling handling(m_handling);
    r->answer += r->process->readAllStandardOutput();
    // It answers once the desktop has given the right and the changes have landed.
    if (r->answer.startsWith("landed\n"))
        helperLanded();
}

// Tells the caller that the changes are in place. m_adoptable is set only during the call, so the
// group that adopts them has to begin, commit and be dropped inside the callback; a request still
// held when it returns is undone.
void TcpipStackKeys::helperLanded()
{
    m_request->limit.stop();
    m_request->landed = true;
    // A copy, not a move: the callback may end the request while it runs, and takenBack() needs
    // the original if an undo has to be reported.
    const auto answered = m_request->answered;
    m_adoptable = true;
    answered(Answer{true, {}, {}});
    m_adoptable = false;
    // Landed changes no group took are taken back.
    if (m_request && m_request->landed)
        endRequest(false);
}

// Turns the end of the process into an answer. A request that is no longer current has had its
// answer, so only the result of an undo can be left to tell. started is false when the launcher
// itself could not be run, in which case there is no exit code to read.
void TcpipStackKeys::helperEnded(Request *r, bool started)
{
    if (m_request.get() != r) {
        takenBack(r);
        return;
    }
    if (r->landed)
        return;
    Handling handling(m_handling);
    QProcess &p = *r->process;
    Answer a;
    if (!started) {
        a.refusal = {Refusal::NoLauncher, m_options.launcher};
        a.error = m_options.launcher + QStringLiteral(": ") + p.errorString();
        answer(a);
        return;
    }
    r->answer += p.readAllStandardOutput();
    // An end by a signal has no meaningful exit code and becomes -1, which the last branch words
    // differently.
    const int code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    const QString said = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    // The helper's own words: "refused <why>" (nothing was changed) or "failed <why>" (what
    // had landed is set back).
    const QString line = QString::fromUtf8(r->answer).section(u'\n', 0, 0);
    // pkexec ends with 126 when the dialog is dismissed and with 127 when the right is not given
    // or an error occurred. In the latter case its message tells whether an agent was there to ask
    // at all.
    if (code == 126) {
        a.refusal = {Refusal::Cancelled, {}};
        a.error = QStringLiteral("the request for the right was cancelled");
    } else if (code == 127) {
        const bool noAgent = said.contains(QLatin1String("No authentication agent"));
        a.refusal = {noAgent ? Refusal::NoAgent : Refusal::NotAuthorised, {}};
        a.error = m_options.launcher + QStringLiteral(": ") + said;
    } else if (line == QLatin1String("landed")) {
        // Its answer and its end came together: it took back what it landed.
        a.error = QStringLiteral("the helper ended with %1 before the program's word").arg(code);
    } else if (!line.isEmpty()) {
        // Drops the first word: "refused if/eth0: no such interface" gives "if/eth0: no such
        // interface".
        a.error = line.section(u' ', 1);
    } else {
        a.error = (code < 0 ? m_options.launcher + QStringLiteral(" was ended by a signal")
                            : QStringLiteral("the helper ended with %1").arg(code)) +
                  (said.isEmpty() ? QString() : QStringLiteral(": ") + said);
    }
    answer(a);
}

// Runs when the time for an answer is up. Its refusal is given at once; when the process ends
// later, helperEnded() finds the request no longer current, and takenBack() stays silent because
// undone was never set.
void TcpipStackKeys::noAnswer(Request *r)
{
    if (m_request.get() != r || r->landed)
        return;
    Handling handling(m_handling);
    // pkexec still asks (or the helper, as root, gets no word and takes back what it lands).
    r->process->kill();
    r->process->closeWriteChannel();
    Answer a;
    a.refusal = {Refusal::NoAnswer, {}};
    a.error = QStringLiteral("no answer came from %1 within %2 s")
                  .arg(m_options.launcher)
                  .arg(m_options.answerLimitMs / 1000);
    answer(a);
}

// Closes the current request with a failure. It is taken out of m_request before the callback
// runs, so the callback can ask again, and it is parked in m_ended because the signal being
// handled comes from its own process.
void TcpipStackKeys::answer(const Answer &a)
{
    std::unique_ptr<Request> r = std::move(m_request);
    r->limit.stop();
    const auto answered = std::move(r->answered);
    m_ended.push_back(std::move(r));
    if (a.refusal.kind != Refusal::None)
        m_lastRefusal = a.refusal;
    answered(a);
}

// Gives the helper its word and lets go of the request; does nothing when there is none. A request
// that has not landed gets no word, only the end of its input. The process stays in m_ended until
// it has ended, since destroying a running QProcess would kill it.
void TcpipStackKeys::endRequest(bool keep)
{
    std::unique_ptr<Request> r = std::move(m_request);
    if (!r)
        return;
    r->limit.stop();
    if (r->landed)
        r->process->write(keep ? "keep\n" : "undo\n");
    // Marks that an undo was ordered, so that takenBack() reports its outcome once the helper
    // ends.
    r->undone = r->landed && !keep;
    // The channel closes only after the written word has gone out, so the helper reads "keep" or
    // "undo" first and the end of input after it.
    r->process->closeWriteChannel();
    m_ended.push_back(std::move(r));
}

// Reports the result of an undo, once. An empty reason means that everything was taken back, which
// the helper signals by its exit code of 4; with any other code the reason is its last "failed"
// line or, without one, the code itself.
void TcpipStackKeys::takenBack(Request *r)
{
    if (!r->undone || !r->answered)
        return;
    Handling handling(m_handling);
    QProcess &p = *r->process;
    const int code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    QString why;
    if (code != kHelperTookBack) {
        // Its line after "landed": "failed <why>" names what it could not take back.
        for (const QByteArray &line : p.readAllStandardOutput().split('\n'))
            if (line.startsWith("failed "))
                why = QString::fromUtf8(line.mid(7));
        if (why.isEmpty())
            why =
                QStringLiteral("the helper ended with %1 while it took back the changes").arg(code);
    }
    const auto answered = std::move(r->answered);
    answered(Answer{false, {}, why, true});
}

// Frees ended requests whose processes are gone. Those still running are left for a later call
// from beginGroup() or ask(), or for abandonRequest().
void TcpipStackKeys::sweep()
{
    if (m_handling > 0)
        return;
    std::erase_if(m_ended, [](const std::unique_ptr<Request> &r) {
        return r->process->state() == QProcess::NotRunning;
    });
}

// Winds up every request when the object goes away, and waits so that a helper can finish taking
// back its changes.
void TcpipStackKeys::abandonRequest()
{
    if (m_request) {
        // While pkexec asks it is ended; a helper that runs (as root) gets no word and takes
        // back what it landed.
        m_request->process->kill();
        endRequest(false);
    }
    // The program ends: no one is told how they end.
    for (const std::unique_ptr<Request> &r : m_ended)
        r->answered = nullptr;
    if (m_handling > 0)
        return;
    for (const std::unique_ptr<Request> &r : m_ended) {
        // Without an event loop running, the pending word would not go out by itself, so it is
        // pushed through before the wait for the end. Each of the two waits lasts at most 30
        // seconds per request.
        r->process->waitForBytesWritten(kHelperEndMs);
        r->process->waitForFinished(kHelperEndMs);
    }
    m_ended.clear();
}
