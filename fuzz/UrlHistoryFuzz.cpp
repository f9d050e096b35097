// Fuzzes the URL history through the store: the input's first three lines are the domain,
// host and top-level texts the user typed; each comes back exactly as typed. The store
// changes are rolled back.
#include "FuzzSupport.h"

#include "nettools/UrlHistory.h"
#include "platform/store/RegistryStore.h"
#include "services/CodePage1252.h"
#include "services/ProgramError.h"
#include "services/cRegistry.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    useFuzzStore();
    const QStringList parts =
        fromCp1252(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)))
            .split(QLatin1Char('\n'));
    const QString domain = parts.value(0), host = parts.value(1), topLevel = parts.value(2);
    RegistryTransaction undo; // never committed
    try {
        UrlHistorySave(domain, host, topLevel);
    } catch (const ProgramError &) {
        return 0;
    }
    cRegistry last(RegRoot::CurrentUser, QStringLiteral("Software\\Brontel\\URL"));
    last.setDefault(QString());
    if (last.Value().toString() != domain)
        std::abort();
    QString hostRead, topLevelRead;
    if (!UrlHistoryEntry(domain, hostRead, topLevelRead))
        return 0;
    // An entry reads a single blank as empty.
    const auto blank = [](const QString &t) { return t == u" " ? QString() : t; };
    if (hostRead != blank(host) || topLevelRead != blank(topLevel) ||
        !UrlHistoryDomains().contains(domain))
        std::abort();
    return 0;
}
