/*
 * Checks the small text helpers: cutting tokens, ending a path with a slash, cutting at a null
 * character, and writing byte counts and times. The formatting results depend on the default
 * locale and on the running mod1000 setting, both shared by the whole process. Two guard types set
 * these for one scope, so one test does not affect the next.
 */
#include "services/TextHelpers.h"
#include "services/AppState.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

struct LocaleGuard {
    // The member is initialised before the body runs, so old holds the previous locale.
    explicit LocaleGuard(const QLocale &l) : old(QLocale()) { QLocale::setDefault(l); }
    ~LocaleGuard() { QLocale::setDefault(old); }
    QLocale old;
};

struct Mod1000Guard {
    explicit Mod1000Guard(bool on) { RunningSettings().mod1000 = on; }
    // Leaves the setting false, whatever it was before.
    ~Mod1000Guard() { RunningSettings().mod1000 = false; }
};

} // namespace

TEST(TextHelpers, CutToken)
{
    struct Case {
        QString text, delimiter, token, rest;
    } cases[] = {
        {"a,b,c", ",", "a", "b,c"},
        {"abc", ",", "abc", ""},
        {"a::b::c", "::", "a", "b::c"}, // a longer delimiter is removed whole
        {",b", ",", "", "b"},
        {"a,", ",", "a", ""},
        {"aXbxc", "x", "aXb", "c"}, // case counts
        {"abc", "", "", "abc"},     // empty delimiter
        {"", ",", "", ""},
    };
    for (const Case &c : cases) {
        // CutToken shortens the text it is given, so it works on a copy and the case stays usable
        // in the failure message.
        QString text = c.text;
        EXPECT_EQ(CutToken(text, c.delimiter), c.token) << c.text.toStdString();
        EXPECT_EQ(text, c.rest) << c.text.toStdString();
    }
}

TEST(TextHelpers, AddBackslashAndStripNull)
{
    EXPECT_EQ(AddBackslash(QString("/home/u")), "/home/u/");
    EXPECT_EQ(AddBackslash(QString("/home/u/")), "/home/u/");
    EXPECT_EQ(AddBackslash(QString()), "/");
    // A variable is changed in place as well as returned.
    QString inPlace = "/data";
    EXPECT_EQ(AddBackslash(inPlace), "/data/");
    EXPECT_EQ(inPlace, "/data/");

    EXPECT_EQ(StripNull(QString("name") + QChar(0) + "junk"), "name");
    EXPECT_EQ(StripNull(QString(QChar(0))), "");
    // Without a null character the result is empty, not the whole text.
    EXPECT_EQ(StripNull("no terminator"), "");
}

TEST(TextHelpers, FormatBytes)
{
    LocaleGuard locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    // The unit is chosen by comparing with powers of 1000, even when the division uses 1024. So
    // 1023999 stays below a million and becomes 1023999 / 1024 = 999.999, written as 1000.00kB.
    struct Case {
        double count;
        bool mod1000;
        const char *text;
    } cases[] = {
        {0, false, "0 Byte"},
        {999, false, "999 Byte"},
        {999.4, false, "999 Byte"},
        {1000, false, "0.98kB"}, // tested against 1000, divided by 1024
        {1000, true, "1.00kB"},
        {1023, false, "1.00kB"},
        {1024, false, "1.00kB"},
        {1536, false, "1.50kB"},
        {1048576, false, "1.00MB"},
        {999999, true, "1000.00kB"}, // the test comes before the rounding
        {1000000, true, "1.00MB"},
        {1023999, false, "1000.00kB"},
        {1073741824, false, "1.00GB"},
        {5000000000000.0, false, "4656.61GB"}, // no fourth unit
        {-5, false, "-5 Byte"},
    };
    for (const Case &c : cases) {
        Mod1000Guard mod(c.mod1000);
        EXPECT_EQ(FormatBytes(c.count), c.text) << c.count << (c.mod1000 ? " /1000" : " /1024");
    }
}

TEST(TextHelpers, FormatBytesUsesTheUsersDecimalSeparator)
{
    LocaleGuard locale{QLocale(QLocale::German, QLocale::Germany)};
    EXPECT_EQ(FormatBytes(1048576), "1,00MB");
    EXPECT_EQ(FormatBytes(5000000000000.0), "4656,61GB"); // no grouping
}

TEST(TextHelpers, FormatSeconds)
{
    LocaleGuard locale{QLocale(QLocale::German, QLocale::Germany)};
    // Seconds are rounded first, so 59.6 becomes one minute, and whole days fall away: 90000 -
    // 86400 leaves 3600, one hour. The sign is kept even when the value rounds to zero.
    struct Case {
        double seconds;
        const char *text;
    } cases[] = {
        {0, "00:00:00"},     {3725, "01:02:05"},  {-61, "-00:01:01"},
        {90000, "01:00:00"}, {86399, "23:59:59"}, {86400, "00:00:00"},
        {59.6, "00:01:00"},  {-0.2, "-00:00:00"}, {1e12, "01:46:40"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatSeconds(c.seconds), c.text) << c.seconds;
}

TEST(TextHelpers, FormatSecondsInATwelveHourLocale)
{
    LocaleGuard locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    EXPECT_EQ(FormatSeconds(0), "12:00:00 AM");
    EXPECT_EQ(FormatSeconds(3725), "1:02:05 AM");
    // 46800 seconds are 13 hours, so the clock shows 1 PM and the minus sign goes in front.
    EXPECT_EQ(FormatSeconds(-46800), "-1:00:00 PM");
}
