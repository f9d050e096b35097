#pragma once

#include "services/AppState.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>

// What the start-up reads from "Software\Brontel" into memory.

// The running settings "Global" and "Compatibility", in their order: setLedScheme is called
// with StatusCOLOR as soon as it is read; SoundOn is forced off in memory when there is no
// wave output device. An older idle-warning value in seconds ("LeerLaufMSG.ZEIT") is
// turned into minutes and moved to "LeerLaufMSG.ZEIT1"; fewer than 1 minute counts as 5.
// The disconnect minutes default to the warning minutes + 2. Then the synchronisation
// values ATime, ATimeOption, ATimeOption2 and ATimerServer.
void ReadRunningSettings(RunningSettingsData &settings,
                         const std::function<void(int16_t)> &setLedScheme,
                         const std::function<bool()> &waveOutputAvailable);

// The accounts of "eMail Check" (one subkey each, in the order the store lists them) and
// its OFFLINE, Zeit and PROVIDER values, into a new collection.
ColKonto ReadMailAccounts();

// True when the synchronisation is once a day (ATimeOption2 0) and "Global\Sync" holds a
// date that is today.
bool ReadSyncedToday(const RunningSettingsData &settings, const QDate &today);

// A date in the general date form (the user's short date, optionally followed by the long
// time) or in ISO form; an invalid date for anything else.
QDate readGeneralDate(const QString &text);
// The same with its time of day (midnight when the text holds none).
QDateTime readGeneralDateTime(const QString &text);
