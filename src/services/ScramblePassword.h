#pragma once

#include <QString>

// The stored form of a password: "@@@" and, per character, a blank and three decimal digits
// holding its Windows-1252 code exclusive-or the code of the key character at that position
// (the key repeats). Keyed by a user or connection name. This hides a password from a casual
// look; it is not encryption.
//
// ScramblePassword works both ways: a text beginning with "@@@" is taken as a stored form and
// turned back, any other text is turned into its stored form. The key must be the same both
// ways; an empty key leaves the codes as they are. A password with a character outside the
// code page is stored as "@@8" and groups of its UTF-8 bytes instead, so that it comes back
// whole. Reading a stored form never fails: each group counts as far as it holds
// digits, and a group whose result lies beyond the code page gives "?".
QString ScramblePassword(const QString &text, const QString &key);

// One direction each, for callers that know which one they want: a password that itself
// begins with "@@@" can only be stored with scrambleToStoredForm().
QString scrambleToStoredForm(const QString &password, const QString &key);
QString unscrambleStoredForm(const QString &stored, const QString &key);
