#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Splits text into words the way the peer files and the scenario files write them: blanks
// separate, quotes group (the quotes themselves are dropped), "#" starts a comment up to
// the line's end, a backslash takes the next character as it is.
struct QuotedWords {
    struct Rules {
        // Apostrophes quote as double quotes do (never with escapes inside).
        bool apostrophes = false;
        // A backslash escapes inside double quotes; outside them as well.
        bool escapesInQuotes = true;
        bool escapesOutsideQuotes = false;
        // "#" inside a word starts a comment too (else only at a word's start).
        bool commentInWord = true;
        // Only the ASCII blanks separate (space, tab, line end, CR, VT, FF), as the C
        // library's isspace reads bytes; else every Unicode blank does.
        bool asciiBlanks = false;
    };

    // The words; *unclosed tells whether a quote was still open at the end.
    static QStringList split(const QString &text, const Rules &rules, bool *unclosed = nullptr);
    // The words with the place each takes in the text, quotes included (end is past it).
    struct Span {
        QString word;
        int start = 0;
        int end = 0;
    };
    // Where the reading stands at the text's end: in a quote (the quote character), after a
    // backslash that had nothing to escape (taken as it is), and whether a line end that
    // separates words (or nothing at all) came last.
    struct Ending {
        QChar quote;
        bool loneBackslash = false;
        bool atLineStart = true;
    };
    static QList<Span> spans(const QString &text, const Rules &rules, Ending *ending = nullptr);
};
