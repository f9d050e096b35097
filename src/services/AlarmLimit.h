#pragma once

#include <QString>

#include <cstdint>

// The limits of one dial-up connection, kept as text values of
// "Software\Brontel\AlarmLimit\" + Name. A new record holds the defaults.
struct AlarmLimitRecord {
    QString Name;
    double vol = 1; // volume limit, bytes
    bool VolActiv = false;
    double Zeit = 1; // time limit, seconds
    bool ZeitActiv = false;
    bool AlarmActiv = false;  // limits are watched for this connection
    int16_t Warnung = 2;      // 0 no warning, 1 once, 2 at every new connection
    bool WarnungActiv = true; // the warning is armed
};

// The record of the named connection. Missing values take the defaults; a stored value
// that is not valid for its field (a truth value that is neither "True"/"False" nor a
// number, a number field that is no number in the user's number format or does not fit)
// is replaced by the default, in the store too.
AlarmLimitRecord LoadAlarmLimit(const QString &name);

// The settings section of a connection's limits: "AlarmLimit\" + the name, or, for a name
// longer than a key can be (255 characters), its first 238 characters, "~" and 16 hex
// digits of a hash of the whole name, so that such an entry keeps limits of its own.
QString AlarmLimitSection(const QString &name);
