#pragma once

#include <QString>

// Whether the program starts with the desktop session. The entry is the value named after
// the program title (QCoreApplication::applicationName()) in HKEY_LOCAL_MACHINE
// "Software\Microsoft\Windows\CurrentVersion\Run", holding the program's path, mirrored
// to the desktop's autostart entry (autostartEntryFile()).
//
// Every call first moves such a value found under HKEY_CURRENT_USER: the new place is
// written first and the old one deleted only once the new one reads back, in one
// transaction. Errors 26001 of the registry are passed on.

// The program that the value and the desktop entry name: the executable, or for an installed
// copy the link that leads to it on the PATH (linkFromFolder, relative to the executable's
// folder, as the installation lays it out) when that link exists and leads to it.
QString AutoStartProgram(const QString &exe, const QString &linkFromFolder);

// The query: the value holds this program's path and the desktop entry starts it.
bool AutoStart();
// True stores the value and the desktop entry and returns True (False when the entry
// cannot be written: then nothing is changed); False removes both and returns False.
bool AutoStart(bool on);
