// Fuzzes the header parser with any text, as single bytes of the code page, and compares
// what it gives on smaller inputs with the rules parsed the plain way: each line rebuilding
// its field, each field found by a scan.
#include "mail/cHeaderFields.h"
#include "services/CodePage1252.h"

#include <QList>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace {

QString trimmed(const QString &text)
{
    return trimBlanks(text).toString();
}

// The reference for ParseHeader: fields stay in order of first appearance, and names match without
// regard to case. "A: 1" followed by "a: 2" gives one field, now named "a", holding both values.
QList<std::pair<QString, QString>> plainParse(const QString &header)
{
    QList<std::pair<QString, QString>> fields;
    const auto find = [&](const QString &name) {
        for (qsizetype i = 0; i < fields.size(); ++i)
            if (fields[i].first.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return qsizetype(-1);
    };
    QString current;
    for (const QString &line : header.split(QStringLiteral("\r\n"))) {
        // Tested before the colon, since a folded line may contain one without starting a field.
        // Folds before the first named field are dropped.
        if (line.startsWith(u'\t') || line.startsWith(u' ')) {
            const qsizetype i = current.isEmpty() ? -1 : find(current);
            if (i >= 0)
                fields[i] = {current, trimmed(fields[i].second + QStringLiteral("\r\n") + line)};
            continue;
        }
        // A line without a colon is skipped but leaves current alone, so a fold after it still
        // joins the earlier field.
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            continue;
        const QString name = line.left(colon);
        const QString value = decodeHeaderValue(line.mid(colon + 1));
        const qsizetype i = find(name);
        if (i < 0)
            fields.append({name, trimmed(value)});
        else
            fields[i] = {name, trimmed(fields[i].second + QStringLiteral("\r\n") + value)};
        current = name;
    }
    return fields;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString header =
        fromCp1252(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    cHeaderFields fields;
    fields.ParseHeader(header);
    (void)fields.Item(QStringLiteral("Subject")).Content();
    (void)fields.Item(QStringLiteral("From")).Content();
    // Items count from 1, so this also asks for 0 and Count() + 1, one past either end.
    for (int32_t i = 0; i <= fields.Count() + 1; ++i)
        (void)fields.Item(i).Field();
    (void)decodeQ(header);
    // plainParse scans all fields and rebuilds text for each line, which would be too slow on
    // large inputs.
    if (size <= 4096) {
        const QList<std::pair<QString, QString>> plain = plainParse(header);
        if (plain.size() != fields.Count())
            std::abort();
        for (qsizetype i = 0; i < plain.size(); ++i) {
            // The plain list counts from 0, the parser from 1. Each field is checked by number and
            // by name.
            const cHeaderField f = fields.Item(int32_t(i + 1));
            if (f.Field() != plain[i].first || f.Content() != plain[i].second ||
                fields.Item(plain[i].first).Content() != plain[i].second)
                std::abort();
        }
    }
    return 0;
}
