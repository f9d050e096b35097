/*
 * Checks how the text of a daytime server becomes a date value, first by its form alone and then
 * by its date. ParseDaytimeAnswer reads the text by the server's type and gives 0 for no time;
 * DaytimeAnswerTime also turns down days outside a 30-year range that starts at DaytimeFirstDay().
 * Both depend on state the fixture sets up: two-digit years are read against its clock, and the
 * range starts on its first day. No network is used here.
 */
#include "TimeToolsFixture.h"

#include "services/ProgramVersion.h"
#include "timetools/DaytimeAnswer.h"

namespace {

using DaytimeAnswer = TimeToolsTest;

TEST_F(DaytimeAnswer, AnswersOfTheThreeTypes)
{
    // The day number is not held against the date: "1 30-01-02" is a good answer for 2030. A zone
    // is required for type 2 but not applied, so 16:12:34 CET stays 16:12:34.
    struct Case {
        const char *answer;
        int16_t type;
        double value; // 0: no time
    } cases[] = {
        // Type 0: day number, YY-MM-DD, HH:MM:SS, further fields (UTC).
        {"51892 00-12-14 18:13:00 00 0 0 820.1 UTC(NIST) *\r\n", 0, dateValue(2000, 12, 14, 18, 13)},
        {"51543 99-12-31 23:59:59 00 0 0  50.0 UTC(NIST) *", 0, dateValue(1999, 12, 31, 23, 59, 59)},
        {"61025  26-12-16  15:12:34 00 0 0 123.4 UTC(NIST) *", 0, dateValue(2026, 12, 16, 15, 12, 34)},
        {"1 30-01-02 03:04:05", 0, dateValue(2030, 1, 2, 3, 4, 5)},
        {"1 55-06-01 00:00:00", 0, dateValue(2055, 6, 1)},
        {"1 56-06-01 00:00:00", 0, dateValue(1956, 6, 1)},
        {"1 2026-06-01 00:00:00", 0, dateValue(2026, 6, 1)},
        // Type 1: weekday month day time year (the server's local time).
        {"Wed Dec 16 15:12:34 2026\r\n", 1, dateValue(2026, 12, 16, 15, 12, 34)},
        {"Tue Dec  1 09:05:00 2026\r\n", 1, dateValue(2026, 12, 1, 9, 5)},
        {"Sun Okt 4 10:00:00 2026", 1, dateValue(2026, 10, 4, 10)},
        {"Fr Mai 1 10:00:00 2026", 1, dateValue(2026, 5, 1, 10)},
        {"Thursday Dec. 17 10:00:00 2026", 1, dateValue(2026, 12, 17, 10)},
        {"  Mon Feb 29 12:00:00 2028  ", 1, dateValue(2028, 2, 29, 12)},
        // Type 2: weekday month day time zone year.
        {"Wed Dec 16 16:12:34 CET 2026\r\n", 2, dateValue(2026, 12, 16, 16, 12, 34)},
        {"Mi Mrz 4 16:12:34 MEZ 2026", 2, dateValue(2026, 3, 4, 16, 12, 34)},
        // Cut-off, garbled and empty answers are no time.
        {"", 0, 0},
        {"", 1, 0},
        {"51892 00-12-14", 0, 0},
        {"51892 00-12-14 18:1", 0, 0},
        {"51892 00-12 18:13:00", 0, 0},
        {"51892 xx-12-14 18:13:00", 0, 0},
        {"51892 00-13-14 18:13:00", 0, 0},
        {"51892 00-02-30 18:13:00", 0, 0},
        {"51892 00-12-14 25:00:00", 0, 0},
        {"51892 00-12-14 18:13:00x", 0, 0},
        {"Wed Dec 16 15:12:34 20", 1, 0},
        {"Wed Dec 16 15:12:34", 1, 0},
        {"Wed Dec 16 15:12", 1, 0},
        {"Wed Foo 16 15:12:34 2026", 1, 0},
        {"Wed Dec 1a 15:12:34 2026", 1, 0},
        {"Wed Dec 16 15:12:34 CET", 2, 0},
        {"Wed Dec 16 15:12:34 2026", 2, 0},
        {"\x01\x02\xff garbage", 1, 0},
        // Unknown types.
        {"Wed Dec 16 15:12:34 2026", 3, 0},
        {"51892 00-12-14 18:13:00", -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " answer \"" << c.answer << "\"");
        // fromLatin1 turns each byte into one character, so "\xff" reaches the parser as it is,
        // where UTF-8 decoding would replace it.
        EXPECT_EQ(ParseDaytimeAnswer(QString::fromLatin1(c.answer), c.type), c.value);
    }
}

TEST_F(DaytimeAnswer, TwoDigitYearsSlideWithTheCurrentYear)
{
    // The window runs from 70 years back to 29 years ahead. In 2026 that is 1956 to 2055, so 55
    // gives 2055 and 56 gives 1956; in 2099 it is 2029 to 2128.
    struct Case {
        int twoDigits, currentYear, year;
    } cases[] = {
        {0, 2026, 2000}, {99, 2026, 1999}, {29, 2026, 2029}, {30, 2026, 2030},
        {55, 2026, 2055}, {56, 2026, 1956}, {30, 2035, 2030}, {64, 2035, 2064},
        {65, 2035, 1965}, {0, 2099, 2100}, {28, 2099, 2128}, {29, 2099, 2029},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TwoDigitYear(c.twoDigits, c.currentYear), c.year)
            << c.twoDigits << " in " << c.currentYear;
    // The window follows the computer's clock.
    m_clock->setUtc(utcAt(2080, 6, 1));
    // In 2080 the window is 2010 to 2109: 05 can be 2105, but 10 would be 2110, one year too far,
    // and so becomes 2010.
    EXPECT_EQ(ParseDaytimeAnswer("1 05-06-01 00:00:00", 0), dateValue(2105, 6, 1));
    EXPECT_EQ(ParseDaytimeAnswer("1 10-06-01 00:00:00", 0), dateValue(2010, 6, 1));
}

// The fixture's servers may tell days from 1 January 2026 to 1 January 2056.
TEST_F(DaytimeAnswer, TimesFarOffAreNoTime)
{
    // Both end days count in full: 23:59:59 on 1 January 2056 is still a time, midnight after it
    // is not. "99" reads as 1999 and fails as too early.
    struct Case {
        const char *answer;
        int16_t type;
        double value; // 0: no time
    } cases[] = {
        {"Thu Jan  1 00:00:00 2026", 1, dateValue(2026, 1, 1)},
        {"Wed Dec 31 23:59:59 2025", 1, 0},
        {"Mon Jan  1 12:00:00 1800", 1, 0},
        {"Fri Jan  1 00:00:00 0100", 1, 0},
        {"1 99-12-31 23:59:59", 0, 0},
        {"1 2026-06-01 00:00:00", 0, dateValue(2026, 6, 1)},
        {"Sat Jan  1 23:59:59 2056", 1, dateValue(2056, 1, 1, 23, 59, 59)},
        {"Sun Jan  2 00:00:00 CET 2056", 2, 0},
        {"Fri Dec 31 23:59:59 9999", 1, 0},
        {"garbage", 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(DaytimeAnswerTime(QString::fromLatin1(c.answer), c.type), c.value);
    }
    // The form alone is a time.
    EXPECT_EQ(ParseDaytimeAnswer("Mon Jan  1 12:00:00 1800", 1), dateValue(1800, 1, 1, 12));
}

TEST_F(DaytimeAnswer, OutsideTestsTheFirstDayIsTheBuildsDay)
{
    const QDate built = buildDay();
    ASSERT_TRUE(built.isValid());
    EXPECT_LE(built, QDateTime::currentDateTimeUtc().date());
    EXPECT_EQ(m_firstDay, built);
    // Moves the start of the range from the fixture's day to the build's day; DaytimeFirstDay()
    // gives a reference, so the assignment holds for the calls below.
    DaytimeFirstDay() = built;
    // Four-digit years keep the two-digit window out of this test: 30 years ahead is beyond its
    // 29, and with a clock in 2026 "56" would be read as 1956.
    const auto answer = [](QDate day) {
        return QStringLiteral("1 %1 00:00:00").arg(day.toString(QStringLiteral("yyyy-MM-dd")));
    };
    EXPECT_EQ(DaytimeAnswerTime(answer(built), 0), DateValue::fromDate(built));
    EXPECT_EQ(DaytimeAnswerTime(answer(built.addDays(-1)), 0), 0);
    EXPECT_NE(DaytimeAnswerTime(answer(built.addYears(30)), 0), 0);
    EXPECT_EQ(DaytimeAnswerTime(answer(built.addYears(30).addDays(1)), 0), 0);
}

TEST_F(DaytimeAnswer, MonthNames)
{
    struct Case {
        const char *token;
        int month;
    } cases[] = {
        {"Jan", 1},  {"feb", 2}, {"MAR", 3},  {"Apr", 4},  {"May", 5},   {"Jun", 6},
        {"Jul", 7},  {"Aug", 8}, {"Sep", 9},  {"Oct", 10}, {"Nov", 11},  {"Dec", 12},
        {"Mrz", 3},  {"Mai", 5}, {"Okt", 10}, {"Dez", 12}, {"Dec.", 12}, {"December", 12},
        {"März", 0}, {"", 0},    {"12", 0},   {"Xyz", 0},
    };
    for (const Case &c : cases) {
        // MonthNameToNumber rewrites its argument, so each case needs a string of its own: "Dec."
        // becomes "12", while a name it does not know, such as "Xyz", gives 0 and is left as it
        // was.
        QString token = QString::fromUtf8(c.token);
        EXPECT_EQ(MonthNameToNumber(token), c.month) << c.token;
        EXPECT_EQ(token, c.month ? QString::number(c.month) : QString::fromUtf8(c.token));
    }
}

} // namespace
