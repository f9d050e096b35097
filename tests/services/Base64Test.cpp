/*
 * Checks Base64 on text that passes through code page 1252: Encode turns each character into one
 * byte before coding, and Decode turns the bytes back into characters. Decoding is lenient, so bad
 * input shortens the result instead of raising an error. The round trips tie both directions
 * together and cover the byte-level functions as well.
 */
#include "services/Base64.h"

#include "services/CodePage1252.h"

#include <gtest/gtest.h>

TEST(Base64, EncodesByTheStandard)
{
    struct Case {
        QString plain;
        QString encoded;
    };
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {QString::fromUtf16(u"\u00E4"), "5A=="}, // one byte in the code page
        {QString::fromUtf16(u"\u20AC"), "gA=="}, // euro sign is byte 0x80
        {QString::fromUtf16(u"\u0100"), "Pw=="}, // not in the code page: "?"
    };
    Base64 b;
    for (const auto &c : cases)
        EXPECT_EQ(b.Encode(c.plain), c.encoded) << c.plain.toStdString();
    const QString longText(100, QChar('x'));
    const QString encoded = b.Encode(longText);
    // 100 bytes make 34 groups of three, the last one padded, and 34 * 4 = 136 characters with no
    // line breaks added.
    EXPECT_EQ(encoded.size(), 136);
    EXPECT_FALSE(encoded.contains('\n'));
    EXPECT_FALSE(encoded.contains('\r'));
    EXPECT_EQ(b.Decode(encoded), longText);
}

TEST(Base64, DecodesLeniently)
{
    struct Case {
        const char *name;
        QString encoded;
        QString plain;
    };
    // CR LF pairs go first, in a single pass, then leading blanks, and then decoding runs to the
    // first character outside the alphabet. In "\r\r\n\n" the removal leaves a new CR LF, whose CR
    // ends the data. Two letters left over hold 12 bits and give one byte, three hold 18 and give
    // two, and one holds too few.
    const Case cases[] = {
        {"empty", "", ""},
        {"whole groups", "Zm9vYmFy", "foobar"},
        {"padded", "Zm9vYg==", "foob"},
        {"stops at the first pad", "Zg==Zm8=", "f"},
        {"CR LF anywhere is dropped", "Zm9v\r\nYmFy\r\n", "foobar"},
        {"LF alone ends the data", "Zm9v\nYmFy", "foo"},
        {"CR alone ends the data", "Zm9v\rYmFy", "foo"},
        {"a pair the removal joins stays", "Zm9v\r\r\n\nYmFy", "foo"},
        {"leading blanks skipped", "   Zm9v", "foo"},
        {"CR LF before blanks", "\r\n  Zm9v", "foo"},
        {"leading tab is not a blank", "\tZm9v", ""},
        {"trailing blanks end the data", "Zm9v  ", "foo"},
        {"inner blank ends the data", "Zm9v YmFy", "foo"},
        {"first character outside", "=Zm9v", ""},
        {"minus first", "-Zm9v", ""},
        {"only blanks", "    ", ""},
        {"two letters left give one byte", "Zm9vYg", "foob"},
        {"three letters left give two", "Zm9vYmE", "fooba"},
        {"one letter left gives none", "Zm9vY", "foo"},
        {"a single letter", "Z", ""},
        {"not in the code page ends the data", QString::fromUtf16(u"Zm9v\u0100YmFy"), "foo"},
    };
    Base64 b;
    for (const auto &c : cases)
        EXPECT_EQ(b.Decode(c.encoded), c.plain) << c.name;
}

TEST(Base64, EveryCodePageCharacterSurvivesARoundTrip)
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(static_cast<char>(i));
    const QString text = fromCp1252(all);
    Base64 b;
    for (int len = 0; len <= 256; ++len) {
        // Takes the last len characters, so the lengths run from empty to all 256 and meet every
        // padding case.
        const QString part = text.mid(256 - len);
        const QString encoded = b.Encode(part);
        EXPECT_EQ(encoded.size(), (len + 2) / 3 * 4);
        EXPECT_EQ(b.Decode(encoded), part) << len;
    }
    EXPECT_EQ(Base64::decodeBytes(Base64::encodeBytes(all)), all);
    // The text handed in is left as it was.
    QString input = "Zm9v\r\nYg==";
    const QString copy = input;
    b.Decode(input);
    b.Encode(input);
    EXPECT_EQ(input, copy);
}
