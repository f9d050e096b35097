/*
 * Sums the volume and online seconds of one month's log in a single pass, once for all accepted
 * entries and once for those of one name. A missing file ends the work at once with zeros. A
 * ProgramError while reading leaves the loop for the set-aside step after the catch, so sums
 * gathered up to then are dropped and not returned.
 */
#include "MonthTotals.h"

#include "dialup/MonthLog.h"
#include "dialup/MonthLogReader.h"
#include "services/MsgBoxCodes.h"
#include "services/ProgramError.h"
#include "services/Resources.h"
#include "ui/MsgBox.h"

#include <QDir>
#include <QFileInfo>

MonthTotalsData ReadMonthTotals(const QString &entryName, const QString &logDirectory,
                                const QDate &today, const std::function<void()> &afterLine)
{
    const QString path = MonthLog::standardPath(logDirectory, today.year(), today.month());
    if (!QFileInfo(path).isFile())
        return {};
    const QString logged = MonthLogEntry::loggedName(entryName);
    MonthTotalsData totals;
    try {
        MonthLogReader reader;
        // A file that exists but does not open throws into the catch below and is treated like a
        // damaged one.
        if (!reader.open(path))
            throw ProgramError(75, QStringLiteral("Main"),
                               QStringLiteral("Path/File access error: %1").arg(path));
        MonthLogEntry e;
        while (reader.next(e)) {
            // Runs before the entry is checked, so skipped entries trigger it too.
            if (afterLine)
                afterLine();
            int64_t sessionSeconds = 0;
            if (!reader.accepts(e, sessionSeconds))
                continue;
            MonthLogReader::clampCounts(e);
            // Both counts become double before the addition, so the sum of two large integers
            // cannot overflow.
            const double volume = double(e.BytesReceived) + double(e.BytesTransmitted);
            const double seconds = double(sessionSeconds);
            totals.VolumeAll += volume;
            totals.SecondsAll += seconds;
            // An earlier version wrote a double quote of the name as it stands.
            if (e.ConnectionName == logged || e.ConnectionName == entryName) {
                totals.VolumeEntry += volume;
                totals.SecondsEntry += seconds;
            }
        }
        return totals;
    } catch (const ProgramError &) {
    }
    // Set aside first, so that the message can name the file the month went to.
    QString why;
    const QString aside = MonthLogReader::setAside(path, &why);
    if (aside.isEmpty())
        throw ProgramError(75, QStringLiteral("Main"),
                           QStringLiteral("Path/File access error: %1").arg(why));
    ShowMsgBox(AppResources().sprintf(141, {QDir::toNativeSeparators(aside)}), MsgBoxCode::Critical,
               QStringLiteral("BRONTEL"), 10);
    return {};
}
