#pragma once

#include <QString>

class QWidget;

// The program's executable, with its folder.
QString ExePath();

// The program's "Windows folder" ($XDG_DATA_HOME/brontel/windows), or with system its
// "system" subfolder; without a trailing separator. Created when missing.
QString WindowsDir(bool system);

// The user's documents folder without a trailing separator; "" when the desktop names none.
QString GetMyDocuments();

// Creates every missing folder level of an absolute path; true when the whole path is a
// folder afterwards. A relative path gives false and creates nothing.
bool MakePath(const QString &path);

// The folder chooser with the title; the chosen folder, or "" when the user cancels.
QString BrowseFolder(QWidget *owner, const QString &title);

// The computer's network name; "" when it cannot be told.
QString ComputerName();
