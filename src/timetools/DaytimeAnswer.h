#pragma once

#include <QDate>
#include <QString>

#include <cstdint>

// The answers of daytime servers (RFC 867) in the three forms the time-server list knows:
// type 0 "<day number> YY-MM-DD HH:MM:SS ..." in UTC; type 1 "<weekday> <month> <day>
// HH:MM:SS <year>" and type 2 "<weekday> <month> <day> HH:MM:SS <zone> <year>" in the
// server's local time.

// The date value the answer gives, or 0 when it does not hold a whole date and time in
// the type's form (a cut-off or garbled answer is no time) or the type is unknown. Runs of
// blanks between fields and white space after the last field do no harm.
double ParseDaytimeAnswer(const QString &answer, int16_t Type);

// The time of an answer that a clock may be set to: ParseDaytimeAnswer's value when it
// falls on DaytimeFirstDay() or up to 30 years after it; 0 otherwise, as for a garbled
// answer (a server far off in time is broken, whatever its answer's form).
double DaytimeAnswerTime(const QString &answer, int16_t Type);

// The first day a server's time may fall on: the day the program was built, before which
// no clock is right. Tests whose servers tell other days set their own.
QDate &DaytimeFirstDay();

// The month an English (then German) month abbreviation anywhere in the token names,
// without regard to case ("Dec.", "Okt"); the token becomes the number's text. 0, and the
// token unchanged, when it names none.
int32_t MonthNameToNumber(QString &token);

// The year a two-digit year stands for in a window that slides with the current year:
// from 70 years before it to 29 after it.
int32_t TwoDigitYear(int32_t twoDigits, int32_t currentYear);
