// Fuzzes the hosts list: any file is read into the sorted list, every line goes through the
// entry actions, and the list written and read again is the same list.
#include "FuzzSupport.h"

#include "nettools/HostsList.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    HostsList list;
    if (!list.open(fuzzFile(data, size, ".hosts")))
        return 0;
    for (const QString &line : list.lines()) {
        const QString trimmed = line.trimmed();
        QString address, name;
        (void)HostsList::editFields(trimmed, address, name);
        (void)HostsList::deleteShown(trimmed);
        (void)HostsList::activated(trimmed);
        (void)HostsList::deactivated(trimmed);
        (void)HostsList::acceptableName(name);
        (void)HostsList::acceptableAddress(address);
        if (!name.isEmpty())
            (void)HostsList::findHostName(list.lines(), name);
    }
    if (!list.Hosts_write())
        return 0;
    HostsList again;
    if (!again.open(list.path()) || again.lines() != list.lines())
        std::abort();
    return 0;
}
