/*
 * Parses header text with cHeaderFields and compares the fields it finds, their order and their
 * decoded content with what callers rely on. Most rules sit in one table of single headers. The
 * later tests cover lookup by position and name, the way cPOP3EMail passes its header on, and long
 * folded headers. A field that is not there reads as quote, blank, quote, while a field with an
 * empty value reads as an empty string, so the two can be told apart.
 */
#include "mail/cHeaderFields.h"
#include "mail/cPOP3EMail.h"

#include <gtest/gtest.h>

namespace {

QString u(const char16_t *s)
{
    return QString::fromUtf16(s);
}

} // namespace

// Each case: a header (lines joined with CR LF), the field asked for, the content expected,
// and the number of fields.
TEST(cHeaderFields, ParsesHeaders)
{
    struct Case {
        const char *name;
        QString header;
        QString ask;
        QString content;
        // Counts the fields of the whole header, not the matches for ask: two Received lines merge
        // into 1, Subject plus From give 2.
        int32_t count;
    };
    // Some results worked out: 5Pb8 is base64 for the bytes E4 F6 FC, which are ä, ö and ü. =3D41
    // becomes =41 and not A, because the text an escape yields is not decoded again. Byte 80
    // becomes the euro sign, as in Windows-1252, where ISO-8859-1 has a control character. An
    // equals sign at the very end is dropped, but =4 with its single digit stays.
    const Case cases[] = {
        {"plain field", "Subject: Hello", "Subject", "Hello", 1},
        {"blanks trimmed, tabs kept", "Subject:   \tHi\t  ", "Subject", "\tHi\t", 1},
        {"name without case", "subject: low", "SUBJECT", "low", 1},
        {"missing field", "From: a@b", "Subject", "' '", 1},
        {"empty header", "", "Subject", "' '", 0},
        {"q word", "Subject: =?iso-8859-1?Q?Gr=FC=DFe_aus_Bonn?=", "Subject",
         u(u"Gr\u00FC\u00DFe aus Bonn"), 1},
        {"text after the word dropped", "Subject: =?iso-8859-1?Q?Hallo?= Welt", "Subject", "Hallo",
         1},
        {"charset in capitals kept", "Subject: =?ISO-8859-1?Q?Hallo?=", "Subject",
         "=?ISO-8859-1?Q?Hallo?=", 1},
        {"utf-8 kept", "Subject: =?utf-8?Q?Hallo?=", "Subject", "=?utf-8?Q?Hallo?=", 1},
        {"lower-case q kept", "Subject: =?iso-8859-1?q?Hallo?=", "Subject",
         "=?iso-8859-1?q?Hallo?=", 1},
        {"b word", "Subject: =?iso-8859-1?B?SGFsbG8=?=", "Subject", "Hallo", 1},
        {"b word latin-1", "Subject: =?iso-8859-1?B?5Pb8?=", "Subject", u(u"\u00E4\u00F6\u00FC"),
         1},
        {"question marks stand for any character", "Subject: =Xiso-8859-1YQZab", "Subject", "ab",
         1},
        {"q escapes not examined again", "Subject: =?iso-8859-1?Q?=3D41_=5F?=", "Subject", "=41 _",
         1},
        {"q lower-case hex", "Subject: =?iso-8859-1?Q?=e4?=", "Subject", u(u"\u00E4"), 1},
        {"q equals at the end dropped", "Subject: =?iso-8859-1?Q?ab=", "Subject", "ab", 1},
        {"q equals before no hex kept", "Subject: =?iso-8859-1?Q?a=ZZb=4", "Subject", "a=ZZb=4", 1},
        {"q byte 0x80 is the code page's", "Subject: =?iso-8859-1?Q?=80?=", "Subject", u(u"\u20AC"),
         1},
        {"repeated fields merge", "Received: one\r\nReceived: two", "Received", "one\r\n two", 1},
        {"folded line", "Subject: a\r\n b", "Subject", "a\r\n b", 1},
        {"folded with a tab", "Subject: a\r\n\tb", "Subject", "a\r\n\tb", 1},
        {"fold goes to the field touched last", "Subject: a\r\nFrom: x\r\n y", "From", "x\r\n y",
         2},
        {"continuation before any field ignored", " lost\r\nSubject: s", "Subject", "s", 1},
        {"line without a colon ignored", "garbage\r\nSubject: s\r\n\r\nmore", "Subject", "s", 1},
        {"blank before the colon belongs to the name", "Subject : s", "Subject", "' '", 1},
        {"blank before the colon found by that name", "Subject : s", "Subject ", "s", 1},
        {"value with colons", "Date: Mon, 1 Jan 2001 10:00:00", "Date", "Mon, 1 Jan 2001 10:00:00",
         1},
        {"empty value", "Subject:", "Subject", "", 1},
        {"lone LF is no line end", "Subject: a\nFrom: b", "Subject", "a\nFrom: b", 1},
        {"non-latin text kept as received", u(u"Subject: \u041F\u0440\u0438"), "Subject",
         u(u"\u041F\u0440\u0438"), 1},
    };
    // A new object for each case keeps fields from carrying over, and EXPECT lets the remaining
    // cases run after a failure.
    for (const Case &c : cases) {
        cHeaderFields f;
        f.ParseHeader(c.header);
        EXPECT_EQ(f.Item(c.ask).Content(), c.content) << c.name;
        EXPECT_EQ(f.Count(), c.count) << c.name;
    }
}

