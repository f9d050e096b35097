#pragma once

#include <QString>
#include <QStringList>

#include <array>

// The texts of the connection details window, taken from the fields of a save record
// (its Base64 form decoded and split at "|").
namespace DetailsTexts {

constexpr int kValues = 28; // DUN1(0) to DUN1(27)

// What the value labels show before the first refresh, and for a field that is missing or
// does not convert.
inline const QString Unknown = QStringLiteral("unbekannt");
QString initialValue(int label);

// A duration or idle time in seconds: below 32767 seconds a time of day in the long time
// format; otherwise the whole days, a blank, language text 56, a blank and the rest of the
// day, or for less than a day a blank and the time alone.
QString durationText(double seconds);

// The value label texts of a record's fields, in label order. The password field is
// never read.
std::array<QString, kValues> values(const QStringList &fields);

// The fields of a record in its stored form; empty for an empty text.
QStringList fields(const QString &storedForm);

} // namespace DetailsTexts
