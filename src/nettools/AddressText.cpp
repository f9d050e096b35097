#include "AddressText.h"

#include <arpa/inet.h>

bool isInetAddress(const QString &text)
{
    if (text.isEmpty())
        return false;
    const QByteArray a = text.toLatin1();
    // A character outside Latin-1 or a NUL would be read as something else.
    if (a.contains('\0') || QString::fromLatin1(a) != text)
        return false;
    return ::inet_addr(a.constData()) != INADDR_NONE;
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