// Positions count from 1. A key that finds nothing comes back as the item's Field, a number as its
// digits, together with the content for a missing field.
TEST(cHeaderFields, ItemByPositionAndName)
{
    cHeaderFields f;
    f.ParseHeader("From: Anna <anna@example.org>\r\nsubject: Hi\r\nReceived: 1\r\nSUBJECT: Re");
    ASSERT_EQ(f.Count(), 3);
    EXPECT_EQ(f.Item(1).Field(), "From");
    // A repeated field takes the name written on its latest line.
    EXPECT_EQ(f.Item(2).Field(), "SUBJECT");
    // The value of the repeated line is appended after CR LF and one blank, and the field keeps
    // its first place: Received stays third although SUBJECT comes after it.
    EXPECT_EQ(f.Item(2).Content(), "Hi\r\n Re");
    EXPECT_EQ(f.Item(3).Content(), "1");
    EXPECT_EQ(f.Item(4).Field(), "4");
    EXPECT_EQ(f.Item(4).Content(), "' '");
    EXPECT_EQ(f.Item(0).Content(), "' '");
    EXPECT_EQ(f.Item("X-Missing").Field(), "X-Missing");
    EXPECT_EQ(f.Count(), 3); // asking adds nothing
}

TEST(cPOP3EMail, SetMessageParsesTheHeader)
{
    cPOP3EMail m;
    EXPECT_EQ(m.HeaderFields().Count(), 0);
    m.SetMessage("Subject: one", "body");
    EXPECT_EQ(m.Header(), "Subject: one");
    EXPECT_EQ(m.Body(), "body");
    EXPECT_EQ(m.HeaderFields().Item("Subject").Content(), "one");
    EXPECT_EQ(m.Prolog(), "");
    EXPECT_EQ(m.Epilog(), "");
    // A second message replaces the fields of the first. If they piled up, the count would be 2
    // and Subject would still read "one".
    m.SetMessage("From: two", "");
    EXPECT_EQ(m.HeaderFields().Count(), 1);
    EXPECT_EQ(m.HeaderFields().Item("Subject").Content(), "' '");
}

// Cases beyond the table: a field without a name, names equal only without case, and fields
// folded and repeated many times (the content grows line by line, as the table's cases do).
TEST(cHeaderFields, NamelessFieldsFoldingAndManyLines)
{
    cHeaderFields f;
    // The empty name counts as a field of its own, which makes 2 with Subject, but the folded line
    // after it is dropped instead of being added to "nameless".
    f.ParseHeader(": nameless\r\n more\r\nSubject: s");
    EXPECT_EQ(f.Item(QString()).Content(), "nameless") << "takes no continuation";
    EXPECT_EQ(f.Count(), 2);

    // The Kelvin sign folds to k: names compare as QString compares them without case.
    const QString kelvinKey = QString::fromUtf16(u"\u212Aey");
    // The case below rests on this Qt comparison, so it is checked first. A lookup that folded
    // only ASCII letters would keep two fields here.
    ASSERT_EQ(kelvinKey.compare("KEY", Qt::CaseInsensitive), 0);
    cHeaderFields kelvin;
    kelvin.ParseHeader(kelvinKey + ": one\r\nKEY: two");
    EXPECT_EQ(kelvin.Count(), 1);
    EXPECT_EQ(kelvin.Item("key").Content(), "one\r\n two");

    QString header = "Received: 0";
    QString content = "0";
    for (int i = 1; i <= 2000; ++i) {
        const QString line =
            i % 3 ? QStringLiteral("\t%1  ").arg(i) : QStringLiteral("received: %1 ").arg(i);
        header += "\r\n" + line;
        content += "\r\n" + (i % 3 ? QStringLiteral("\t%1").arg(i) : QStringLiteral(" %1").arg(i));
    }
    cHeaderFields many;
    // The three blanks are a folded line of From that trims to nothing, so only its CR LF is
    // added.
    many.ParseHeader(header + "\r\nFrom: x\r\n   ");
    ASSERT_EQ(many.Count(), 2);
    // The latest line that names the field is number 1998, written in lower case, so that spelling
    // wins over the capital of the first line.
    EXPECT_EQ(many.Item("RECEIVED").Field(), "received");
    EXPECT_EQ(many.Item("Received").Content(), content);
    EXPECT_EQ(many.Item("From").Content(), "x\r\n") << "a line of blanks adds its line end";
}
