#pragma once

#include <QString>

#include <cstdint>

// Whether the machine is online: the connected-state query, or, when that query cannot be
// made, whether connection 0 of a fresh enumeration is connected (flags 16 then).
bool GetOnlineState(int32_t &flags, QString &name);

// Dials the entry (empty: the default entry) and waits: 0 when that entry is connected
// afterwards, 2 when it is not, 3 when there is no entry to dial.
int16_t DialDefault(const QString &entry = QString());

// The default dial-up entry as stored, without surrounding blanks; empty when none is set.
QString DefaultDialEntry();
