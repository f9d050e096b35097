#include "ScramblePassword.h"

#include "CodePage1252.h"

namespace {

const QString kMarker = QStringLiteral("@@@");
// The form of a password with characters beyond the code page: its UTF-8 bytes.
const QString kUtf8Marker = QStringLiteral("@@8");

uint8_t keyCode(const QByteArray &key, qsizetype index)
{
    return key.isEmpty() ? 0 : static_cast<uint8_t>(key[index % key.size()]);
}

// The number a group holds: its digits up to the first other character, blanks skipped.
int groupNumber(QStringView group)
{
    int n = 0;
    for (const QChar c : group) {
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r')
            continue;
        if (c < u'0' || c > u'9')
            break;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

} // namespace

QString scrambleToStoredForm(const QString &password, const QString &key)
{
    QByteArray text = toCp1252(password);
    const bool singleBytes = fromCp1252(text) == password;
    if (!singleBytes)
        text = password.toUtf8();
    const QByteArray k = toCp1252(key);
    QString out = singleBytes ? kMarker : kUtf8Marker;
    out.reserve(3 + 4 * text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int code = static_cast<uint8_t>(text[i]) ^ keyCode(k, i);
        out += QChar(u' ');
        out += QStringLiteral("%1").arg(code, 3, 10, QChar(u'0'));
    }
    return out;
}

QString unscrambleStoredForm(const QString &stored, const QString &key)
{
    const QByteArray k = toCp1252(key);
    const bool utf8 = stored.startsWith(kUtf8Marker);
    QString out;
    QByteArray bytes;
    qsizetype index = 0;
    // Groups start at the fifth character and every fourth one after it.
    for (qsizetype pos = 4; pos < stored.size(); pos += 4, ++index) {
        const int code = groupNumber(QStringView(stored).mid(pos, 3)) ^ keyCode(k, index);
        if (utf8)
            bytes += char(code & 0xFF);
        else
            out += code <= 0xFF ? QChar(cp1252ToUnicode(static_cast<uint8_t>(code))) : QChar(u'?');
    }
    return utf8 ? QString::fromUtf8(bytes) : out;
}

QString ScramblePassword(const QString &text, const QString &key)
{
    if (text.startsWith(kMarker) || text.startsWith(kUtf8Marker))
        return unscrambleStoredForm(text, key);
    return scrambleToStoredForm(text, key);
}
