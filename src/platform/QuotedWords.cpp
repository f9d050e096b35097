#include "QuotedWords.h"

QStringList QuotedWords::split(const QString &text, const Rules &rules, bool *unclosed)
{
    QStringList out;
    QString cur;
    bool have = false;
    QChar quote;
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else if (rules.escapesInQuotes && c == '\\' && quote == '"' && i + 1 < n)
                cur += text[++i];
            else
                cur += c;
            continue;
        }
        if (c == '#' && (!have || rules.commentInWord)) {
            // Up to the line end, which still separates.
            while (i + 1 < n && text[i + 1] != '\n')
                ++i;
            continue;
        }
        if (c == '"' || (rules.apostrophes && c == '\'')) {
            quote = c;
            have = true;
        } else if (rules.escapesOutsideQuotes && c == '\\' && i + 1 < n) {
            cur += text[++i];
            have = true;
        } else if (c.isSpace()) {
            if (have)
                out << cur;
            cur.clear();
            have = false;
        } else {
            cur += c;
            have = true;
        }
    }
    if (unclosed)
        *unclosed = !quote.isNull();
    if (have)
        out << cur;
    return out;
}
