/*
 * Reads and writes the TCP/IP values of one Windows family, choosing key, value name and stored
 * type by m_family. The helpers at the top wrap cRegistry; reads turn what they get into numbers
 * through registryNumber, so a damaged value ends as a fallback. The per-adapter reads come first:
 * MtuRead leaves the adapter's key in KeyWert and IpmtuRead leaves one in keywertw98, and saveMtu,
 * saveIpmtu, saveSlowNet and readSlowNet work on these. An empty key makes the write that needs it
 * a no-op. save runs the single writes in a fixed order and leaves grouping them to its caller.
 */
#include "TcpipTuning.h"

#include "platform/store/RegistryValue.h"
#include "services/NumberText.h"
#include "services/ProgramError.h"
#include "services/cRegistry.h"

#include <QVariant>

#include <cmath>
#include <limits>

namespace {

const QString kMstcp = QStringLiteral("System\\CurrentControlSet\\Services\\VxD\\MSTCP");
const QString kTcpipParameters =
    QStringLiteral("SYSTEM\\CurrentControlSet\\Services\\tcpip\\parameters");
const QString kNdisWan = QStringLiteral("SYSTEM\\CurrentControlSet\\Services\\NdisWan\\Parameters");
const QString kNdiCache =
    QStringLiteral("System\\CurrentControlSet\\Services\\VxD\\NWLink\\Ndi\\params\\cachesize");
const QString kRootNet = QStringLiteral("Enum\\Root\\Net");
const QString kNetworkCards =
    QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards");
const QString kTcpipAdapters =
    QStringLiteral("SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Adapters");
// This path and the next end in a backslash and take a name directly; the ones above need a
// backslash put between.
const QString kServices = QStringLiteral("SYSTEM\\CurrentControlSet\\Services\\");
const QString kClass = QStringLiteral("System\\CurrentControlSet\\Services\\Class\\");

QVariant read(const QString &key, const QString &name, const QVariant &fallback)
{
    cRegistry r(RegRoot::LocalMachine, key, name);
    // The fallback has to be set before Value is asked, since that call is the one that yields it.
    r.setDefault(fallback);
    return r.Value();
}

QString readText(const QString &key, const QString &name, const QString &fallback)
{
    return read(key, name, fallback).toString();
}

// Writes one value; a key that cannot be created (26001) is left to the caller's report.
void write(const QString &key, const QString &name, int32_t type, const QVariant &value)
{
    cRegistry r(RegRoot::LocalMachine, key, name);
    r.setValueType(type);
    r.setValue(value);
}

void writeNumber(const QString &key, const QString &name, int32_t value)
{
    write(key, name, RegType::Dword, value);
}

void writeText(const QString &key, const QString &name, int32_t value)
{
    write(key, name, RegType::Text, QString::number(value));
}

// A value that is missing usually arrives here as the default given to read; the fallback covers
// data that is no number.
int32_t numberOr(const QVariant &value, int32_t fallback)
{
    int64_t n = 0;
    return registryNumber(value, n) ? int32_t(n) : fallback;
}

QStringList subkeys(const QString &key)
{
    QStringList names;
    int32_t count = 0;
    cRegistry(RegRoot::LocalMachine, key).EnumerateSections(names, count);
    return names;
}

QStringList valueNames(const QString &key)
{
    QStringList names;
    int32_t count = 0;
    cRegistry(RegRoot::LocalMachine, key).EnumerateValues(names, count);
    return names;
}

} // namespace

