#pragma once

#include <QString>
#include <QVariant>

// The user-defined number and date patterns, formatted in the default QLocale.
//
// Numbers: "0" a digit that always shows, "#" a digit shown only when needed, "." the
// decimal separator, "," thousands grouping between digit places (directly left of the
// decimal point or at the end it divides by 1000), "%" multiplies by 100; up to three
// sections separated by ";" for positive, negative and zero values (an empty section
// takes the first). Rounding is half away from zero on the decimal digits, as shown.
// Dates and times: d dd ddd dddd ddddd (short date) dddddd (long date), w ww, m mm (minutes
// right after an hour), mmm mmmm, q, y yy yyyy, h hh, n nn, s ss, ttttt (long time),
// c (date and time), AM/PM am/pm A/P a/p AMPM (12-hour clock), "/" and ":" the locale's
// separators. A pattern with a "0" or "#" is a number pattern, otherwise a date pattern
// when it names a date or time part.
// Everywhere: other characters are copied, "\" copies the next character and text in
// double quotes is copied as it stands.
QString Format(const QVariant &value, const QString &pattern);

// The default text of a value, as settings store it (valueText): numbers with the locale's
// decimal separator and no grouping, truth values "True" and "False", dates in the short
// date and times in the long time form, texts as they are, nothing as "".
QString DefaultText(const QVariant &value);
