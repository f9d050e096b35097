/*
 * Checks Resources::sprintf, which takes a text or a text number, resolves escapes and fills
 * bracketed placeholders from a value list. The fixture builds a small language library in a
 * temporary folder and loads it, so numbered messages have known texts. It also fixes the default
 * locale, because numbers and dates are written by it. One table holds results and another holds
 * the errors thrown as ProgramError; the last test runs without a library.
 */
#include "LanguageFixture.h"

#include "services/ProgramError.h"
#include "services/Resources.h"

#include <QDateTime>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SprintfTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A default-built QLocale is a copy of the current default, so it must be taken before the
        // next line replaces that default.
        saved = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        ASSERT_TRUE(dir.isValid());
        // Text 13 holds escapes and text 14 a real line break, so loaded texts are checked for the
        // same handling as literal ones. Number 99 is left out on purpose for the cases below that
        // expect an empty result.
        res.Load(buildLibrary(dir.path(), "BR_Sample.rcc",
                              {{0, "1"},
                               {1, "Sample"},
                               {12, "Text [*] twelve"},
                               {13, "Line\\none [\\] \\[x]"},
                               {14, "Two\nlines"}}));
        ASSERT_TRUE(res.isLoaded());
    }
    void TearDown() override { QLocale::setDefault(saved); }

    QLocale saved;
    QTemporaryDir dir;
    Resources res;
};

struct Case {
    QVariant message;
    QVariantList values;
    QString expected;
};

TEST_F(SprintfTest, EscapesPlaceholdersAndMessages)
{
    // Plain placeholders take the values in turn, and an empty one uses up its value too: "[]x[*]"
    // with A, B gives "xB". A numbered one leaves that turn alone, so "[2:*] [*]" gives "B A", and
    // a number past the end takes the last value, so "[5:*]" gives "B". "[(]" and a bracketed
    // backslash stand for the character itself and use no value. A "#" before digits means a text
    // number; before other text it is just dropped.
    const Case cases[] = {
        // the examples
        {"Host [*] answered in [0] ms", {"alpha", 12.4}, "Host alpha answered in 12 ms"},
        {"[2:*] before [1:*]", {"A", "B"}, "B before A"},
        {"[2:*] [*]", {"A", "B"}, "B A"},
        {"Cost: \\[[0.00]]", {3.5}, "Cost: [3.50]"},
        {"a\\\\nb", {}, "a\\nb"},
        // escapes, in their order
        {"tab\\tcr\\rlf\\n", {}, "tab\tcr\rlf\r\n"},
        {"\\\\t \\\\r", {}, "\\t \\r"},
        {"\\\\[*]", {"v"}, "\\v"}, // a literal backslash, then a placeholder
        {"no brackets \\n here", {"unused"}, "no brackets \r\n here"},
        {"", {}, ""},
        // plain, empty and literal placeholders
        {"[]x[*]", {"A", "B"}, "xB"},
        {"[(][*][\\][*]", {"A", "B"}, "[A\\B"},
        {"[5:*]", {"A", "B"}, "B"},
        {"[1:]", {}, ""},
        {"[1:(]", {}, "["},
        {"[*] [1:*] [*]", {"A", "B"}, "A A B"},
        {"closing ] alone", {}, "closing ] alone"},
        // inserted values are not scanned again
        {"[*] and [*]", {"[x]", "y"}, "[x] and y"},
        {"[*]", {"[*]"}, "[*]"},
        // values of every kind
        {"[*]|[*]|[*]|[*]", {1, 2.5, true, false}, "1|2.5|True|False"},
        {"[*]", {QVariant::fromValue<uchar>(200)}, "200"},
        {"[*]", {QDate(2024, 3, 5)}, "3/5/24"},
        {"[*]", {QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))}, "3/5/24 2:07:09 PM"},
        {"[*]", {QVariant()}, ""},
        {"[#,##0]", {1234567}, "1,234,567"},
        {"[dd.mm.yyyy]", {QDate(2024, 3, 5)}, "05.03.2024"},
        // message by number and by "#"
        {12, {"X"}, "Text X twelve"},
        {QVariant::fromValue<short>(12), {"X"}, "Text X twelve"},
        {"#12", {"Y"}, "Text Y twelve"},
        {"#abc", {}, "abc"},
        {"#", {}, ""},
        {"#99", {}, ""},
        {13, {}, "Line\r\none \\ [x]"},
        {14, {}, "Two\r\nlines"},
        {99, {}, ""},
    };
    for (const Case &c : cases) {
        // Catching here turns an unexpected error into a failure of this case, and the remaining
        // cases still run.
        try {
            EXPECT_EQ(res.sprintf(c.message, c.values), c.expected)
                << c.message.toString().toStdString();
        } catch (const ProgramError &e) {
            ADD_FAILURE() << c.message.toString().toStdString() << ": " << e.what();
        }
    }
}

