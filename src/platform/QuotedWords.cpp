/*
 * Splits text into words in one pass, keeping for each word its unquoted content and its place in
 * the text. split() drops the places and returns the words alone.
 */
#include "QuotedWords.h"

QList<QuotedWords::Span> QuotedWords::spans(const QString &text, const Rules &rules, bool *unclosed)
{
    QList<Span> out;
    Span cur;
    bool have = false;
    QChar quote;
    const int n = int(text.size());
    auto begin = [&](int at) {
        // Only the first character of a word sets its start, so a quote opening in mid-word does
        // not move it.
        if (!have)
            cur.start = at;
        have = true;
    };
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            // A closing quote does not end the word: ab"c d"e reads as the one word "abc de".
            if (c == quote)
                quote = QChar();
            else if (rules.escapesInQuotes && c == '\\' && quote == '"' && i + 1 < n)
                cur.word += text[++i];
            else
                cur.word += c;
            continue;
        }
        if (c == '#' && (!have || rules.commentInWord)) {
            if (have) {
                cur.end = i;
                out << cur;
            }
            cur = Span();
            have = false;
            // Up to the line end, which still separates.
            while (i + 1 < n && text[i + 1] != '\n')
                ++i;
            continue;
        }
        if (c == '"' || (rules.apostrophes && c == '\'')) {
            // Starting the word at the quote lets "" give an empty word. A backslash at the very
            // end has nothing to escape and is kept as a plain character.
            begin(i);
            quote = c;
        } else if (rules.escapesOutsideQuotes && c == '\\' && i + 1 < n) {
            begin(i);
            cur.word += text[++i];
        } else if (c.isSpace()) {
            if (have) {
                cur.end = i;
                out << cur;
            }
            cur = Span();
            have = false;
        } else {
            begin(i);
            cur.word += c;
        }
    }
    if (unclosed)
        *unclosed = !quote.isNull();
    if (have) {
        // The end is one past the last character; an unclosed quote still yields its word.
        cur.end = n;
        out << cur;
    }
    return out;
}

QStringList QuotedWords::split(const QString &text, const Rules &rules, bool *unclosed)
{
    QStringList out;
    for (const Span &s : spans(text, rules, unclosed))
        out << s.word;
    return out;
}
