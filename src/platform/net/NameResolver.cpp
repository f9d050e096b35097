/*
 * Answers name questions either from the system's resolver or from tables filled beforehand. The
 * system lookups treat a failure and an unknown name alike: the caller gets an empty result and no
 * reason. The table version records each question before looking it up, so unanswered ones are
 * recorded too.
 */
#include "NameResolver.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

std::unique_ptr<NameResolver> NameResolver::makeDefault()
{
    return std::make_unique<SystemNameResolver>();
}

QList<uint32_t> SystemNameResolver::addressesOf(const QString &name)
{
    QList<uint32_t> out;
    const QByteArray utf8 = name.toUtf8();
    // A name with a NUL in it would be cut short by the service: it names no host.
    if (utf8.isEmpty() || utf8.contains('\0'))
        return out;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type getaddrinfo may list the same address once for each type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *list = nullptr;
    if (getaddrinfo(utf8.constData(), nullptr, &hints, &list) != 0 || !list)
        return out;
    for (const addrinfo *a = list; a; a = a->ai_next) {
        if (a->ai_family != AF_INET || !a->ai_addr)
            continue;
        const auto *sin = reinterpret_cast<const sockaddr_in *>(a->ai_addr);
        const uint32_t v = sin->sin_addr.s_addr;
        // Drops repeats but keeps the order of first appearance: A, B, A becomes A, B.
        if (!out.contains(v))
            out << v;
    }
    freeaddrinfo(list);
    return out;
}

QString SystemNameResolver::nameOf(uint32_t address)
{
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = address;
    char host[NI_MAXHOST] = {};
    // NI_NAMEREQD makes an address without a name fail; otherwise the call would return the
    // address as digits.
    if (getnameinfo(reinterpret_cast<const sockaddr *>(&sin), sizeof sin, host, sizeof host,
                    nullptr, 0, NI_NAMEREQD) != 0)
        return {};
    return QString::fromUtf8(host, qsizetype(strnlen(host, sizeof host)));
}

void FakeNameResolver::addHost(const QString &name, const QList<uint32_t> &addresses)
{
    // Keys are lower case here and in addressesOf(), so case doesn't matter; adding a host again
    // replaces its addresses.
    m_hosts.insert(name.toLower(), addresses);
}

void FakeNameResolver::addName(uint32_t address, const QString &name)
{
    m_names.insert(address, name);
}

QList<uint32_t> FakeNameResolver::addressesOf(const QString &name)
{
    asked << name;
    return m_hosts.value(name.toLower());
}

QString FakeNameResolver::nameOf(uint32_t address)
{
    askedReverse << address;
    return m_names.value(address);
}
