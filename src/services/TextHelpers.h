#pragma once

#include <QString>

// Returns the part of text in front of the first delimiter and leaves the part behind it
// in text; without the delimiter the whole text, leaving text empty. An empty delimiter
// gives "" and leaves text as it is.
QString CutToken(QString &text, const QString &delimiter);

// The path with the platform separator ("/") appended unless it already ends with one;
// the first form changes the text in place as well.
QString AddBackslash(QString &text);
QString AddBackslash(const QString &text);

// The text up to its first NUL character; "" when it holds none.
QString StripNull(const QString &text);

// A byte count as text: below 1000 "<n> Byte"; otherwise divided by the kilo factor
// (1000 with the running setting mod1000, else 1024) up to three times while the result
// is still 1000 or more, as "##0.00" followed by kB, MB or GB.
QString FormatBytes(double count);

// A number of seconds as a time of day in the user's long time format, wrapping at 24
// hours, with "-" in front when negative.
QString FormatSeconds(double seconds);

// A caption as it reads: its access-key marks taken out ("&&" stands for one "&").
QString withoutAccessKey(const QString &caption);
