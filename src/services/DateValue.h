#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>
#include <cstdint>
#include <optional>

// Date values: 8-byte floats counting days since 1899-12-30, the time of day as the
// fraction; 0 also stands for "no date". Below the epoch the whole part is the day and the
// fraction still counts forwards from that day's midnight: -1.25 is 1899-12-29 06:00, and
// -0.25 is the same moment as 0.25. Valid values lie from 100-01-01 to 9999-12-31.
//
// The classic date functions (parts of a date, formats, differences) see a value rounded to
// the whole second, so the conversions to Qt types round to the second unless asked for
// milliseconds.
namespace DateValue {

enum class Resolution { Seconds, Milliseconds };

constexpr double kNoDate = 0.0;
constexpr double kMinDay = -657434.0; // 100-01-01
constexpr double kMaxDay = 2958465.0; // 9999-12-31

QDate epoch();

// Finite and within the valid range. Inline, as the month log reader asks it several
// times an entry.
inline bool isValid(double value)
{
    if (!std::isfinite(value))
        return false;
    const double day = std::trunc(value);
    return day >= kMinDay && day <= kMaxDay;
}

// Days since the epoch counted straight on (-1.25 -> -0.75); date arithmetic runs on this
// form. fromLinearDays() is the inverse.
inline double toLinearDays(double value)
{
    if (!(value < 0))
        return value;
    const double day = std::trunc(value);
    return day + (day - value);
}
double fromLinearDays(double days);

// The date of a whole day since the epoch (counted straight on) and back, in the calendar
// QDate uses (proleptic Gregorian), by integer arithmetic alone. civilDay takes a month of 1
// to 12 and a day of 1 to 31 (a day past the month's end runs into the next).
void civilDate(int64_t day, int &year, int &month, int &dayOfMonth);
int64_t civilDay(int64_t year, int month, int dayOfMonth);
// The value taken to the nearest second, as toDate() and toTime() see it, split into the
// whole day since the epoch and the second of that day; false where toDate() gives no date.
bool toDayAndSecond(double value, int64_t &day, int64_t &second);

// From Qt types; an invalid or out-of-range argument gives kNoDate. fromDateTime() takes the
// wall-clock date and time of the QDateTime in its own time spec (a UTC QDateTime gives the
// UTC date value).
double fromDate(QDate date);
double fromTime(QTime time); // the fraction alone: 0 <= result < 1
double fromDateTime(QDate date, QTime time);
double fromDateTime(const QDateTime &dateTime);

// To Qt types; invalid results for values that are not valid. Rounding may carry a time
// just before midnight into the next day. A local time that a daylight-saving change skips
// comes back as the moment as far after the change (02:30 on a night when 02:00 becomes
// 03:00 gives 03:30).
QDate toDate(double value, Resolution resolution = Resolution::Seconds);
QTime toTime(double value, Resolution resolution = Resolution::Seconds);
QDateTime toDateTime(double value, Qt::TimeSpec spec = Qt::LocalTime,
                     Resolution resolution = Resolution::Seconds);

// A date (midnight) from its parts with the calendar overflow of the classic date builder:
// month 13 is January of the next year, month 0 December of the year before, day 0 the last
// day of the month before, day 32 of January is 1 February, and so on. A year 0 to 99 goes
// through the two-digit-year window first (0-29 -> 2000-2029, 30-99 -> 1930-1999). Nothing
// when the result lies outside the valid range.
std::optional<double> dateSerial(int year, int month, int day);

// Whole seconds since the epoch, the value taken to the nearest second (a half second
// rounds up, towards the later second); 0 for a value that is not valid.
int64_t toWholeSeconds(double value);
double fromSeconds(double secondsSinceEpoch);
double roundToSecond(double value);

// The whole seconds from one value to another, each first taken to the nearest second.
int64_t wholeSecondsBetween(double from, double to);

// The value moved by a number of seconds (negative moves back), correct across the epoch.
double addSeconds(double value, double seconds);

} // namespace DateValue
