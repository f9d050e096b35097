/*
 * Finds one interface's line in the text of /proc/net/dev and turns its sixteen columns into a
 * NetDevCounters. The text is walked in place with raw pointers; counter() reads one column and
 * moves the shared cursor past it, so the columns have to be read in order. A matching line that
 * does not fit the expected form ends the search with nothing, not with a partly filled record.
 */
#include "ProcNetDev.h"

#include <array>
#include <cstring>

namespace {
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Reads one decimal counter at `p`, skipping the blanks before it.
bool counter(const char *&p, const char *end, uint64_t &v)
{
    while (p < end && isBlank(*p))
        ++p;
    if (p == end || *p < '0' || *p > '9')
        return false;
    v = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        const uint64_t digit = uint64_t(*p - '0');
        // Tested before multiplying, as unsigned arithmetic would wrap silently. With v =
        // 1844674407370955161 a next digit 5 still fits (the limit is that same number), a 6
        // lowers the limit to 1844674407370955160 and is refused.
        if (v > (UINT64_MAX - digit) / 10)
            return false; // more than 64 bits
        v = v * 10 + digit;
    }
    // The number must end at a blank or the line's end, so "12x" is no counter.
    return p == end || isBlank(*p);
}
} // namespace

std::optional<NetDevCounters> netDevCounters(const QByteArray &table, const QByteArray &interface)
{
    if (interface.isEmpty())
        return std::nullopt;
    const char *p = table.constData();
    const char *const end = p + table.size();
    while (p < end) {
        const char *eol = static_cast<const char *>(memchr(p, '\n', size_t(end - p)));
        if (!eol)
            eol = end;
        // "  name: counters..."; interface names hold no colon and no blank.
        const char *name = p;
        while (name < eol && isBlank(*name))
            ++name;
        const char *colon = static_cast<const char *>(memchr(name, ':', size_t(eol - name)));
        // The whole name is compared, so "eth1" does not match "eth10"; lines without a colon,
        // such as the table's headings, are passed over.
        if (colon && QByteArrayView(name, colon - name) == interface) {
            std::array<uint64_t, 16> c{};
            const char *q = colon + 1;
            for (uint64_t &v : c)
                if (!counter(q, eol, v))
                    return std::nullopt;
            while (q < eol && isBlank(*q))
                ++q;
            if (q != eol)
                return std::nullopt; // a seventeenth column: not the table we know
            NetDevCounters n;
            n.rxBytes = c[0];
            n.rxPackets = c[1];
            n.rxErrors = c[2];
            n.rxDropped = c[3];
            n.rxFifoErrors = c[4];
            n.rxFrameErrors = c[5];
            n.rxCompressed = c[6];
            n.rxMulticast = c[7];
            n.txBytes = c[8];
            n.txPackets = c[9];
            n.txErrors = c[10];
            n.txDropped = c[11];
            n.txFifoErrors = c[12];
            n.txCollisions = c[13];
            n.txCarrierErrors = c[14];
            n.txCompressed = c[15];
            return n;
        }
        p = eol + 1;
    }
    return std::nullopt;
}
