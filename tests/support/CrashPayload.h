#pragma once

#include <QString>

// What the settings writer stores in slot `slot` in round `round`: a text whose length and
// letters depend on both, so that a value mixed from two writes never matches.
inline QString crashPayload(qint64 round, int slot)
{
    const int length = static_cast<int>(40 + (round * 7 + slot * 13) % 400);
    return QStringLiteral("%1:%2:").arg(round).arg(slot) +
           QString(length, QChar(u'a' + static_cast<char16_t>((round + slot) % 26))) +
           QStringLiteral(":end");
}

// The round a stored payload belongs to, or -1 when it is not a whole payload of that slot.
inline qint64 crashRound(const QString &stored, int slot)
{
    bool ok = false;
    const qint64 round = stored.section(QLatin1Char(':'), 0, 0).toLongLong(&ok);
    return ok && stored == crashPayload(round, slot) ? round : -1;
}

inline constexpr int kCrashSingles = 10;
inline constexpr int kCrashAccounts = 3;
