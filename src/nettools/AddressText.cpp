/*
 * Checks typed address text: whole addresses through inet_addr, single octets digit by digit, so
 * signs and blanks fail.
 */
#include "AddressText.h"

#include "platform/net/InetAddress.h"

bool isInetAddress(const QString &text)
{
    return Sockets::inet_addr(text) != Sockets::kNoAddress;
}

bool readsAsNumber(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}