struct ErrorCase {
    QVariant message;
    QVariantList values;
    uint32_t number;
    QString source;
    QString description;
};

TEST_F(SprintfTest, TheThreeErrors)
{
    // Positions count from 1 in the output: "long value" and "v" plus a blank are 12 characters,
    // so the open bracket is at 13. In the escaped case the output is "[ ", which gives 3 although
    // the bracket is the fourth character of the message. A missing value is reported without its
    // number, so "[2:0.00]" appears as '[0.00]'. A message that is neither text nor a whole-number
    // type is refused by type, so even 12.0 fails.
    const ErrorCase cases[] = {
        {"ab[cd", {}, 0x80040001u, "printf", "Missing ']' after '[' at position 3!"},
        // the position counts in the text as formatted so far
        {"[*][*] [",
         {"long value", "v"},
         0x80040001u,
         "printf",
         "Missing ']' after '[' at position 13!"},
        {"\\[ [", {}, 0x80040001u, "printf", "Missing ']' after '[' at position 3!"},
        {"[]x[*]",
         {},
         0x80040002u,
         "printf",
         "Missing value in printf-call for format string '[*]'!"},
        {"[2:0.00]",
         {},
         0x80040002u,
         "printf",
         "Missing value in printf-call for format string '[0.00]'!"},
        {"[*] [*] [#]",
         {1, 2},
         0x80040002u,
         "printf",
         "Missing value in printf-call for format string '[#]'!"},
        {QVariant(),
         {},
         0x80040003u,
         "sprintf",
         "Expecting a message string or string resource id as parameter instead of a 'Empty'!"},
        {QVariant::fromValue(nullptr),
         {},
         0x80040003u,
         "sprintf",
         "Expecting a message string or string resource id as parameter instead of a 'Nothing'!"},
        {12.0,
         {},
         0x80040003u,
         "sprintf",
         "Expecting a message string or string resource id as parameter instead of a 'Double'!"},
        {QVariant::fromValue(1.5f),
         {},
         0x80040003u,
         "sprintf",
         "Expecting a message string or string resource id as parameter instead of a 'Single'!"},
        {QDateTime(QDate(2024, 1, 1), QTime(0, 0)),
         {},
         0x80040003u,
         "sprintf",
         "Expecting a message string or string resource id as parameter instead of a 'Date'!"},
        {true,
         {},
         0x80040003u,
         "sprintf",
         "Expecting a message string or string resource id as parameter instead of a 'Boolean'!"},
    };
    for (const ErrorCase &c : cases) {
        try {
            const QString out = res.sprintf(c.message, c.values);
            // Reached only when nothing was thrown; without it a case that wrongly succeeds would
            // pass unnoticed.
            ADD_FAILURE() << "no error, got " << out.toStdString();
        } catch (const ProgramError &e) {
            EXPECT_EQ(e.number(), c.number) << c.description.toStdString();
            EXPECT_EQ(e.source(), c.source);
            EXPECT_EQ(e.description(), c.description);
        }
    }
}

TEST_F(SprintfTest, ValuesInTheGermanLocale)
{
    // This replaces the locale from SetUp; TearDown restores the saved one in either case. In a
    // pattern the point and comma keep their roles, and only the output follows the locale:
    // "[0.00]" gives "3,50".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(res.sprintf("[*] / [0.00] / [#,##0]", {12.4, 3.5, 1234567}),
              "12,4 / 3,50 / 1.234.567");
    EXPECT_EQ(res.sprintf("[*]", {QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))}),
              "05.03.24 14:07:09");
}

TEST(SprintfWithoutLibrary, NumberedMessagesAreEmpty)
{
    // Nothing is loaded here, so a number finds no text and gives an empty result instead of an
    // error, while a literal message is still formatted.
    Resources none;
    EXPECT_EQ(none.sprintf(94, {"x"}), "");
    EXPECT_EQ(none.sprintf("literal [*]", {"works"}), "literal works");
}

} // namespace
