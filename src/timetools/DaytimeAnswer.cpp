/*
 * Turns a daytime server's line of text into a date value, with 0 as the one sign for any failure.
 * The line is cut at blanks into a fixed number of fields; month names become numbers, two-digit
 * years get a century, and the parts are checked as digits and then as a real date and time.
 * ParseDaytimeAnswer judges form alone, and DaytimeAnswerTime adds the window of plausible days,
 * so code that sets a clock goes through the latter.
 */
#include "DaytimeAnswer.h"

#include "platform/system/TimeZoneInformation.h"
#include "services/DateValue.h"
#include "services/ProgramVersion.h"

#include <QDate>
#include <QStringList>
#include <QTime>

#include <optional>

namespace {
// The next field: the rest trimmed of blanks at both ends, up to its first blank.
QString cutField(QString &rest)
{
    rest = rest.trimmed();
    const qsizetype blank = rest.indexOf(QLatin1Char(' '));
    if (blank < 0) {
        QString field = rest;
        rest.clear();
        return field;
    }
    QString field = rest.left(blank);
    rest = rest.mid(blank + 1);
    return field;
}

// Gives exactly count fields: when the text runs out, the missing ones are empty strings. The
// parser may therefore index without checking, and an empty field fails later as a number or a
// time.
QStringList cutFields(const QString &answer, int count)
{
    QString rest = answer;
    QStringList fields;
    for (int i = 0; i < count; ++i)
        fields << cutField(rest);
    return fields;
}

// A whole number of digits only, white space around it ignored.
std::optional<int> wholeNumber(const QString &text, int maxDigits)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > maxDigits)
        return std::nullopt;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    return t.toInt();
}

// "H:MM:SS" with one or two digits per part.
QTime timeOfDay(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() != 3)
        return {};
    const auto h = wholeNumber(parts[0], 2), m = wholeNumber(parts[1], 2),
               s = wholeNumber(parts[2], 2);
    if (!h || !m || !s)
        return {};
    return QTime(*h, *m, *s);
}

double dateAndTime(std::optional<int> year, std::optional<int> month, std::optional<int> day,
                   const QTime &time)
{
    if (!year || !month || !day || !time.isValid())
        return 0;
    const QDate date(*year, *month, *day);
    if (!date.isValid())
        return 0;
    return DateValue::fromDateTime(date, time);
}

int currentYear()
{
    return TimeZoneSource::instance().localNow().date().year();
}
} // namespace

// With year 2024 the window starts at 1954: 54 gives 1954, while 53 gives 1953, lies before the
// start and moves on to 2053.
int32_t TwoDigitYear(int32_t twoDigits, int32_t year)
{
    const int32_t first = year - 70;
    int32_t y = first - first % 100 + twoDigits;
    if (y < first)
        y += 100;
    return y;
}

double ParseDaytimeAnswer(const QString &answer, int16_t Type)
{
    if (Type == 0) {
        const QStringList f = cutFields(answer, 3);
        const QStringList ymd = f[1].split(QLatin1Char('-'));
        if (ymd.size() != 3)
            return 0;
        std::optional<int> year = wholeNumber(ymd[0], 4);
        // One or two digits get their century here; a longer year is taken as written.
        if (year && ymd[0].trimmed().size() <= 2)
            year = TwoDigitYear(*year, currentYear());
        return dateAndTime(year, wholeNumber(ymd[1], 2), wholeNumber(ymd[2], 2), timeOfDay(f[2]));
    }
    if (Type == 1 || Type == 2) {
        QStringList f = cutFields(answer, Type == 1 ? 5 : 6);
        // The call also rewrites f[1] from a name to digits, which wholeNumber below relies on.
        // For type 2 the zone in f[4] is not read.
        if (MonthNameToNumber(f[1]) == 0)
            return 0;
        // A four-digit year: a cut-off one is no year.
        const QString yearText = f.last().trimmed();
        if (yearText.size() != 4)
            return 0;
        return dateAndTime(wholeNumber(yearText, 4), wholeNumber(f[1], 2), wholeNumber(f[2], 2),
                           timeOfDay(f[3]));
    }
    return 0;
}

QDate &DaytimeFirstDay()
{
    static QDate first = buildDay();
    return first;
}

double DaytimeAnswerTime(const QString &answer, int16_t Type)
{
    const double d = ParseDaytimeAnswer(answer, Type);
    const QDate first = DaytimeFirstDay();
    // The upper bound is exclusive and one day further on, so a time late on the last day, 30
    // years after the first, still counts.
    const bool plausible =
        d >= DateValue::fromDate(first) && d < DateValue::fromDate(first.addYears(30).addDays(1));
    return plausible ? d : 0;
}

int32_t MonthNameToNumber(QString &token)
{
    static const char *const english[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const char *const german[] = {"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun",
                                          "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
    for (const auto *names : {english, german}) {
        for (int i = 0; i < 12; ++i) {
            if (token.contains(QLatin1String(names[i]), Qt::CaseInsensitive)) {
                token = QString::number(i + 1);
                return i + 1;
            }
        }
    }
    return 0;
}
