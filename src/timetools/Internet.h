#pragma once

#include "services/UtcTime.h"

#include <QString>

#include <cstdint>

// The time functions of the time tools (the current UTC among them, services/UtcTime.h).
// Points in time are date values (days since 1899-12-30, the time of day as the fraction; 0
// is no date).

// The date (midnight) of a daylight-saving change rule in a year and the rule's text:
// rules 1 to 11 are Sundays relative to a day of the year, 12 to 17 fixed days (their text
// is the date in the general date form), 0 and 999 no change (date 0). False for any other
// rule number or a year the date arithmetic rejects; date and text then stay untouched.
bool DaylightRuleDate(int16_t rule, int16_t year, double &date, QString &text);
