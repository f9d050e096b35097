#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>

// The single-byte code page Windows-1252 that the program's files, Base64 and the password
// form use. Every byte has a character (the five bytes the code page leaves open map to the
// C1 controls of the same value, as Windows does), so bytes survive a round trip; a character
// the code page cannot represent becomes "?".

// The character of one byte.
char16_t cp1252ToUnicode(uint8_t byte);

// The byte of one character, or -1 when the code page has none for it.
int unicodeToCp1252(char32_t codePoint);

// Whether the code page holds every character of a text.
bool fitsCp1252(QStringView text);

// The bytes of a text; one "?" per character without a byte (a surrogate pair counts as one
// character, a lone surrogate too).
QByteArray toCp1252(QStringView text);

// The same for an HTML page: a character without a byte is written as a numeric character
// reference ("&#1575;"), a lone surrogate as that of U+FFFD.
QByteArray toCp1252Html(QStringView text);

// The text of some bytes, one character per byte.
QString fromCp1252(QByteArrayView bytes);

// A name (a connection's) in the code page without loss. A name whose every character the
// code page holds keeps its bytes; any other is written as the byte 0x81, which the code
// page leaves open, followed by the name's UTF-8 bytes. fromCp1252Name reads both back to
// the same name.
QByteArray toCp1252Name(QStringView name);
QString fromCp1252Name(QByteArrayView bytes);
