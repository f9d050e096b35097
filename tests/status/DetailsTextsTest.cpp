/*
 * Checks how a record split at "|" becomes the texts of the details window, and how durations are
 * written. A value's position is not its field's position, so the expectations go by the index of
 * the value. What is absent or no usable number becomes "unbekannt", except value 6, which falls
 * back to "0".
 */
#include "StatusTestSupport.h"

#include "status/DetailsTexts.h"

#include <QFile>

namespace {

class DetailsTextsTest : public StatusTest {};

TEST_F(DetailsTextsTest, DurationTexts)
{
    // A leading space appears from 32767 seconds on, and whole days are split off from 86400.
    // Rounding comes first: 3725.5 goes up to 3726, but 32766.5 goes down to 32766 and so gets no
    // space. 200000 is 2 days (172800) plus 27200 seconds, which is 07:33:20.
    const struct {
        double seconds;
        const char *text;
    } cases[] = {
        {3725, "01:02:05"},         {32766, "09:06:06"},         {32767, " 09:06:07"},
        {40000, " 11:06:40"},       {86400, "1 days 00:00:00"},  {86420, "1 days 00:00:20"},
        {90061, "1 days 01:01:01"}, {3725.5, "01:02:06"}, // halves to even
        {32766.5, "09:06:06"},      {200000, "2 days 07:33:20"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DetailsTexts::durationText(c.seconds), c.text) << c.seconds;
}

TEST_F(DetailsTextsTest, ValuesOfAFullRecord)
{
    QFile f(fixturePath(QStringLiteral("details/record.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Trimming takes off a line end that would otherwise stick to the last field.
    const QStringList fields = QString::fromLatin1(f.readAll()).trimmed().split(QLatin1Char('|'));
    ASSERT_EQ(fields.size(), 31);
    const auto v = DetailsTexts::values(fields);
    // Entry 21 is filled from the result itself, so the loop below passes it whatever it holds;
    // the two checks after the loop are the real test, and they leave the year's form open.
    const QString expected[DetailsTexts::kValues] = {
        "6",          "5",
        "4",          "3",
        "2",          "1",
        "0",          "1200",
        "3400",       "12%",
        "35%",        "1,46MB",
        "19,53MB",    "57600",
        "0",          "WORK",
        "",           "10.1.2.3",
        "modem0",     "modem",
        "Provider",   v[21] /* the general date, checked below */,
        "01:02:05",   " 11:06:40",
        "anna",       "",
        "0191234567", "HOME"};
    for (int i = 0; i < DetailsTexts::kValues; ++i)
        EXPECT_EQ(v[i], expected[i]) << "DUN1(" << i << ")";
    EXPECT_TRUE(v[21].startsWith(QStringLiteral("31.12."))) << v[21].toStdString();
    EXPECT_TRUE(v[21].endsWith(QStringLiteral(" 12:00:00"))) << v[21].toStdString();
    for (const QString &text : v)
        EXPECT_FALSE(text.contains(QStringLiteral("geheim")));
}

TEST_F(DetailsTextsTest, ShortRecordsAndBadNumbersShowUnknown)
{
    // Only 15 fields, so values taken from later ones have nothing to read. "abc" is field 1 but
    // value 11.
    QStringList fields = {"0", "abc", "100", "1", "2", "3",     "4",    "5",
                          "6", "7",   "8",   "x", "",  "33600", "1e400"};
    const auto v = DetailsTexts::values(fields);
    EXPECT_EQ(v[11], "unbekannt"); // bytes sent "abc"
    EXPECT_EQ(v[12], "100 Byte");
    EXPECT_EQ(v[10], "unbekannt"); // compression in "x"
    EXPECT_EQ(v[9], "unbekannt");  // compression out ""
    EXPECT_EQ(v[22], "unbekannt"); // duration beyond any number
    EXPECT_EQ(v[20], "unbekannt"); // no connection name field
    EXPECT_EQ(v[21], "unbekannt");
    EXPECT_EQ(v[6], "0");
    const auto none = DetailsTexts::values({});
    for (int i = 0; i < DetailsTexts::kValues; ++i)
        EXPECT_EQ(none[i], i == 6 ? QStringLiteral("0") : QStringLiteral("unbekannt")) << i;
    // A null string has to give no fields; a plain split would give one empty field.
    EXPECT_TRUE(DetailsTexts::fields(QString()).isEmpty());
}

TEST_F(DetailsTextsTest, InitialValues)
{
    // 12 and 13 are the two sides of the change from "0" to "unbekannt".
    EXPECT_EQ(DetailsTexts::initialValue(0), "0");
    EXPECT_EQ(DetailsTexts::initialValue(12), "0");
    EXPECT_EQ(DetailsTexts::initialValue(13), "unbekannt");
    EXPECT_EQ(DetailsTexts::initialValue(27), "unbekannt");
}
} // namespace
