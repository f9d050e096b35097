#include "cHeaderFields.h"

#include "services/Base64.h"
#include "services/CodePage1252.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// "=?iso-8859-1?X?" where each "?" stands for any one character.
bool isEncodedWord(const QString &v, QChar kind)
{
    return v.size() >= 15 && v[0] == u'=' && QStringView(v).mid(2, 10) == u"iso-8859-1" &&
           v[13] == kind;
}

} // namespace

QString decodeQ(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'_') {
            out += QChar(u' ');
        } else if (c == u'=') {
            if (i + 1 == text.size())
                break; // a soft break at the very end
            const int hi = hexDigit(text[i + 1]);
            const int lo = i + 2 < text.size() ? hexDigit(text[i + 2]) : -1;
            if (hi >= 0 && lo >= 0) {
                out += QChar(cp1252ToUnicode(uint8_t(hi * 16 + lo)));
                i += 2;
            } else {
                out += c; // not an escape: kept, the rest decodes on
            }
        } else {
            out += c;
        }
    }
    return out;
}

QString decodeHeaderValue(const QString &value)
{
    const QString v = trimBlanks(value);
    if (v.isEmpty())
        return value;
    if (isEncodedWord(v, u'Q')) {
        QString word = v.mid(15);
        const qsizetype end = word.indexOf(QStringLiteral("?="));
        if (end >= 0)
            word.truncate(end);
        return decodeQ(word);
    }
    if (isEncodedWord(v, u'B'))
        return Base64().Decode(v.mid(15));
    return value;
}

qsizetype cHeaderFields::find(const QString &name) const
{
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].Field().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void cHeaderFields::ParseHeader(const QString &header)
{
    QString current;
    const QStringList lines = header.split(kCrLf);
    for (const QString &line : lines) {
        if (line.startsWith(u'\t') || line.startsWith(u' ')) {
            const qsizetype i = current.isEmpty() ? -1 : find(current);
            if (i >= 0)
                m_fields[i].SetData(current, m_fields[i].Content() + kCrLf + line);
            continue;
        }
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            continue;
        const QString name = line.left(colon);
        const QString value = decodeHeaderValue(line.mid(colon + 1));
        const qsizetype i = find(name);
        if (i < 0) {
            cHeaderField f;
            f.SetData(name, value);
            m_fields.append(f);
        } else {
            m_fields[i].SetData(name, m_fields[i].Content() + kCrLf + value);
        }
        current = name;
    }
}

cHeaderField cHeaderFields::Item(const QString &name) const
{
    const qsizetype i = find(name);
    if (i >= 0)
        return m_fields[i];
    cHeaderField missing;
    missing.SetData(name, QStringLiteral("' '"));
    return missing;
}

cHeaderField cHeaderFields::Item(int32_t position) const
{
    if (position >= 1 && position <= Count())
        return m_fields[position - 1];
    cHeaderField missing;
    missing.SetData(QString::number(position), QStringLiteral("' '"));
    return missing;
}
