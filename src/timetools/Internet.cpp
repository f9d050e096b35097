/*
 * Turns a numbered daylight-saving rule and a year into a date and its display text. The Sunday
 * and fixed-day branches work out the date first, so a failed calculation leaves both outputs
 * alone.
 */
#include "Internet.h"

#include "services/DateValue.h"
#include "services/NumberText.h"
#include "services/Resources.h"

#include <QDate>

namespace {
struct Rule {
    int month;
    int day;
    bool forward; // D + 7 - w(D), else D - w(D)
};
} // namespace

bool DaylightRuleDate(int16_t rule, int16_t year, double &date, QString &text)
{
    static const Rule sundays[] = {
        {11, 1, false}, {4, 1, false},  {4, 1, true},  {10, 1, true},
        {3, 1, false},  {3, 15, true},  {10, 1, false}, {3, 14, true},
        {10, 8, true},  {3, 9, true},   {2, 15, true},
    };
    static const int fixedDays[][2] = {{3, 21}, {9, 23}, {5, 1}, {10, 1}, {10, 16}, {10, 11}};
    const Resources &r = AppResources();
    if (rule == 0 || rule == 999) {
        date = DateValue::kNoDate;
        text = r.LoadResString(rule == 0 ? 950 : 41);
        return true;
    }
    if (rule >= 1 && rule <= 11) {
        const Rule &s = sundays[rule - 1];
        const std::optional<double> base = DateValue::dateSerial(year, s.month, s.day);
        if (!base)
            return false;
        // Qt counts Monday as 1 and Sunday as 7, so the forward form gives the first Sunday on or
        // after the day, the other the last Sunday strictly before it. Rule 1 in 2023: 1 November
        // is a Wednesday, 1 - 3 = -2, which dateSerial has to carry back to 29 October.
        const int w = DateValue::toDate(*base).dayOfWeek();
        const std::optional<double> d = DateValue::dateSerial(
            year, s.month, s.forward ? s.day + 7 - w : s.day - w);
        if (!d)
            return false;
        date = *d;
        text = r.LoadResString(950 + rule);
        return true;
    }
    if (rule >= 12 && rule <= 17) {
        const std::optional<double> d =
            DateValue::dateSerial(year, fixedDays[rule - 12][0], fixedDays[rule - 12][1]);
        if (!d)
            return false;
        date = *d;
        text = valueText(DateValue::toDate(*d));
        return true;
    }
    return false;
}
