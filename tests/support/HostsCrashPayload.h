#pragma once

#include "nettools/HostsList.h"

#include <QByteArray>
#include <QStringList>

// The lines the hosts writer stores in round `round`: their number and text depend on the
// round, and the last one names it, so a file mixed from two rounds never matches.
inline QStringList hostsCrashLines(qint64 round)
{
    QStringList lines;
    const int count = static_cast<int>(5 + (round * 37) % 300);
    for (int k = 0; k < count; ++k)
        lines << QStringLiteral("10.%1.%2.%3 host%4-%5.example # round %4")
                     .arg(round % 256)
                     .arg(k / 256)
                     .arg(k % 256)
                     .arg(round)
                     .arg(k);
    lines << QStringLiteral("~ round %1 end").arg(round);
    return lines;
}

// The file's bytes after round `round`, in the list's order.
inline QByteArray hostsCrashBytes(qint64 round)
{
    HostsList list;
    for (const QString &line : hostsCrashLines(round))
        list.add(line);
    return HostsList::joinLines(list.lines());
}
