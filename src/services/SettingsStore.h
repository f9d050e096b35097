#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>

// Settings are text values below HKEY_CURRENT_USER "Software\Brontel\", one subkey per
// section ("" is the root key itself). Names compare without case.

// What ReadSetting answers for a value that is not there.
inline const QString NotSetMarker = QStringLiteral("XXX");

// The key path of a section: "Software\Brontel\" + section.
QString SettingsKey(const QString &section);

// The stored text (a 32-bit number as its decimal text); NotSetMarker when the value or
// its key is missing. A value written as empty text reads as " ".
QString ReadSetting(const QString &section, const QString &name);

// The stored text as a number of the kind: 2 16-bit, 3 32-bit (both rounded to the nearest
// whole number, halves to even), 4 4-byte float, 5 8-byte float. The default, as a 32-bit
// number, when the value is missing, is no number in the user's number format, or does not
// fit the kind.
QVariant ReadNumber(const QString &section, const QString &name, int32_t defaultValue,
                    int32_t kind);

// The stored text as a truth value (truthValue()); the default when missing or neither.
bool ReadBool(const QString &section, const QString &name, bool defaultValue);

// Stores the value's text (valueText(): "True"/"False", numbers in the user's number
// format, dates in the general date form, "" as " "), creating the section's key when
// needed. Raises cRegistry's 26001 when the key cannot be created; a refused value is not
// reported.
void WriteSetting(const QString &section, const QString &name, const QVariant &value);

// Stores the text exactly as it is, an empty one and one with "%" signs too (a path, a
// name the user typed): never an expandable text.
void WriteText(const QString &section, const QString &name, const QString &text);

// "True" or "False" in any letter case, or a number in the user's number format (0 false,
// any other true); nullopt for anything else.
std::optional<bool> truthValue(const QString &text);