// Accepts the integer types and text that is a whole number, both within int32_t, so callers may
// narrow the result without loss. "1500" gives 1500; "1500.5" is refused by the floor test, and an
// unsigned 4294967295 by the range test at the end. That last test runs after number has been set,
// so number means something only when the result is true.
bool registryNumber(const QVariant &value, int64_t &number)
{
    if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong ||
        value.typeId() == QMetaType::UInt) {
        number = value.toLongLong();
    } else if (value.typeId() == QMetaType::QString) {
        const std::optional<double> n = parseNumber(value.toString());
        // Out of range (infinity too) before the conversion, which could not hold it.
        if (!n || std::floor(*n) != *n || *n < std::numeric_limits<int32_t>::min() ||
            *n > std::numeric_limits<int32_t>::max())
            return false;
        number = static_cast<int64_t>(*n);
    } else {
        return false;
    }
    return number >= std::numeric_limits<int32_t>::min() &&
           number <= std::numeric_limits<int32_t>::max();
}

bool mtuInRange(int64_t mtu)
{
    return mtu >= kLeastMtu && mtu <= kMostMtu;
}

namespace {
// An MTU as read, fallback when it is no number or out of range.
int32_t mtuOr(const QVariant &value, int32_t fallback)
{
    int64_t n = 0;
    return registryNumber(value, n) && mtuInRange(n) ? int32_t(n) : fallback;
}
} // namespace

TcpipTuning::TcpipTuning(int32_t family, const QString &unknownText)
    : m_family(family), m_unknown(unknownText)
{
}

// The texts returned here are also the handles by which the MTU and IPMTU readers find an adapter
// again, by comparing them with DeviceDesc or Title. A change to what is listed must therefore be
// made in rootNetKey and MtuReadNT too. For a family outside 1 to 5 the list stays empty.
QStringList TcpipTuning::AdapterList() const
{
    QStringList list;
    if (win9x()) {
        for (const QString &sub : subkeys(kRootNet))
            list << readText(kRootNet + u'\\' + sub, QStringLiteral("DeviceDesc"), QString());
    } else if (m_family == 4) {
        for (const QString &card : subkeys(kNetworkCards)) {
            const QString key = kNetworkCards + u'\\' + card;
            const QString service = readText(key, QStringLiteral("ServiceName"), m_unknown);
            // A card counts only when its service has TCP/IP parameters, the same key MtuReadNT
            // later reads the MTU from.
            if (cRegistry(RegRoot::LocalMachine, kServices + service + "\\Parameters\\Tcpip")
                    .KeyExists())
                list << readText(key, QStringLiteral("Title"), m_unknown);
        }
    } else if (m_family == 5) {
        const QStringList cards = subkeys(kNetworkCards);
        for (const QString &adapter : subkeys(kTcpipAdapters)) {
            // The adapter's key name is shown unless a network card names it as its service; then
            // that card's description takes its place and the search ends.
            QString shown = adapter;
            for (const QString &card : cards) {
                const QString key = kNetworkCards + u'\\' + card;
                if (readText(key, QStringLiteral("ServiceName"), QString()) == adapter) {
                    shown = readText(key, QStringLiteral("Description"), QString());
                    break;
                }
            }
            list << shown;
        }
    }
    return list;
}

// With two devices of the same description the first one in registry order is taken, so the second
// cannot be reached by its text.
QString TcpipTuning::rootNetKey(const QString &adapter) const
{
    for (const QString &sub : subkeys(kRootNet)) {
        const QString key = kRootNet + u'\\' + sub;
        if (readText(key, QStringLiteral("DeviceDesc"), QString()) == adapter)
            return key;
    }
    return QString();
}

// Follows a chain of keys: the device under Enum\Root\Net, the first value name under its
// Bindings, that binding's Driver under Enum\Network, and the class key of that driver. A break in
// the chain gives -1 and leaves KeyWert empty. With the chain whole, a missing or impossible MTU
// gives 0, yet KeyWert is set, so a save can still store one. mss keeps the caller's value when
// MaxMSS is no number.
int32_t TcpipTuning::MtuRead9x(const QString &adapter, int32_t &mss)
{
    KeyWert.clear();
    const QString own = rootNetKey(adapter);
    if (own.isEmpty())
        return -1;
    const QStringList bindings = valueNames(own + QStringLiteral("\\Bindings"));
    if (bindings.isEmpty())
        return -1;
    const QString driver = readText(QStringLiteral("Enum\\Network\\") + bindings.first(),
                                    QStringLiteral("Driver"), QString());
    if (driver.isEmpty())
        return -1;
    const QString key = kClass + driver;
    int64_t n = 0;
    if (registryNumber(read(key, QStringLiteral("MaxMSS"), QStringLiteral("0")), n))
        mss = int32_t(n);
    const int32_t mtu = mtuOr(read(key, QStringLiteral("MaxMTU"), QStringLiteral("0")), 0);
    KeyWert = key;
    return mtu;
}

