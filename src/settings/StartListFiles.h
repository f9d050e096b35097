#pragma once

#include <QString>
#include <QStringList>

// File work of the start lists page: what a list shows, copying and moving dropped files
// into a list's folder, and writing a new launcher.

// The entries of a folder as the page lists them: its sub-folders first, then its files,
// each group by name; hidden entries left out. Empty for a missing folder.
QStringList StartListShownEntries(const QString &folder);

// Copies or moves the files and folders into the folder. A name already there is kept and
// the newcomer renamed ("name (2).desktop", ...); nothing is asked. The paths that could not
// be transferred come back in failed.
void StartListTransfer(const QStringList &sources, const QString &folder, bool copy,
                       QStringList *failed = nullptr);

// A free file name in the folder for the name: the name itself, else "base (n).ext".
QString StartListFreeName(const QString &folder, const QString &fileName);

// Writes a desktop entry of type Application for the command into the folder, named after
// the launcher's name; the path written, or "" with the reason in error.
QString WriteLauncher(const QString &folder, const QString &name, const QString &command,
                      QString *error);
// The desktop-entry form of a value: line breaks and backslashes escaped.
QString desktopEntryValue(const QString &text);
