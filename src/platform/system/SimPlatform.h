#pragma once

#include <QString>
#include <QStringList>

// The whole program runs on the simulated platform (the run configuration's sim): every
// side-effecting layer has its recording backend and system boxes go to standard error.
bool simPlatform();
// Set by the run configuration: on, and the file the records are appended to (none: kept
// in memory only).
void setSimPlatform(bool on, const QString &recordFile = QString());

// What recording backends did, one line per action ("shell: open /path"). Kept in memory
// and, under sim with a record file, appended to it so that a run of the whole program can
// be checked afterwards.
void simRecord(const QString &layer, const QString &action);
QStringList simRecordLines();
void clearSimRecord();
// The file set with setSimPlatform; defaultSimRecordFile() until then.
QString simRecordFile();
// $XDG_DATA_HOME/brontel/sim-record.log
QString defaultSimRecordFile();
