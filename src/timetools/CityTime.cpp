/*
 * Computes a city's local time as UTC plus its bias, with one more hour if the daylight rules,
 * turned into dates for the local clock's current year, cover that moment.
 */
#include "CityTime.h"

#include "Internet.h"

#include "platform/system/TimeZoneInformation.h"
#include "services/DateValue.h"

#include <QString>

#include <cmath>

namespace {
double ruleDate(int16_t rule, int year)
{
    double date = DateValue::kNoDate;
    QString text;
    if (year < -32768 || year > 32767 || !DaylightRuleDate(rule, int16_t(year), date, text))
        return DateValue::kNoDate;
    return date;
}
} // namespace

bool IsDaylightSaving(int16_t startRule, int16_t endRule, double moment)
{
    const int year = TimeZoneSource::instance().localNow().date().year();
    const double s = ruleDate(startRule, year);
    const double e = ruleDate(endRule, year);
    // Equal dates, as when neither rule yields one, give false here: no moment lies strictly
    // between them.
    if (e >= s)
        return s < moment && moment < e;
    // Southern hemisphere: saving at the start of the year up to the end day as well.
    if (e != DateValue::kNoDate && moment < e) {
        const std::optional<double> newYear = DateValue::dateSerial(year, 1, 1);
        if (newYear && moment >= *newYear)
            return true;
    }
    // Saving from October to April ends in the next year, so that year's end date closes the span.
    const double nextEnd = ruleDate(endRule, year + 1);
    return s < moment && moment < nextEnd;
}

double CityLocalTime(float bias, int16_t startRule, int16_t endRule)
{
    // The bias is in hours; rounding to whole minutes removes fractions such as 3.3333, which
    // gives 200 minutes or 12000 s.
    double t = DateValue::addSeconds(GetUtcNow(), std::round(double(bias) * 60.0) * 60.0);
    if (IsDaylightSaving(startRule, endRule, t))
        t = DateValue::addSeconds(t, 3600);
    return t;
}
