#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class QWidget;

// Opens a file, folder, desktop entry or web link through the desktop with a verb ("open",
// "Print", "properties"; none for the default) and returns 0. On failure it shows the
// error box (the program error of the failure, source "user - StartProgramm") and
// returns the system's error code. Links other than http and https are refused.
int32_t StartProgramm(const QString &path, const QString &verb = QString());

// The program error StartProgramm shows for a system error code: 2 -> 53, 3 -> 76,
// 5 -> 70, 8 -> 7, 1801 and 1804 (no printer, the printer refused) -> 482, any other -> 51.
int32_t StartProgrammErrorNumber(int32_t systemError);

// Deletes files through the desktop's file operation: to the trash (recycle) or for good,
// with progress, confirmation, simple progress and error display as the flags say. True
// when it succeeded; aborted receives whether the user cancelled part of it. A single path
// text may hold several paths separated by NUL characters.
bool ShellDelete(const QStringList &files, bool recycle, bool showProgress, bool confirm,
                 bool simpleProgress, bool showErrors, QWidget *owner, bool *aborted = nullptr);
bool ShellDelete(const QString &files, bool recycle, bool showProgress, bool confirm,
                 bool simpleProgress, bool showErrors, QWidget *owner, bool *aborted = nullptr);
