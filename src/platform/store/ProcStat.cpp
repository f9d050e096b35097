/*
 * Reads the kernel's tick counters into a list, one entry for the machine and one for each
 * processor, and works out a load from two such readings. A caller keeps the earlier list and
 * compares entries at the same index.
 */
#include "ProcStat.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

double CpuTimes::busyPercentSince(const CpuTimes &earlier) const
{
    // The counters are unsigned, so a total that fell would wrap to a huge difference, and an
    // equal one would divide by zero.
    if (total <= earlier.total)
        return -1;
    const uint64_t busyTicks = busy >= earlier.busy ? busy - earlier.busy : 0;
    // Busy going from 300 to 350 while total goes from 1000 to 1200 gives 100 * 50 / 200 = 25.
    const double percent = 100.0 * double(busyTicks) / double(total - earlier.total);
    return percent > 100 ? 100 : percent;
}

QList<CpuTimes> readCpuTimes(const QString &procRoot)
{
    QList<CpuTimes> out;
    // Read with plain system calls: this runs on every measurement tick.
    const QByteArray path = (procRoot + QStringLiteral("/stat")).toLocal8Bit();
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return out;
    char buf[16384];
    size_t used = 0;
    while (used < sizeof buf - 1) {
        const ssize_t n = ::read(fd, buf + used, sizeof buf - 1 - used);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        used += size_t(n);
    }
    ::close(fd);
    buf[used] = '\0';

    const char *line = buf;
    while (*line) {
        const char *end = std::strchr(line, '\n');
        if (!end)
            end = line + std::strlen(line);
        if (std::strncmp(line, "cpu", 3) != 0)
            break; // the processor lines come first
        const char *p = line + 3;
        long index = -1;
        if (*p >= '0' && *p <= '9')
            index = std::strtol(p, const_cast<char **>(&p), 10);
        // The bare "cpu" line keeps -1 and fits only an empty list; "cpu0" needs one entry before
        // it. A gap in the numbers ends the list, so position always tells the processor.
        if (index != long(out.size()) - 1)
            break;
        uint64_t f[8] = {};
        for (int i = 0; i < 8 && p < end; ++i) {
            char *next = nullptr;
            f[i] = std::strtoull(p, &next, 10);
            if (next == p)
                break;
            p = next;
        }
        CpuTimes t;
        // user nice system idle iowait irq softirq steal
        t.busy = f[0] + f[1] + f[2] + f[5] + f[6] + f[7];
        t.total = t.busy + f[3] + f[4];
        out.append(t);
        line = *end ? end + 1 : end;
    }
    return out;
}
