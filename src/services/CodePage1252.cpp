/*
 * Converts between UTF-16 text and Windows-1252 bytes. The list of characters for 0x80 to 0x9F
 * serves both directions: reading indexes the 256-entry table built from it, writing searches it.
 * encode() is the shared writing loop; toCp1252() and toCp1252Html() differ only in what they
 * supply for a character without a byte. The name functions sit on top and switch to marked UTF-8
 * when the code page would lose something.
 */
#include "CodePage1252.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

// 0x80-0x9F; the open places hold the C1 control of the same value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr std::array<char16_t, 256> makeTable()
{
    std::array<char16_t, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[i] = static_cast<char16_t>(i);
    for (int i = 0; i < 32; ++i)
        t[0x80 + i] = kHigh[i];
    return t;
}

constexpr std::array<char16_t, 256> kToUnicode = makeTable();

} // namespace

char16_t cp1252ToUnicode(uint8_t byte)
{
    return kToUnicode[byte];
}

int unicodeToCp1252(char32_t cp)
{
    // Here byte and code point are equal. The code points 0x80 to 0x9F go through the search
    // instead, which finds only the five open places: 0x81 gives 0x81, but 0x80 gives -1, because
    // that byte belongs to the euro sign.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == cp)
            return 0x80 + i;
    }
    return -1;
}

namespace {
// The bytes of a text; a character without a byte is written as what
// missing(codePoint, buffer) gives (a lone surrogate has the code point 0).
template <class Missing> QByteArray encode(QStringView text, Missing missing)
{
    // One byte a character, unless a missing character writes more.
    const qsizetype n = text.size();
    QByteArray out(n, Qt::Uninitialized);
    char *o = out.data();
    const char16_t *in = text.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = in[i];
        if (c < 0x80) {
            *o++ = static_cast<char>(c);
            continue;
        }
        char32_t cp = c;
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(in[i + 1])) {
            cp = QChar::surrogateToUcs4(c, in[i + 1]);
            ++i;
        } else if (QChar::isSurrogate(c)) {
            // 0 is free as the mark for a lone surrogate, since a real U+0000 has already been
            // written by the branch for values below 0x80.
            cp = 0;
        }
        const int b = cp == 0 ? -1 : unicodeToCp1252(cp);
        if (b >= 0) {
            *o++ = static_cast<char>(b);
            continue;
        }
        char buffer[16];
        const QByteArrayView r = missing(cp, buffer);
        // The buffer has one byte for each UTF-16 unit, so a longer replacement needs r.size() - 1
        // more: "&#1575;" has 7 bytes and adds 6. Resizing can move the data, so the write
        // position is kept as an offset and the pointer is taken anew.
        if (r.size() > 1) {
            const qsizetype at = o - out.constData();
            out.resize(out.size() + r.size() - 1);
            o = out.data() + at;
        }
        o = std::copy(r.begin(), r.end(), o);
    }
    // A surrogate pair counts as two units in the size but can write a single "?", so the unused
    // tail is cut off.
    out.truncate(o - out.constData());
    return out;
}
} // namespace

bool fitsCp1252(QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80 && (QChar::isSurrogate(u) || unicodeToCp1252(u) < 0))
            return false;
    }
    return true;
}

QByteArray toCp1252(QStringView text)
{
    return encode(text, [](char32_t, char *) { return QByteArrayView("?"); });
}

QByteArray toCp1252Html(QStringView text)
{
    return encode(text, [](char32_t cp, char *buffer) {
        // The longest reference, "&#1114111;", takes 10 characters and the closing zero, which
        // fits the 16 bytes.
        const int n = std::snprintf(buffer, 16, "&#%u;", unsigned(cp == 0 ? 0xFFFD : cp));
        return QByteArrayView(buffer, n);
    });
}

QString fromCp1252(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        d[i] = QChar(kToUnicode[static_cast<uint8_t>(bytes[i])]);
    return out;
}

namespace {
constexpr char kUtf8Name = '\x81';

bool fitsCodePage(QStringView name)
{
    // A name beginning with the marker's own character takes the UTF-8 form too, so that
    // reading cannot mistake it.
    return (name.isEmpty() || name[0].unicode() != 0x81) && fitsCp1252(name);
}
} // namespace

QByteArray toCp1252Name(QStringView name)
{
    if (fitsCodePage(name))
        return toCp1252(name);
    return kUtf8Name + name.toUtf8();
}

QString fromCp1252Name(QByteArrayView bytes)
{
    if (bytes.startsWith(kUtf8Name)) {
        // Stateless makes a UTF-8 sequence cut off at the end count as an error. Bytes that fail
        // here are read as plain code page text below, marker included.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString name = utf8.decode(bytes.sliced(1));
        if (!utf8.hasError())
            return name;
    }
    return fromCp1252(bytes);
}
