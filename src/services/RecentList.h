#pragma once

#include <QString>

#include <cstdint>

// A list of at most 20 recent entries kept as the values "1" (newest) to "20" of a key
// below HKEY_CURRENT_USER.

// Adds the entry and returns its position afterwards. An entry equal (case included) to
// one of the first 19 keeps its place and nothing changes; a new one goes first, the
// others move down one place and the 20th drops out. The whole shift is one transaction.
int32_t RecentListAdd(const QString &keyPath, const QString &entry);

// The entries from the newest to the oldest joined with "|" (an entry that reads as empty
// leaves an empty field); "" when the list is empty or missing.
QString RecentListGet(const QString &keyPath);
