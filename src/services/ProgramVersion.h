#pragma once

#include <QDate>

#include <cstdint>

// The version of the running program.
struct ProgramVersion {
    int32_t Major;
    int32_t Minor;
    int32_t Revision;
};

ProgramVersion runningVersion();
// The day the running program was built (UTC).
QDate buildDay();

// True when any of the stored Major, Minor, Revision (32-bit values of "Software\Brontel",
// missing ones 0) is lower than that part of the running version, each part compared by
// itself. With save the running version is stored.
bool CheckVersion(bool save);
