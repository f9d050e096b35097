/*
 * Checks the stored form of passwords: a marker, then a blank and three decimal digits for each
 * code, which is the character's code XORed with the key's. ScramblePassword works in both
 * directions and goes by the marker: text that begins with it is decoded, other text is encoded.
 * scrambleToStoredForm and unscrambleStoredForm each work in one fixed direction.
 */
#include "services/ScramblePassword.h"

#include "services/CodePage1252.h"

#include <gtest/gtest.h>

TEST(ScramblePassword, StoredFormHoldsThreeDigitCodes)
{
    struct Case {
        QString text;
        QString key;
        QString stored;
    };
    // For "AB" under the key 0x01, 0x41^0x01 is 0x40, written 064, and 0x42^0x01 is 0x43, written
    // 067. An empty text leaves the marker alone.
    const Case cases[] = {
        {"", "anna", "@@@"},
        {"", "", "@@@"},
        {"a", "a", "@@@ 000"},            // same character as the key: 000
        {"AB", "\x01", "@@@ 064 067"},    // key shorter than the text repeats
        {"abc", "xy", "@@@ 025 027 027"}, // a^x, b^y, c^x
        {"abc", "", "@@@ 097 098 099"},   // an empty key leaves the codes
        {QString::fromUtf16(u"\u00FF\u20AC"), "a", "@@@ 158 225"}, // 0xFF^0x61, 0x80^0x61
        // Beyond the code page: the UTF-8 bytes (0xC4 0x80) under their own marker.
        {QString::fromUtf16(u"\u0100"), "", "@@8 196 128"},
        {QString::fromUtf16(u"a\u0100"), "a", "@@8 000 165 225"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ScramblePassword(c.text, c.key), c.stored) << c.text.toStdString();
    EXPECT_EQ(ScramblePassword("@@@", "anyone"), "");
    EXPECT_EQ(ScramblePassword("@@@", ""), "");
}

TEST(ScramblePassword, RoundTripsEveryCodePageCharacter)
{
    QByteArray all;
    for (int i = 1; i < 256; ++i)
        all.append(static_cast<char>(i));
    // The loop starts at 1 and the zero character is added here, so the text holds 256 characters
    // and its stored form 3 + 4 * 256 = 1027.
    const QString text = fromCp1252(all) + QChar(u'\0');
    const QString keys[] = {"k", "user@example.org", QString::fromUtf16(u"M\u00FCller"), QString()};
    for (const QString &key : keys) {
        const QString stored = ScramblePassword(text, key);
        EXPECT_EQ(stored.size(), 3 + 4 * text.size());
        EXPECT_EQ(ScramblePassword(stored, key), text) << key.toStdString();
        EXPECT_EQ(unscrambleStoredForm(scrambleToStoredForm(text, key), key), text);
    }
}

TEST(ScramblePassword, ReadsAnyStoredFormWithoutComplaint)
{
    struct Case {
        const char *name;
        QString stored;
        QString key;
        QString plain;
    };
    // Damaged groups still yield one character each: "10" is read as code 10, a line feed, "1x4"
    // as 1, and a group without digits as 0. Codes above 255 become "?".
    const Case cases[] = {
        {"plain codes", "@@@ 104 105", "", "hi"},
        {"keyed", "@@@ 025 027 027", "xy", "abc"},
        {"group cut short", "@@@ 104 10", "", QString::fromUtf16(u"h\n")},
        {"digits as far as they go", "@@@ 1x4", "", QString::fromUtf16(u"\u0001")},
        {"no digits", "@@@ abc", "", QString(QChar(u'\0'))},
        {"beyond the code page", "@@@ 999", "", "?"},
        {"password typed with the marker", "@@@abc", "", QString(QChar(u'\0'))},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ScramblePassword(c.stored, c.key), c.plain) << c.name;

    // Another key gives another text; nothing marks it as wrong.
    const QString stored = ScramblePassword("secret", "alice");
    // The length stays 6 because the number of groups, not the key, decides it.
    const QString other = ScramblePassword(stored, "bob");
    EXPECT_NE(other, "secret");
    EXPECT_EQ(other.size(), 6);
}

TEST(ScramblePassword, APasswordBeginningWithTheMarkerCanBeStored)
{
    const QString password = "@@@pass";
    // The inner call takes "@@@pass" for a stored form and decodes it, so the password is lost.
    // scrambleToStoredForm encodes it in spite of the marker.
    EXPECT_NE(ScramblePassword(ScramblePassword(password, "u"), "u"), password);
    const QString stored = scrambleToStoredForm(password, "u");
    EXPECT_TRUE(stored.startsWith("@@@ "));
    EXPECT_EQ(ScramblePassword(stored, "u"), password);
}

// One character outside the code page puts the whole password into the UTF-8 form, also where it
// is mixed with characters that would fit, as in the second one.
TEST(ScramblePassword, PasswordsBeyondTheCodePageComeBackWhole)
{
    const QString passwords[] = {QString::fromUtf16(u"\u041F\u0430\u0440\u043E\u043B\u044C"),
                                 QString::fromUtf16(u"Gr\u00FC\u00DF\u20AC\U0001F511"),
                                 QString::fromUtf16(u"\u5BC6\u7801")};
    for (const QString &p : passwords) {
        for (const QString &key : {QStringLiteral("user"), QString::fromUtf16(u"\u00E9"), QString()}) {
            const QString stored = ScramblePassword(p, key);
            EXPECT_TRUE(stored.startsWith("@@8 ")) << stored.toStdString();
            EXPECT_EQ(ScramblePassword(stored, key), p);
            EXPECT_EQ(unscrambleStoredForm(scrambleToStoredForm(p, key), key), p);
        }
    }
}