// Three outcomes besides an MTU must be told apart: 0 when no card has the title, -1 when the card
// has no usable MTU, and in that second case KeyWert is filled so that a save can create the
// value. The MSS is worked out, not read: an MTU of 1500 gives 1460, less 20 bytes of IP header
// and 20 of TCP header.
int32_t TcpipTuning::MtuReadNT(const QString &adapter, int32_t &mss)
{
    KeyWert.clear();
    int32_t result = 0;
    for (const QString &card : subkeys(kNetworkCards)) {
        const QString key = kNetworkCards + u'\\' + card;
        if (readText(key, QStringLiteral("Title"), m_unknown) != adapter)
            continue;
        // Several cards of one title: the last one decides.
        KeyWert = kServices + readText(key, QStringLiteral("ServiceName"), m_unknown) +
                  QStringLiteral("\\Parameters\\Tcpip");
        result = mtuOr(read(KeyWert, QStringLiteral("MTU"), QVariant()), -1);
        if (result > 0)
            mss = result - 40;
    }
    return result;
}

// No MTU is read for this family: 0 stands for none, and mss and KeyWert stay as they were.
int32_t TcpipTuning::MtuRead2000(const QString &, int32_t &)
{
    return 0;
}

int32_t TcpipTuning::MtuRead(const QString &adapter, int32_t &mss)
{
    if (win9x())
        return MtuRead9x(adapter, mss);
    if (m_family == 4)
        return MtuReadNT(adapter, mss);
    return MtuRead2000(adapter, mss);
}

// NT 4 has one IPMTU for the system, so the adapter is ignored there and a missing value gives
// 1500. On family 3 the adapter's own Driver value names the class key directly, without the
// detour over Bindings that MtuRead9x makes. keywertw98 is cleared before the search and set once
// the driver is known, which readSlowNet relies on: it must be called after this method for the
// same adapter.
int32_t TcpipTuning::IpmtuRead(const QString &adapter, QList<IpmtuChoice> &choices)
{
    choices.clear();
    if (m_family == 4) {
        return mtuOr(read(kNdisWan, QStringLiteral("IPMTU"), 1500), 1500);
    }
    if (m_family != 3)
        return -1;
    keywertw98.clear();
    const QString own = rootNetKey(adapter);
    if (own.isEmpty())
        return -1;
    const QString driver = readText(own, QStringLiteral("Driver"), QString());
    if (driver.isEmpty())
        return -1;
    keywertw98 = kClass + driver;
    const int32_t ipmtu = mtuOr(read(keywertw98, QStringLiteral("IPMTU"), -1), -1);
    const QString list = keywertw98 + QStringLiteral("\\Ndi\\params\\IPMTU\\enum");
    // Each value name in this list is an MTU as text, and its data is the caption for it.
    for (const QString &name : valueNames(list))
        choices << IpmtuChoice{name, readText(list, name, QString())};
    return ipmtu;
}

// -1 means no fixed window. saveRcvWindow understands the same number on families 4 and 5, so a
// window that was never stored is not turned into one by a save.
int32_t TcpipTuning::readRcvWindow() const
{
    if (win9x())
        return numberOr(read(kMstcp, QStringLiteral("DefaultRcvWindow"), 8192), 8192);
    if (m_family == 4 || m_family == 5)
        return numberOr(read(kTcpipParameters, QStringLiteral("TcpWindowSize"), -1), -1);
    return -1;
}

