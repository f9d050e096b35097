/*
 * Starts and stops the socket library for the program and turns host names and addresses into each
 * other. SocketsInitialize and SocketsCleanup share one started flag, not a count: a second start
 * does nothing, and one successful cleanup ends the use for everyone. Trouble with the library is
 * shown in a message box, while a name that cannot be resolved only gives an empty text the caller
 * has to test for.
 */
#include "Internet.h"

#include "platform/net/InetAddress.h"
#include "platform/net/NameResolver.h"
#include "platform/net/SocketLibrary.h"
#include "platform/system/ProcessInstance.h"
#include "services/MsgBoxCodes.h"
#include "services/RoundHalfEven.h"
#include "services/TextHelpers.h"
#include "ui/ErrorText.h"
#include "ui/MsgBox.h"

namespace {

struct SocketsState {
    bool started = false;
};

const QString kCrLf2 = QStringLiteral("\r\n\r\n");

void warn(const QString &text)
{
    ShowMsgBox(text, MsgBoxCode::Exclamation, QStringLiteral("BRONTEL"), 0);
}

// The number a text begins with (digits with one decimal point, blanks skipped), 0 when it
// begins with none.
double leadingValue(const QString &text)
{
    // "1 2x" gives 12, as the blank is skipped and the "x" ends the number; "x1" gives 0.
    QString number;
    bool point = false;
    for (const QChar c : text) {
        if (c == u' ' || c == u'\t')
            continue;
        // isDigit also accepts the digits of other scripts; the second test keeps to ASCII.
        if (c.isDigit() && c.unicode() < 128)
            number += c;
        else if (c == u'.' && !point)
            point = true, number += c;
        else
            break;
    }
    bool ok = false;
    const double v = number.toDouble(&ok);
    return ok ? v : 0.0;
}

} // namespace

bool &SocketsStarted()
{
    return ProcessInstance<SocketsState>::get().started;
}

int32_t HiByte(uint16_t word)
{
    return (word / 256) & 255;
}

int32_t LoByte(uint16_t word)
{
    return word & 255;
}

bool SocketsInitialize()
{
    // False here means that the sockets already run, so a false result alone does not tell of an
    // error.
    if (SocketsStarted())
        return false;
    SocketLibrary &lib = SocketLibrary::instance();
    SocketLibrary::Granted granted;
    if (lib.startup(0x0101, granted) != 0) {
        warn(QStringLiteral("Windows Sockets error ") + kCrLf2 + u'"' +
             ErrorText(lib.lastError(), QStringLiteral("Internet-SocketsInitialize")) + u'"' +
             kCrLf2 + QStringLiteral(" occurred in Startup."));
        return false;
    }
    // The low byte is the major version and the high byte the minor one: 0x0201 reads as 1.2 and
    // is accepted, 0x0001 as 1.0 and is refused.
    const int32_t major = LoByte(granted.wVersion), minor = HiByte(granted.wVersion);
    if (major < 1 || (major == 1 && minor < 1)) {
        warn(QStringLiteral("Windows Sockets Version %1.%2 is not supported by Windows Sockets "
                            "for 32 bit Windows environments.")
                 .arg(major)
                 .arg(minor));
        return false;
    }
    if (granted.iMaxSockets >= 1) {
        SocketsStarted() = true;
        return true;
    }
    warn(QStringLiteral("This application requires a minimum of 1 supported sockets."));
    return false;
}

bool SocketsCleanup()
{
    if (!SocketsStarted())
        return false;
    SocketLibrary &lib = SocketLibrary::instance();
    // A blocking call still under way is cancelled before the library is shut down.
    if (lib.isBlocking())
        lib.cancelBlockingCall();
    // The flag falls only on success. After a failure the sockets still count as started, and a
    // later call tries the cleanup again.
    if (lib.cleanup() == 0) {
        SocketsStarted() = false;
        return true;
    }
    warn(QStringLiteral("Windows Sockets error ") + kCrLf2 + u'"' +
         ErrorText(lib.lastError(), QStringLiteral("Internet-SocketsCleanup")) + u'"' + kCrLf2 +
         QStringLiteral(" occurred in Cleanup."));
    return false;
}

QString IpToString(uint32_t address)
{
    const QString text = Sockets::inet_ntoa(address);
    // An address the library gives no text for appears as the broadcast address, so the result is
    // never empty.
    if (text.isEmpty())
        return QStringLiteral("255.255.255.255");
    return text.left(32);
}

QString HostNameFromIp(const QString &dotted)
{
    QString rest = dotted;
    QString parts[4];
    for (int i = 0; i < 3; ++i)
        parts[i] = CutToken(rest, QStringLiteral("."));
    parts[3] = rest;
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) {
        // Parts are read loosely: one without a leading number counts as 0, and a last part of
        // "4.5" rounds to the even 4.
        const double v = roundHalfEven(leadingValue(parts[i]));
        // A part outside a byte names no address: no name is found.
        if (!(v >= 0 && v <= 255))
            return {};
        bytes[i] = uint8_t(v);
    }
    return NameResolver::instance().nameOf(
        Sockets::addressFromBytes(bytes[0], bytes[1], bytes[2], bytes[3]));
}

QString IpFromHostName(const QString &name)
{
    // A text that already is a dotted address comes back unchanged, without a lookup.
    if (Sockets::inet_addr(name) != Sockets::kNoAddress)
        return name;
    const QList<uint32_t> found = NameResolver::instance().addressesOf(name);
    if (found.isEmpty())
        return {};
    // When a name has several addresses, the first one found is used.
    return Sockets::inet_ntoa(found.first());
}
