/*
 * Holds the fixed table of whois servers and maps list positions and top-level domains to it. An
 * index is a row's position in kServers, and the selection table refers to rows by that number, so
 * reordering or inserting rows means changing both. Callers find the end of the table by the empty
 * host name.
 */
#include "WhoisServer.h"

#include <iterator>

namespace {

struct Row {
    const char *host;
    const char *description; // nullptr: the host name itself
};

constexpr Row kServers[] = {
    {"whois.ripe.net", "European IP Address Allocations"},
    {"whois.internic.net", "InterNIC, domain related information"},
    {"whois.arin.net", "American Registry for Internet Numbers"},
    {"whois.apnic.net", "Asia Pacific IP Address Allocations"},
    {"whois.nic.mil", "US Military"},
    {"whois.nic.gov", "US Government"},
    {"whois.ddn.mil", "MILNET Information"},
    {"whois.army.mil", nullptr},
};

} // namespace

QString WhoisServer(int32_t index, QString *description)
{
    const bool known = index >= 0 && index < int32_t(std::size(kServers));
    const QString host = known ? QString::fromLatin1(kServers[index].host) : QString();
    // A server without a description reports its host name, so index 7 gives "whois.army.mil" for
    // both.
    if (description)
        *description = !known ? QString()
                       : kServers[index].description
                           ? QString::fromLatin1(kServers[index].description)
                           : host;
    return host;
}

QString whoisServerItem(int32_t index)
{
    QString description;
    const QString host = WhoisServer(index, &description);
    // Index 0 gives "European IP Address Allocations (ripe.net)", index 7 "whois.army.mil
    // (army.mil)".
    const qsizetype dot = host.indexOf(QLatin1Char('.'));
    return description + QStringLiteral(" (") + (dot >= 0 ? host.mid(dot + 1) : host) +
           QLatin1Char(')');
}

int32_t whoisServerForTopLevel(const QString &name)
{
    // Rows with fewer than six names are filled up with null pointers, which the loop has to skip.
    // The comparison is case-sensitive: "de" selects server 0, "DE" gives -1.
    static const struct {
        const char *names[6];
        int32_t server;
    } kChoice[] = {
        {{"de", "fr", "gb", "nl", "at", "ch"}, 0},
        {{"com", "edu", "org", "us", "int", "net"}, 1},
        {{"jp"}, 3},
        {{"mil"}, 4},
        {{"gov"}, 5},
    };
    for (const auto &row : kChoice)
        for (const char *n : row.names)
            if (n && name == QLatin1String(n))
                return row.server;
    return -1;
}
