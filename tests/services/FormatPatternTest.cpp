/*
 * Checks Format and DefaultText against tables that give the expected text in US English and in
 * German. Each table goes through runBoth, which sets the default locale and calls the function
 * under test through viaFormat or viaDefault. Both functions take no locale argument and have to
 * pick up the default in force at the moment of the call. The default belongs to the whole
 * process, so the fixture saves it before each test and restores it afterwards.
 */
#include "services/FormatPattern.h"

#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

// One value and pattern with the text expected in each locale. Tables for DefaultText leave the
// pattern empty, as viaDefault does not use it.
struct Case {
    QVariant value;
    QString pattern;
    QString english;
    QString german;
};

class Locales : public ::testing::Test {
protected:
    void SetUp() override { saved = QLocale(); }
    void TearDown() override { QLocale::setDefault(saved); }

    // Runs the whole table in English first and then in German. A plain function pointer is enough
    // for fn because the adapters below need nothing but the case.
    void runBoth(const std::vector<Case> &cases, QString (*fn)(const Case &))
    {
        for (const bool german : {false, true}) {
            // Language and country are both fixed, so the settings of the machine running the
            // tests have no influence on separators, names or date order.
            QLocale::setDefault(german ? QLocale(QLocale::German, QLocale::Germany)
                                       : QLocale(QLocale::English, QLocale::UnitedStates));
            for (const Case &c : cases)
                EXPECT_EQ(fn(c), german ? c.german : c.english)
                    << (german ? "de: " : "en: ") << c.value.toString().toStdString() << " '"
                    << c.pattern.toStdString() << "'";
        }
    }

    QLocale saved;
};

QString viaFormat(const Case &c)
{
    return Format(c.value, c.pattern);
}
QString viaDefault(const Case &c)
{
    return DefaultText(c.value);
}

// Day, month, minute and second are single digits, so padding shows, and the hour is past noon, so
// 12-hour and 24-hour forms differ.
const QDateTime kWhen(QDate(2024, 3, 5), QTime(14, 7, 9)); // a Tuesday

TEST_F(Locales, NumberPatterns)
{
    // The section is chosen by the value before rounding, so 0.001 takes the positive section and
    // prints "0" rather than "zero". The negative section gets the value without its sign, which
    // is why its pattern supplies the brackets. Without such a section the minus goes in front of
    // everything, even a literal "$". Text that is no number passes through unchanged, true counts
    // as -1, and a date counts as its day number.
    runBoth(
        {
            {12.4, "0", "12", "12"},
            {12.5, "0", "13", "13"}, // halves away from zero
            {2.5, "0", "3", "3"},
            {-12.5, "0", "-13", "-13"},
            {3.5, "0.00", "3.50", "3,50"},
            {7, "000", "007", "007"},
            {1234, "##0.00", "1234.00", "1234,00"},
            {999.994, "##0.00", "999.99", "999,99"},
            {999.995, "##0.00", "1000.00", "1000,00"},
            {1.255, "0.00", "1.26", "1,26"},
            {0.5, "0.00", "0.50", "0,50"},
            {0.5, "#.00", ".50", ",50"},
            {5, "#.##", "5.", "5,"},
            {1.5, "0.0#", "1.5", "1,5"},
            {1.25, "0.0#", "1.25", "1,25"},
            {0, "#", "", ""},
            {0, "0", "0", "0"},
            {1234567.891, "#,##0.00", "1,234,567.89", "1.234.567,89"},
            {123, "#,##0", "123", "123"},
            {1234567, "#,##0,", "1,235", "1.235"}, // one comma at the end: thousands
            {1234567, "0,,", "1", "1"},            // two: millions
            {0.256, "0%", "26%", "26%"},
            {0.256, "0.0%", "25.6%", "25,6%"},
            {1234.5, "$#,##0.00", "$1,234.50", "$1.234,50"},
            {-1234.5, "$#,##0.00", "-$1,234.50", "-$1.234,50"},
            {5, "0 \"ms\"", "5 ms", "5 ms"},
            {5, "\"Total: \"0 \\k\\g", "Total: 5 kg", "Total: 5 kg"},
            {5, "0 \"0#.,;\"", "5 0#.,;", "5 0#.,;"},
            {1e20, "0", "100000000000000000000", "100000000000000000000"},
            {123456789012345678.0, "#,##0", "123,456,789,012,346,000", "123.456.789.012.346.000"},
            {-0.001, "0.00", "0.00", "0,00"}, // no "-0.00"
            // sections: positive; negative; zero
            {5, "0;(0)", "5", "5"},
            {-5, "0;(0)", "(5)", "(5)"},
            {0, "0;(0);\\z\\e\\r\\o", "zero", "zero"},
            {0.001, "0;(0);\"zero\"", "0", "0"},
            {-5, "0;;\"zero\"", "-5", "-5"}, // an empty section takes the first
            {0, "0.0;(0.0);", "0.0", "0,0"},
            // values of other kinds
            {true, "0", "-1", "-1"},
            {false, "0.0", "0.0", "0,0"},
            {"abc", "0.00", "abc", "abc"},
            {QDate(2024, 3, 5), "0", "45356", "45356"},
            {QVariant::fromValue<qint64>(-42), "000", "-042", "-042"},
            // an empty pattern is the default text
            {12.4, "", "12.4", "12,4"},
        },
        viaFormat);
}