int32_t TcpipTuning::readTtl() const
{
    if (win9x())
        return numberOr(read(kMstcp, QStringLiteral("DefaultTTL"), QStringLiteral("32")), 32);
    if (m_family == 4 || m_family == 5)
        return numberOr(read(kTcpipParameters, QStringLiteral("DefaultTTL"), 128), 32);
    return 32;
}

// Reads a switch that may be stored as 1 or as -1 for on. Data that is no number counts as off;
// other numbers pass through unchanged, so 2 stays 2 and fails a caller's test for 1.
static int32_t onOff(const QVariant &value)
{
    int64_t n = 0;
    if (!registryNumber(value, n))
        return 0;
    return n == -1 ? 1 : int32_t(n);
}

int32_t TcpipTuning::readPmtuDiscovery() const
{
    if (win9x())
        return onOff(read(kMstcp, QStringLiteral("PMTUDiscovery"), 1));
    return onOff(read(kTcpipParameters, QStringLiteral("EnablePMTUDiscovery"), 1));
}

int32_t TcpipTuning::readBlackHoleDetect() const
{
    if (win9x())
        return onOff(read(kMstcp, QStringLiteral("PMTUBlackHoleDetect"), 0));
    return onOff(read(kTcpipParameters, QStringLiteral("EnablePMTUBHDetect"), 0));
}

// The number is only tested; the text itself is returned, because the page compares it with "0",
// "16", "32" and "64".
QString TcpipTuning::readNdiCache() const
{
    const QVariant v = read(kNdiCache, QStringLiteral("default"), QStringLiteral("0"));
    int64_t n = 0;
    return registryNumber(v, n) ? v.toString().trimmed() : QStringLiteral("0");
}

// Needs keywertw98 from IpmtuRead. The default of -2 lies outside what three unsigned bytes can
// form, so it cannot be mistaken for stored data.
int32_t TcpipTuning::readSlowNet() const
{
    if (m_family != 3 || keywertw98.isEmpty())
        return -2;
    const QVariant v = read(keywertw98, QStringLiteral("SLOWNET"), -2);
    int64_t n = 0;
    return registryNumber(v, n) ? int32_t(n) : -2;
}

// The same number is stored as a DWORD on families 1 and 2 and as text on family 3. On families 4
// and 5 a size below 1 removes the value instead of storing it, which returns the choice of a
// window to the system; the page's "auto" item arrives here as -1.
void TcpipTuning::saveRcvWindow(int32_t bytes)
{
    if (m_family == 1 || m_family == 2) {
        writeNumber(kMstcp, QStringLiteral("DefaultRcvWindow"), bytes);
    } else if (m_family == 3) {
        writeText(kMstcp, QStringLiteral("DefaultRcvWindow"), bytes);
    } else if (m_family == 4 || m_family == 5) {
        if (bytes >= 1) {
            writeNumber(kTcpipParameters, QStringLiteral("TcpWindowSize"), bytes);
            return;
        }
        try {
            cRegistry(RegRoot::LocalMachine, kTcpipParameters, QStringLiteral("TcpWindowSize"))
                .DeleteValue();
        } catch (const ProgramError &) {
            // Not there: nothing to delete.
        }
    }
}

// Writes below the key the last MtuRead found and does nothing without one. On the 9x families the
// MSS is kept in step with the MTU: 1500 stores "1500" and "1460". The test skips an MSS that
// would be negative.
void TcpipTuning::saveMtu(int32_t mtu)
{
    if (KeyWert.isEmpty())
        return;
    if (win9x()) {
        writeText(KeyWert, QStringLiteral("MaxMTU"), mtu);
        if (mtu - 40 >= 0)
            writeText(KeyWert, QStringLiteral("MaxMSS"), mtu - 40);
    } else if (m_family == 4) {
        writeNumber(KeyWert, QStringLiteral("MTU"), mtu);
    }
}

