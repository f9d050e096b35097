#pragma once

#include <QDateTime>

#include <cstdint>

// The Internet time: the day divided into 1000 beats counted from midnight at UTC+1, so
// 0 to 999, now (GetUtcNow: a zone that cannot be read takes the local time as UTC). Shown
// as "@" followed by the number.
int32_t SwatchBeats();

// The same for a given moment (converted to UTC first).
int32_t SwatchBeats(const QDateTime &moment);
