#include "cHeaderFields.h"

#include "services/Base64.h"
#include "services/CodePage1252.h"

#include <QVarLengthArray>

#include <optional>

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
bool isEncodedWord(QStringView v, QChar kind)
{
    return v.size() >= 15 && v[0] == u'=' && v.mid(2, 10) == u"iso-8859-1" && v[13] == kind;
}

// The decoded text when the value is one encoded word; nothing for any other value.
std::optional<QString> decodedWord(QStringView value)
{
    const QStringView v = trimBlanks(value);
    if (isEncodedWord(v, u'Q')) {
        QStringView word = v.sliced(15);
        const qsizetype end = word.indexOf(u"?=");
        return decodeQ(end >= 0 ? word.first(end) : word);
    }
    if (isEncodedWord(v, u'B'))
        return Base64().Decode(v.sliced(15).toString());
    return std::nullopt;
}

// The hash under which names equal without case meet: that of each character folded as the
// case-blind comparison folds it, seeded as QHash seeds its own. That comparison folds a
// surrogate pair as one character, so every surrogate counts as one mark here; names that
// share a hash are told apart by the comparison itself.
size_t foldedHash(QStringView name)
{
    QVarLengthArray<char16_t, 64> folded(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        folded[i] = QChar::isSurrogate(c) ? char16_t(0xD800) : char16_t(QChar::toCaseFolded(c));
    }
    return qHash(QStringView(folded.data(), folded.size()), QHashSeed::globalSeed());
}

} // namespace

QString decodeQ(QStringView text)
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
    return decodedWord(value).value_or(value);
}

qsizetype cHeaderFields::find(QStringView name, size_t hash) const
{
    for (qsizetype i = m_index.value(hash, -1); i >= 0; i = m_sameHash[i])
        if (m_fields[i].Field().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void cHeaderFields::ParseHeader(const QString &header)
{
    // The field touched last and its name as written; a field without a name takes no
    // continuation lines.
    qsizetype current = -1;
    QString currentName;
    for (const QStringView line : QStringView(header).tokenize(kCrLf)) {
        if (line.startsWith(u'\t') || line.startsWith(u' ')) {
            if (current >= 0 && !currentName.isEmpty())
                m_fields[current].appendLine(currentName, line);
            continue;
        }
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            continue;
        const QString name = line.first(colon).toString();
        const QStringView raw = line.sliced(colon + 1);
        const std::optional<QString> decoded = decodedWord(raw);
        const QStringView value = decoded ? QStringView(*decoded) : raw;
        const size_t hash = foldedHash(name);
        current = find(name, hash);
        if (current < 0) {
            current = m_fields.size();
            m_fields.emplace_back().SetData(name, value);
            m_sameHash.append(m_index.value(hash, -1));
            m_index.insert(hash, current);
        } else {
            m_fields[current].appendLine(name, value);
        }
        currentName = name;
    }
}

cHeaderField cHeaderFields::Item(const QString &name) const
{
    const qsizetype i = find(name, foldedHash(name));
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
