/*
 * Converts between date values and Qt dates and does arithmetic on them. Below the epoch the
 * fraction runs against the sign, so calculations go through toLinearDays() and come back through
 * fromLinearDays(). Splitting a value into day and time of day happens in splitInto(), which
 * rounds the whole value before dividing it. Failure is reported in the result, as kNoDate, 0,
 * false, an empty optional or an invalid Qt object.
 */
#include "DateValue.h"

#include <cmath>

namespace DateValue {

namespace {

constexpr int64_t kEpochJulianDay = 2415019; // 1899-12-30
constexpr int64_t kMsPerDay = 86400000;
constexpr int64_t kSecPerDay = 86400;

// C++ division cuts towards zero; this one goes down, so that for a positive b the remainder a - q
// * b is never negative. -1 / 12 is 0, while floorDiv(-1, 12) is -1 with remainder 11.
int64_t floorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

bool dayInRange(int64_t day)
{
    return day >= static_cast<int64_t>(kMinDay) && day <= static_cast<int64_t>(kMaxDay);
}

// The value split into a day and the time of day in units of 1/perDay, rounded. (A
// constant perDay makes its divisions multiplications.)
template <int64_t perDay> bool splitInto(double value, int64_t &day, int64_t &units)
{
    if (!isValid(value))
        return false;
    // In seconds, -1.25 becomes -0.75 linear days and -64800 units, which split into day -1 and
    // 21600 units, 06:00. Rounding before the split lets a time just short of midnight carry into
    // the next day instead of giving a time of 24:00.
    const double total = std::floor(toLinearDays(value) * double(perDay) + 0.5);
    const auto t = static_cast<int64_t>(total);
    day = floorDiv(t, perDay);
    units = t - day * perDay;
    // Checked again after rounding, which can carry the last half second of 9999-12-31 into a day
    // outside the range.
    return dayInRange(day);
}

bool split(double value, int64_t perDay, int64_t &day, int64_t &units)
{
    return perDay == kSecPerDay ? splitInto<kSecPerDay>(value, day, units)
                                : splitInto<kMsPerDay>(value, day, units);
}

int64_t perDay(Resolution r)
{
    return r == Resolution::Seconds ? kSecPerDay : kMsPerDay;
}

QTime timeOf(int64_t units, Resolution r)
{
    const int64_t ms = r == Resolution::Seconds ? units * 1000 : units;
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
}

} // namespace

QDate epoch()
{
    return QDate(1899, 12, 30);
}

// Both count in eras of 400 years (146097 days) from 0000-03-01, so that the leap day
// ends a year.
void civilDate(int64_t day, int &year, int &month, int &dayOfMonth)
{
    const int64_t z = day + kEpochJulianDay - 1721120; // days since 0000-03-01
    const int64_t era = floorDiv(z, 146097);
    const int64_t doe = z - era * 146097;                                   // 0 to 146096
    // The corrections take out the leap days passed so far, so that dividing by 365 gives the
    // right year even on a leap day. Day 0 has z = 693899, era 4 and doe 109511, hence yoe 299 and
    // doy 304.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365; // 0 to 399
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);             // 0 to 365
    const int64_t mp = (5 * doy + 2) / 153;                                  // March = 0
    dayOfMonth = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February close the year that began in March, so they belong to the next calendar
    // year.
    year = int(era * 400 + yoe + (month <= 2 ? 1 : 0));
}

int64_t civilDay(int64_t year, int month, int dayOfMonth)
{
    // The reverse of the shift in civilDate(): January and February count as months 10 and 11 of
    // the year before.
    const int64_t y = year - (month <= 2 ? 1 : 0);
    const int64_t era = floorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + dayOfMonth - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe + 1721120 - kEpochJulianDay;
}

double fromLinearDays(double days)
{
    if (!(days < 0))
        return days;
    // -0.75 has the floor -1 and lies 0.25 after it, so the result is -1 - 0.25 = -1.25.
    const double day = std::floor(days);
    return day - (days - day);
}

double fromDate(QDate date)
{
    if (!date.isValid())
        return kNoDate;
    const int64_t day = date.toJulianDay() - kEpochJulianDay;
    // 1899-12-30 itself gives 0, which callers cannot tell from kNoDate.
    return dayInRange(day) ? double(day) : kNoDate;
}

double fromTime(QTime time)
{
    if (!time.isValid())
        return kNoDate;
    return double(time.msecsSinceStartOfDay()) / double(kMsPerDay);
}

