#pragma once

#include <QString>

#include <cstdint>

// The whois servers the diagnostics window offers, by index 0 to 7; any other index gives
// an empty host name (and description), which ends the table.
QString WhoisServer(int32_t index = 0, QString *description = nullptr);

// The list text of a server: its description, " (", the host name without its first
// label, ")".
QString whoisServerItem(int32_t index);

// The server a top-level domain (as stored, without a dot) selects; -1 for a domain the
// table does not name.
int32_t whoisServerForTopLevel(const QString &topLevelName);