// The slash stands for the locale's date separator and turns into a dot in German, while a dot in
// the pattern stays as it is. An AM/PM or A/P mark switches the hours to the 12-hour clock
// wherever it stands, so 14 becomes 2 and half past midnight becomes 12:30. The mark keeps the
// letter case of the pattern, although DD and YYYY work like dd and yyyy.
TEST_F(Locales, DatePatterns)
{
    // Day of the year 65 is 31 + 29 + 5, as 2024 is a leap year. A plain number given to a date
    // pattern is read as a day number with the time in its fraction, also before the epoch: -1.25
    // is day -1 at 06:00. A value without a time prints as midnight, and text that is no date is
    // returned unchanged.
    runBoth(
        {
            {kWhen, "d", "5", "5"},
            {kWhen, "dd", "05", "05"},
            {kWhen, "ddd", "Tue", "Di"},
            {kWhen, "dddd", "Tuesday", "Dienstag"},
            {kWhen, "ddddd", "3/5/24", "05.03.24"},
            {kWhen, "m", "3", "3"},
            {kWhen, "mm", "03", "03"},
            {kWhen, "mmm", "Mar", "Mär"},
            {kWhen, "mmmm", "March", "März"},
            {kWhen, "yy", "24", "24"},
            {kWhen, "yyyy", "2024", "2024"},
            {kWhen, "y", "65", "65"}, // day of the year
            {kWhen, "q", "1", "1"},
            {kWhen, "w", "3", "3"}, // Sunday is 1
            {kWhen, "ww", "10", "10"},
            {kWhen, "h", "14", "14"},
            {kWhen, "hh:mm:ss", "14:07:09", "14:07:09"}, // m after h: minutes
            {kWhen, "hh:nn", "14:07", "14:07"},
            {kWhen, "n s", "7 9", "7 9"},
            {kWhen, "mm:ss", "03:09", "03:09"}, // no hour before: the month
            {kWhen, "h:nn AM/PM", "2:07 PM", "2:07 PM"},
            {kWhen, "hh:nn am/pm", "02:07 pm", "02:07 pm"},
            {kWhen, "h A/P", "2 P", "2 P"},
            {QDateTime(QDate(2024, 3, 5), QTime(0, 30)), "h:nn AM/PM", "12:30 AM", "12:30 AM"},
            {QDateTime(QDate(2024, 3, 5), QTime(12, 0)), "h a/p", "12 p", "12 p"},
            {kWhen, "dd/mm/yyyy", "05/03/2024", "05.03.2024"},
            {kWhen, "dd.mm.yyyy", "05.03.2024", "05.03.2024"},
            {kWhen, "dddd, d. mmmm yyyy", "Tuesday, 5. March 2024", "Dienstag, 5. März 2024"},
            {kWhen, "\"Day\" d", "Day 5", "Day 5"},
            {kWhen, "d \\d", "5 d", "5 d"},
            {kWhen, "DD.MM.YYYY", "05.03.2024", "05.03.2024"},
            {kWhen, "ttttt", "2:07:09 PM", "14:07:09"},
            {kWhen, "c", "3/5/24 2:07:09 PM", "05.03.24 14:07:09"},
            {QDate(2024, 3, 5), "dd.mm.yy hh:nn", "05.03.24 00:00", "05.03.24 00:00"},
            {QTime(9, 5, 3), "hh:nn:ss", "09:05:03", "09:05:03"},
            // day numbers: days since 1899-12-30, the fraction the time of day
            {45356.5, "dd.mm.yyyy hh:nn", "05.03.2024 12:00", "05.03.2024 12:00"},
            {-1.25, "yyyy-mm-dd hh:nn", "1899-12-29 06:00", "1899-12-29 06:00"},
            {"text", "dd.mm.yyyy", "text", "text"},
        },
        viaFormat);
}

// Numbers show up to 15 significant digits, which hides the binary error in 0.1 + 0.2, and carry
// no grouping marks. Very large or small ones switch to an exponent of at least two digits,
// whereas Format with "0" writes 1e20 in full.
TEST_F(Locales, DefaultText)
{
    // A time of midnight is left out of the text, and so is the date when it is 1899-12-30, day
    // zero, because the value then stands for a time alone. True and False stay English in both
    // locales.
    runBoth(
        {
            {12.4, {}, "12.4", "12,4"},
            {1234567.5, {}, "1234567.5", "1234567,5"},
            {0.1 + 0.2, {}, "0.3", "0,3"},
            {1.0 / 3, {}, "0.333333333333333", "0,333333333333333"},
            {1e20, {}, "1E+20", "1E+20"},
            {0.00001, {}, "1E-05", "1E-05"},
            {-3, {}, "-3", "-3"},
            {4000000000u, {}, "4000000000", "4000000000"},
            {true, {}, "True", "True"},
            {false, {}, "False", "False"},
            {"text", {}, "text", "text"},
            {QVariant(), {}, "", ""},
            {QDate(2024, 3, 5), {}, "3/5/24", "05.03.24"},
            {QTime(14, 7, 9), {}, "2:07:09 PM", "14:07:09"},
            {kWhen, {}, "3/5/24 2:07:09 PM", "05.03.24 14:07:09"},
            {QDateTime(QDate(2024, 3, 5), QTime(0, 0)), {}, "3/5/24", "05.03.24"},
            {QDateTime(QDate(1899, 12, 30), QTime(14, 7, 9)), {}, "2:07:09 PM", "14:07:09"},
        },
        viaDefault);
}

} // namespace