double fromDateTime(QDate date, QTime time)
{
    if (!date.isValid() || !time.isValid())
        return kNoDate;
    const int64_t day = date.toJulianDay() - kEpochJulianDay;
    if (!dayInRange(day))
        return kNoDate;
    // Day and time are added in linear form: 1899-12-29 06:00 is -1 + 0.25 = -0.75 and becomes
    // -1.25. Adding them without the conversion would give a value that reads as 18:00 on the
    // epoch day.
    return fromLinearDays(double(day) + fromTime(time));
}

double fromDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return kNoDate;
    return fromDateTime(dateTime.date(), dateTime.time());
}

bool toDayAndSecond(double value, int64_t &day, int64_t &second)
{
    return splitInto<kSecPerDay>(value, day, second);
}

QDate toDate(double value, Resolution resolution)
{
    int64_t day = 0, units = 0;
    if (!split(value, perDay(resolution), day, units))
        return QDate();
    return QDate::fromJulianDay(kEpochJulianDay + day);
}

QTime toTime(double value, Resolution resolution)
{
    int64_t day = 0, units = 0;
    if (!split(value, perDay(resolution), day, units))
        return QTime();
    return timeOf(units, resolution);
}

QDateTime toDateTime(double value, Qt::TimeSpec spec, Resolution resolution)
{
    int64_t day = 0, units = 0;
    if (!split(value, perDay(resolution), day, units))
        return QDateTime();
    const QDate date = QDate::fromJulianDay(kEpochJulianDay + day);
    const QTime time = timeOf(units, resolution);
    QDateTime result(date, time, spec);
    if (!result.isValid() && spec == Qt::LocalTime) {
        // A wall-clock time the clock skipped at a daylight-saving change: read it with the
        // offset before the change, which lands as far behind the change as it was meant.
        const int before = QDateTime(date.addDays(-1), QTime(12, 0), spec).offsetFromUtc();
        // Where the clock goes from one to two hours ahead of UTC at 02:00, 02:30 less the old
        // hour is 01:30 UTC, which reads as 03:30 local time.
        result = QDateTime(date, time, Qt::UTC).addSecs(-before).toLocalTime();
    }
    return result;
}

std::optional<double> dateSerial(int year, int month, int day)
{
    int64_t y = year;
    if (y >= 0 && y <= 29)
        y += 2000;
    else if (y >= 30 && y <= 99)
        y += 1900;
    // Months count from 0 here, so that floorDiv() gives the years to carry: month 0 is -1, one
    // year back and month 12; month 13 is 12, one year on and month 1. The two-digit window has
    // already been applied, so year 0 with month 0 is December 1999.
    const int64_t m0 = int64_t(month) - 1;
    y += floorDiv(m0, 12);
    const int64_t m = m0 - floorDiv(m0, 12) * 12 + 1;
    if (y < 100 || y > 9999)
        return std::nullopt;
    // The day is added to the number of the month's first day, so any overflow runs into
    // neighbouring months by itself. Widening to 64 bits first keeps extreme arguments from
    // overflowing.
    const int64_t d = civilDay(y, int(m), 1) + (int64_t(day) - 1);
    if (!dayInRange(d))
        return std::nullopt;
    return double(d);
}

int64_t toWholeSeconds(double value)
{
    if (!isValid(value))
        return 0;
    return static_cast<int64_t>(std::floor(toLinearDays(value) * double(kSecPerDay) + 0.5));
}

double fromSeconds(double secondsSinceEpoch)
{
    return fromLinearDays(secondsSinceEpoch / double(kSecPerDay));
}

// A value that is not valid comes out as 0, the same as kNoDate.
double roundToSecond(double value)
{
    return fromSeconds(double(toWholeSeconds(value)));
}

int64_t wholeSecondsBetween(double from, double to)
{
    // Both ends are rounded first, so the result can differ from the rounded difference: from
    // 12:00:00.4 to 12:00:01.6 gives 2, although only 1.2 seconds lie between.
    return toWholeSeconds(to) - toWholeSeconds(from);
}

double addSeconds(double value, double seconds)
{
    // 0.25 moved by -86400 seconds is -0.75 in linear days and comes back as -1.25, 06:00 on the
    // day before.
    return fromLinearDays(toLinearDays(value) + seconds / double(kSecPerDay));
}

} // namespace DateValue
