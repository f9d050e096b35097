/*
 * Turns bytes into Base64 letters and back, three bytes against four letters of six bits each. The
 * text functions wrap the byte functions in the Windows-1252 conversion. The decoding table is
 * built from the alphabet at compile time, so both directions share one definition.
 */
#include "Base64.h"

#include "CodePage1252.h"

#include <array>
#include <cstdint>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// One above the largest six-bit value, 63, so it cannot be mistaken for a decoded letter.
constexpr uint8_t kNone = 64;

constexpr std::array<uint8_t, 256> makeDecodeTable()
{
    std::array<uint8_t, 256> t{};
    for (auto &e : t)
        e = kNone;
    for (uint8_t i = 0; i < 64; ++i)
        t[static_cast<uint8_t>(kAlphabet[i])] = i;
    return t;
}

constexpr std::array<uint8_t, 256> kDecode = makeDecodeTable();

} // namespace

QByteArray Base64::encodeBytes(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    // Rounded up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 letters. The buffer starts
    // uninitialised, so the loop and the branches for the rest must together fill every place.
    QByteArray out((n + 2) / 3 * 4, Qt::Uninitialized);
    char *o = out.data();
    const auto *in = reinterpret_cast<const uint8_t *>(bytes.data());
    qsizetype i = 0;
    for (; i + 2 < n; i += 3) {
        const uint32_t v = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
        *o++ = kAlphabet[(v >> 18) & 63];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = kAlphabet[(v >> 6) & 63];
        *o++ = kAlphabet[v & 63];
    }
    if (n - i == 1) {
        const uint32_t v = uint32_t(in[i]) << 16;
        *o++ = kAlphabet[(v >> 18) & 63];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = '=';
        *o++ = '=';
    } else if (n - i == 2) {
        const uint32_t v = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8);
        *o++ = kAlphabet[(v >> 18) & 63];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = kAlphabet[(v >> 6) & 63];
        *o++ = '=';
    }
    return out;
}

QByteArray Base64::decodeBytes(QByteArrayView encoded)
{
    // CR LF pairs go in one pass (a pair that the removal brings together stays), then the
    // leading blanks.
    QByteArray data;
    data.reserve(encoded.size());
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '\r' && i + 1 < encoded.size() && encoded[i + 1] == '\n') {
            ++i;
            continue;
        }
        data.append(encoded[i]);
    }
    qsizetype start = 0;
    while (start < data.size() && data[start] == ' ')
        ++start;

    QByteArray out;
    out.reserve((data.size() - start) / 4 * 3 + 2);
    uint32_t acc = 0;
    int letters = 0;
    for (qsizetype i = start; i < data.size(); ++i) {
        const uint8_t v = kDecode[static_cast<uint8_t>(data[i])];
        if (v == kNone)
            break;
        acc = (acc << 6) | v;
        if (++letters == 4) {
            out.append(static_cast<char>((acc >> 16) & 0xFF));
            out.append(static_cast<char>((acc >> 8) & 0xFF));
            out.append(static_cast<char>(acc & 0xFF));
            acc = 0;
            letters = 0;
        }
    }
    // Two letters hold 12 bits, one byte after dropping 4; three hold 18 bits, two bytes after
    // dropping 2. "QQ" is 16 and 16, so acc is 16 * 64 + 16 = 1040, and 1040 >> 4 is 65, "A". A
    // single left-over letter has too few bits for a byte and gives nothing.
    if (letters == 2) {
        out.append(static_cast<char>((acc >> 4) & 0xFF));
    } else if (letters == 3) {
        out.append(static_cast<char>((acc >> 10) & 0xFF));
        out.append(static_cast<char>((acc >> 2) & 0xFF));
    }
    return out;
}

QString Base64::Encode(const QString &text) const
{
    if (text.isEmpty())
        return QString();
    return QString::fromLatin1(encodeBytes(toCp1252(text)));
}

QString Base64::Decode(const QString &text) const
{
    return fromCp1252(decodeBytes(toCp1252(text)));
}
