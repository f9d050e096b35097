#pragma once

#include <QString>
#include <QStringList>

// BRONTEL_PLATFORM=sim: every side-effecting layer uses its recording backend.
bool simPlatform();

// What recording backends did, one line per action ("shell: open /path"). Kept in memory
// and, under sim, appended to simRecordFile() so that a run of the whole program can be
// checked afterwards.
void simRecord(const QString &layer, const QString &action);
QStringList simRecordLines();
void clearSimRecord();
// $XDG_DATA_HOME/brontel/sim-record.log
QString simRecordFile();
