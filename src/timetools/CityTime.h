#pragma once

#include <cstdint>

// The world clock's time arithmetic.

// Whether the moment (a date value) lies in the daylight-saving period of the two rules in
// the current year of the computer clock: after midnight at the start of the start day,
// before midnight at the start of the end day. A period that runs across the turn of the
// year (the end before the start) counts from 1 January to the end and from the start to
// the end in the next year. An end rule without a date (0, 999 or no rule) never saves.
bool IsDaylightSaving(int16_t startRule, int16_t endRule, double moment);

// The city's local time now: UTC moved by its bias in hours (minutes rounded), one hour
// more inside its daylight-saving period.
double CityLocalTime(float bias, int16_t startRule, int16_t endRule);
