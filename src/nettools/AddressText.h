#pragma once

#include <QString>

// Whether inet_addr reads the text as an IPv4 address (its result is not the all-ones
// failure value, so "255.255.255.255" is none either).
bool isInetAddress(const QString &text);

// Whether a text reads as a number for the octet boxes: one or more digits.
bool readsAsNumber(const QString &text);
