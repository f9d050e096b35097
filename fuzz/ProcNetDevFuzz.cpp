// The kernel's /proc/net/dev table.
#include "FuzzSupport.h"

#include "platform/dialup/ProcNetDev.h"

// Reads the input as one table four times, once for each interface name, and drops the counters.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray table = fuzzBytes(data, size);
    for (const char *name : {"ppp0", "eth0", "lo", "a"})
        (void)netDevCounters(table, name);
    return 0;
}