// On family 3 the two adapter keys are found by different routes, so each is tested by itself and
// one may be written without the other. The last write keeps the parameter's entry under
// Ndi\params equal to the value in force.
void TcpipTuning::saveIpmtu(int32_t ipmtu)
{
    if (m_family == 4) {
        writeNumber(kNdisWan, QStringLiteral("IPMTU"), ipmtu);
    } else if (m_family == 3) {
        if (!KeyWert.isEmpty())
            writeText(KeyWert, QStringLiteral("IPMTU"), ipmtu);
        if (!keywertw98.isEmpty()) {
            writeText(keywertw98, QStringLiteral("IPMTU"), ipmtu);
            writeText(keywertw98 + QStringLiteral("\\Ndi\\params\\IPMTU"), QString(), ipmtu);
        }
    }
}

void TcpipTuning::saveSlowNet(bool on)
{
    // The length of 3 has to be given: the data contains zero bytes, at which a plain C string
    // would end.
    if (m_family == 3 && !keywertw98.isEmpty())
        write(keywertw98, QStringLiteral("SLOWNET"), RegType::Binary,
              QByteArray(on ? "\x01\x00\x00" : "\x00\x00\x00", 3));
}

void TcpipTuning::saveTtl(int32_t ttl)
{
    if (win9x())
        writeText(kMstcp, QStringLiteral("DefaultTTL"), ttl);
    else if (m_family == 4 || m_family == 5)
        writeNumber(kTcpipParameters, QStringLiteral("DefaultTTL"), ttl);
}

void TcpipTuning::savePmtuDiscovery(int32_t on)
{
    // Family 3 is tested before win9x, which is true for it as well; the other way round its
    // values would be stored as DWORD instead of text.
    if (m_family == 3)
        writeText(kMstcp, QStringLiteral("PMTUDiscovery"), on);
    else if (win9x())
        writeNumber(kMstcp, QStringLiteral("PMTUDiscovery"), on);
    else if (m_family == 4 || m_family == 5)
        writeNumber(kTcpipParameters, QStringLiteral("EnablePMTUDiscovery"), on);
}

void TcpipTuning::saveBlackHoleDetect(int32_t on)
{
    if (m_family == 3)
        writeText(kMstcp, QStringLiteral("PMTUBlackHoleDetect"), on);
    else if (win9x())
        writeNumber(kMstcp, QStringLiteral("PMTUBlackHoleDetect"), on);
    else if (m_family == 4 || m_family == 5)
        writeNumber(kTcpipParameters, QStringLiteral("EnablePMTUBHDetect"), on);
}

void TcpipTuning::saveNdiCache(const QString &size)
{
    if (win9x())
        write(kNdiCache, QStringLiteral("default"), RegType::Text, size);
}

// The single writers test the family themselves, so most calls need no condition here. Family 5 is
// left out for the MTU, and NT 4 stores an IPMTU only together with a chosen MTU.
void TcpipTuning::save(const Choices &c)
{
    if (c.rcvWindow)
        saveRcvWindow(*c.rcvWindow);
    if (c.mtu && m_family != 5) {
        saveMtu(*c.mtu);
        if (m_family == 4 && c.ipmtu)
            saveIpmtu(*c.ipmtu);
    }
    if (m_family == 3) {
        // Without a chosen IPMTU the MTU stands in for it: an MTU of 1500 alone also stores 1500
        // as the IPMTU.
        saveIpmtu(c.ipmtu ? *c.ipmtu : c.mtu.value_or(0));
        saveSlowNet(c.slowNet);
    }
    // No TTL chosen (a stored TTL outside 1 to 255): the stored one stays.
    if (c.ttl)
        saveTtl(*c.ttl);
    savePmtuDiscovery(c.pmtuDiscovery ? 1 : 0);
    saveBlackHoleDetect(c.blackHoleDetect ? 1 : 0);
    if (win9x())
        saveNdiCache(c.ndiCache);
}
