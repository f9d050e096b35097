#pragma once

#include "platform/system/ProcessInstance.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

// The name service: IPv4 addresses of a host name and the name of an address. Both block
// until the service has answered. Addresses are in network order (InetAddress.h).
class NameResolver {
public:
    virtual ~NameResolver() = default;
    // The host's IPv4 addresses in the service's order; empty when it knows none.
    virtual QList<uint32_t> addressesOf(const QString &name) = 0;
    // The host name of the address; empty when there is none.
    virtual QString nameOf(uint32_t address) = 0;

    static NameResolver &instance() { return ProcessInstance<NameResolver>::get(); }
    static std::unique_ptr<NameResolver> makeDefault();
};

// The system's service (getaddrinfo, getnameinfo: hosts file, DNS, ...).
class SystemNameResolver : public NameResolver {
public:
    QList<uint32_t> addressesOf(const QString &name) override;
    QString nameOf(uint32_t address) override;
};

// A fixed table, for tests; counts the questions it was asked.
class FakeNameResolver : public NameResolver {
public:
    void addHost(const QString &name, const QList<uint32_t> &addresses);
    void addName(uint32_t address, const QString &name);
    QList<uint32_t> addressesOf(const QString &name) override;
    QString nameOf(uint32_t address) override;

    QStringList asked;            // names, in order
    QList<uint32_t> askedReverse; // addresses, in order

private:
    QHash<QString, QList<uint32_t>> m_hosts;
    QHash<uint32_t, QString> m_names;
};
