#pragma once

#include <QString>

// The desktop's autostart entry of a program: $XDG_CONFIG_HOME/autostart/<name>.desktop
// (~/.config when unset), named after the program title in lower case.

QString autostartEntryFile(const QString &title);

// Writes the entry that starts the program at log-in (replacing an older one whole).
bool writeAutostartEntry(const QString &title, const QString &program);

// True when no entry is left.
bool removeAutostartEntry(const QString &title);

// True when the entry is there, starts this program and has not been switched off by the
// desktop (Hidden=true, X-GNOME-Autostart-enabled=false).
bool autostartEntryActive(const QString &title, const QString &program);
