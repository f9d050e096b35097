#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// The three start lists: folders of desktop entries (".desktop", the Linux form of a
// shortcut) opened when the program starts (list 0), after a connection has come up (1)
// and after it has ended and been logged (2).

// $XDG_DATA_HOME/brontel/BR_Start/List<n>, without a trailing separator.
QString StartListFolder(int32_t list);

// The entries of the list's folder, by name: files ending in ".desktop" in any case,
// neither hidden nor in a subfolder. Empty when the folder is missing or cannot be read.
QStringList StartListEntries(int32_t list);
