/*
 * Checks numbers and other values turned into text, and text read back as numbers, in the user's
 * number format. That format is the default QLocale, which is shared by the whole process, so the
 * tests set it through a scope object before they call formatNumber, parseNumber or valueText.
 */
#include "services/NumberText.h"

#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

struct LocaleScope {
    explicit LocaleScope(QLocale::Language language, QLocale::Country country)
    {
        QLocale::setDefault(QLocale(language, country));
    }
    // Goes back to the C locale, not to the one before. A nested scope would therefore leave the
    // outer one without its language.
    ~LocaleScope() { QLocale::setDefault(QLocale::c()); }
};

} // namespace

TEST(NumberText, FormatsInTheUserNumberFormatWithoutGrouping)
{
    // digits counts significant digits. The sum 0.1 + 0.2 is slightly above 0.3 in a double, and
    // 15 digits round that away. 1e15 has 16 digits before the point and switches to the exponent
    // form, while 123456789012345 just fits. A float is exact to about 7 digits, hence the 7 for
    // 0.1f.
    struct Case {
        double value;
        int digits;
        const char *english;
        const char *german;
    } cases[] = {
        {12.5, 15, "12.5", "12,5"},
        {-2.5, 15, "-2.5", "-2,5"},
        {1234567.25, 15, "1234567.25", "1234567,25"},
        {100, 15, "100", "100"},
        {0, 15, "0", "0"},
        {1.0 / 3, 15, "0.333333333333333", "0,333333333333333"},
        {0.1 + 0.2, 15, "0.3", "0,3"},
        {1e15, 15, "1E+15", "1E+15"},
        {123456789012345.0, 15, "123456789012345", "123456789012345"},
        {0.1f, 7, "0.1", "0,1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.english);
        {
            LocaleScope en(QLocale::English, QLocale::UnitedStates);
            EXPECT_EQ(formatNumber(c.value, c.digits), c.english);
            // Compares with the number the text stands for, not with the original value, since a
            // third loses digits when written. -99 makes a refused text fail.
            EXPECT_EQ(parseNumber(formatNumber(c.value, c.digits)).value_or(-99),
                      QLocale().toDouble(c.english));
        }
        LocaleScope de(QLocale::German, QLocale::Germany);
        EXPECT_EQ(formatNumber(c.value, c.digits), c.german);
    }
    LocaleScope de(QLocale::German, QLocale::Germany);
    EXPECT_EQ(formatNumber(qint64(-1234567)), "-1234567");
}

TEST(NumberText, ParsesOnlyNumbersOfTheUserNumberFormat)
{
    // In German the point groups thousands: "1.000,5" is 1000.5, but "12.5" is refused because no
    // three digits follow the point. Blanks around a number do no harm; a letter behind it does.
    struct Case {
        const char *text;
        std::optional<double> english;
        std::optional<double> german;
    } cases[] = {
        {"12,5", std::nullopt, 12.5},
        {"12.5", 12.5, std::nullopt},
        {" 7 ", 7, 7},
        {"-3", -3, -3},
        {"1e3", 1000, 1000},
        {"1.000,5", std::nullopt, 1000.5},
        {"XXX", std::nullopt, std::nullopt},
        {" ", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"12a", std::nullopt, std::nullopt},
        {"True", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        {
            LocaleScope en(QLocale::English, QLocale::UnitedStates);
            EXPECT_EQ(parseNumber(c.text), c.english);
        }
        LocaleScope de(QLocale::German, QLocale::Germany);
        EXPECT_EQ(parseNumber(c.text), c.german);
    }
}

TEST(NumberText, GivesTheTextOfAnyValue)
{
    LocaleScope de(QLocale::German, QLocale::Germany);
    // Booleans stay English under the German locale, while 2.25 gets its comma. A time of midnight
    // is left out. 1899-12-30 is day zero of OLE dates, so only the time is shown.
    struct Case {
        QVariant value;
        QString text;
    } cases[] = {
        {true, "True"},
        {false, "False"},
        {QVariant(), ""},
        {QString("abc"), "abc"},
        {42, "42"},
        {QVariant::fromValue<short>(-7), "-7"},
        {QVariant::fromValue<qint64>(5000000000LL), "5000000000"},
        {2.25, "2,25"},
        {QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), "05.03.24 14:07:09"},
        {QDateTime(QDate(2024, 3, 5), QTime(0, 0)), "05.03.24"},
        {QDateTime(QDate(1899, 12, 30), QTime(6, 30)), "06:30:00"},
        {QDate(2024, 12, 24), "24.12.24"},
        {QTime(23, 59, 58), "23:59:58"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(valueText(c.value), c.text);
    }
}
