#include "services/CodePage1252.h"

#include <gtest/gtest.h>

TEST(CodePage1252, EveryByteRoundTrips)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = fromCp1252(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(toCp1252(text), all);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(unicodeToCp1252(cp1252ToUnicode(static_cast<uint8_t>(b))), b) << b;
}

TEST(CodePage1252, MapsTheWesternLetters)
{
    struct Case {
        uint8_t byte;
        char16_t ch;
    };
    const Case cases[] = {
        {0x41, u'A'},      {0x80, u'\u20AC'}, {0x81, u'\u0081'}, {0x8A, u'\u0160'},
        {0x8D, u'\u008D'}, {0x8F, u'\u008F'}, {0x90, u'\u0090'}, {0x92, u'\u2019'},
        {0x99, u'\u2122'}, {0x9D, u'\u009D'}, {0x9F, u'\u0178'}, {0xA0, u'\u00A0'},
        {0xC4, u'\u00C4'}, {0xDF, u'\u00DF'}, {0xFC, u'\u00FC'}, {0xFF, u'\u00FF'},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(cp1252ToUnicode(c.byte), c.ch) << int(c.byte);
        EXPECT_EQ(unicodeToCp1252(c.ch), c.byte) << int(c.byte);
    }
}

TEST(CodePage1252, UnmappableCharactersBecomeQuestionMarksOrReferencesInHtml)
{
    struct Case {
        QString text;
        QByteArray bytes;
        QByteArray html;
    };
    const Case cases[] = {
        // C1 control that 1252 fills with the euro
        {QString::fromUtf16(u"\u0080"), "?", "&#128;"},
        // Latin Extended-A, not in 1252
        {QString::fromUtf16(u"\u0100x"), "?x", "&#256;x"},
        // CJK and Arabic-Indic digits between code-page bytes
        {QString::fromUtf16(u"a\u4E2Db\u0661\u0662"), "a?b??", "a&#20013;b&#1633;&#1634;"},
        // one character, two code units
        {QString::fromUtf16(u"\U0001F600"), "?", "&#128512;"},
        // lone surrogates
        {QString::fromUtf16(u"\xD800z"), "?z", "&#65533;z"},
        {QString::fromUtf16(u"\xDC00"), "?", "&#65533;"},
        {QString::fromUtf16(u"\u20AC\u00E9"), "\x80\xE9", "\x80\xE9"},
        {QString(), QByteArray(), QByteArray()},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(toCp1252(c.text), c.bytes) << c.text.toStdString();
        EXPECT_EQ(toCp1252Html(c.text), c.html) << c.text.toStdString();
        EXPECT_EQ(fitsCp1252(c.text), c.html == c.bytes) << c.text.toStdString();
    }
    // A long text of references grows past one byte a character.
    const QString many(300, QChar(0x0663));
    EXPECT_EQ(toCp1252Html(many), QByteArray("&#1635;").repeated(300));
    EXPECT_EQ(unicodeToCp1252(0x110000), -1);
}

TEST(CodePage1252, NamesRoundTripAndCodePageNamesKeepTheirBytes)
{
    // Every name of the code page's characters keeps its bytes.
    const QString western = QString::fromUtf8("Zürich € ÿ \"x\", |");
    EXPECT_EQ(toCp1252Name(western), toCp1252(western));
    EXPECT_EQ(fromCp1252Name(toCp1252(western)), western);
    for (const char *name : {"Москва", "Ωmega", "日本 ISP", "\xC2\x81" "abc", "😀", ""}) {
        const QString n = QString::fromUtf8(name);
        EXPECT_EQ(fromCp1252Name(toCp1252Name(n)), n) << name;
    }
    // Bytes that are no such form (0x81 and no valid UTF-8) read as the code page's.
    EXPECT_EQ(fromCp1252Name("\x81\xFF"), fromCp1252("\x81\xFF"));
}
