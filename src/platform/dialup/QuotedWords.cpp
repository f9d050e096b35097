/*
 * Cuts a text into words in a single pass and notes the range each word takes in it. spans() does
 * the reading, carrying an open quote and a begun word from one character to the next; split()
 * runs it and keeps just the words. The Rules given decide what quotes, escapes, separates and
 * comments.
 */
#include "QuotedWords.h"

QList<QuotedWords::Span> QuotedWords::spans(const QString &text, const Rules &rules, Ending *ending)
{
    QList<Span> out;
    Span cur;
    bool have = false;
    QChar quote;
    const int n = int(text.size());
    auto blank = [&](QChar c) {
        return rules.asciiBlanks ? c == u' ' || (c >= u'\t' && c <= u'\r') : c.isSpace();
    };
    // What the last character read was: a backslash kept as it is, a separating line end.
    bool lone = false;
    bool lineEnd = n == 0;
    // The first character or opening quote fixes the start. Because a quote alone begins a word,
    // "" yields an empty word with a range of two characters.
    auto begin = [&](int at) {
        if (!have)
            cur.start = at;
        have = true;
    };
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        lone = false;
        lineEnd = false;
        if (!quote.isNull()) {
            const bool escape = rules.escapesInQuotes && c == '\\' && quote == '"';
            if (c == quote) {
                quote = QChar();
            } else if (escape && i + 1 < n) {
                cur.word += text[++i];
            } else {
                cur.word += c;
                lone = escape;
            }
            continue;
        }
        // For ab#c, commentInWord ends the word ab at 2 and drops the rest; without it the word is
        // ab#c.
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
            begin(i);
            // A quote inside a word does not split it: a"b c"d is the single word ab cd.
            quote = c;
        } else if (rules.escapesOutsideQuotes && c == '\\' && i + 1 < n) {
            begin(i);
            cur.word += text[++i];
        } else if (blank(c)) {
            if (have) {
                cur.end = i;
                out << cur;
            }
            cur = Span();
            have = false;
            // Each character read resets this, so blanks after the last line end leave it false.
            lineEnd = c == '\n';
        } else {
            begin(i);
            cur.word += c;
            lone = rules.escapesOutsideQuotes && c == '\\';
        }
    }
    if (ending) {
        ending->quote = quote;
        ending->loneBackslash = lone;
        ending->atLineStart = lineEnd;
    }
    // A word still open at the end counts too, even inside an unclosed quote.
    if (have) {
        cur.end = n;
        out << cur;
    }
    return out;
}

QStringList QuotedWords::split(const QString &text, const Rules &rules, bool *unclosed)
{
    QStringList out;
    Ending ending;
    for (const Span &s : spans(text, rules, &ending))
        out << s.word;
    if (unclosed)
        *unclosed = !ending.quote.isNull();
    return out;
}
