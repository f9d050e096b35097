/*
 * Converts between dotted IPv4 text and the 32-bit value that holds the address bytes in network
 * order. Reading gathers up to four numeric parts, checks their ranges and merges them into one
 * number with the first byte on top, which addressFromBytes() then lays out in memory order.
 * Writing goes the other way, taking the bytes through addressByte(). Both directions copy bytes
 * instead of shifting the stored value, so the result doesn't depend on the machine's byte order.
 */
#include "InetAddress.h"

#include <array>
#include <cstring>

namespace Sockets {

namespace {

bool endsText(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int v = -1;
    if (u >= u'0' && u <= u'9')
        v = u - u'0';
    else if (base == 16 && u >= u'a' && u <= u'f')
        v = u - u'a' + 10;
    else if (base == 16 && u >= u'A' && u <= u'F')
        v = u - u'A' + 10;
    return v < base ? v : -1;
}

} // namespace

uint32_t inet_addr(const QString &text)
{
    std::array<uint64_t, 4> parts{};
    int count = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    for (;;) {
        // Reached with four parts only after another ".", so both "1.2.3.4.5" and "1.2.3.4." are
        // refused.
        if (count == 4)
            return kNoAddress;
        int base = 10;
        bool digits = false;
        // A leading 0 already counts as a digit, so a lone "0" is valid; after "0x" at least one
        // more digit must follow.
        if (i < n && text[i] == u'0') {
            ++i;
            digits = true;
            base = 8;
            if (i < n && (text[i] == u'x' || text[i] == u'X')) {
                ++i;
                base = 16;
                digits = false;
            }
        }
        uint64_t value = 0;
        while (i < n) {
            const QChar c = text[i];
            if (base == 8 && (c == u'8' || c == u'9'))
                return kNoAddress;
            const int d = digitValue(c, base);
            if (d < 0)
                break;
            value = value * uint64_t(base) + uint64_t(d);
            // Checking after each digit keeps value within 32 bits, so the next multiplication
            // can't overflow 64 bits however long the text is.
            if (value > 0xffffffffu)
                return kNoAddress;
            digits = true;
            ++i;
        }
        if (!digits)
            return kNoAddress;
        parts[count++] = value;
        if (i < n && text[i] == u'.') {
            ++i;
            continue;
        }
        if (i < n && !endsText(text[i]))
            return kNoAddress;
        break;
    }
    // Every part but the last is one byte; the last fills the rest.
    const uint64_t lastLimit[] = {0xffffffffu, 0xffffffu, 0xffffu, 0xffu};
    // "10.1" gives parts 10 and 1: 10 << 24 is 0x0a000000, the last part may reach 0xffffff, and
    // the result is 10.0.0.1.
    uint64_t host = 0;
    for (int k = 0; k < count - 1; ++k) {
        if (parts[k] > 0xff)
            return kNoAddress;
        host |= parts[k] << (24 - 8 * k);
    }
    if (parts[count - 1] > lastLimit[count - 1])
        return kNoAddress;
    host |= parts[count - 1];
    return addressFromBytes(uint8_t(host >> 24), uint8_t(host >> 16), uint8_t(host >> 8),
                            uint8_t(host));
}

QString inet_ntoa(uint32_t address)
{
    // Four numbers of three digits and three dots make 15 characters; the length is passed on, so
    // no terminator is needed.
    char16_t text[15];
    int n = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            text[n++] = u'.';
        const int b = addressByte(address, i);
        if (b >= 100)
            text[n++] = char16_t(u'0' + b / 100);
        // The test is on b, not on the tens digit, so 105 keeps its inner 0.
        if (b >= 10)
            text[n++] = char16_t(u'0' + b / 10 % 10);
        text[n++] = char16_t(u'0' + b % 10);
    }
    return QString(reinterpret_cast<const QChar *>(text), n);
}

uint32_t addressFromBytes(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3)
{
    const uint8_t bytes[4] = {b0, b1, b2, b3};
    uint32_t v;
    std::memcpy(&v, bytes, 4);
    return v;
}

uint8_t addressByte(uint32_t address, int index)
{
    uint8_t bytes[4];
    std::memcpy(bytes, &address, 4);
    return bytes[index & 3];
}

} // namespace Sockets
