#pragma once

#include "dialup/MonthLogEntry.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>

// A monthly log as the program writes it: the entries' lines, then any bytes after them.
inline bool writeMonthLog(const QString &path, const QList<MonthLogEntry> &entries,
                          const QByteArray &after = {})
{
    QByteArray bytes;
    for (const MonthLogEntry &e : entries)
        bytes += e.line();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes + after) == bytes.size() + after.size();
}
