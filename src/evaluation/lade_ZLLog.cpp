#include "lade_ZLLog.h"

#include "dialup/MonthLogReader.h"
#include "services/DateValue.h"
#include "services/ProgramError.h"
#include "services/Resources.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cstdio>

namespace {

void add(LogTotalsRow &row, const MonthLogEntry &e, int64_t seconds)
{
    row.TotalSeconds += double(seconds);
    row.TotalIdleSeconds += e.IdleSeconds;
    row.BytesReceived += e.BytesReceived;
    row.BytesTransmitted += e.BytesTransmitted;
    row.BytesTotal += double(e.BytesReceived) + double(e.BytesTransmitted);
    row.CompressionOut += e.CompressionOut;
    row.CompressionIn += e.CompressionIn;
    row.FramesReceived += e.FramesReceived;
    row.FramesTransmitted += e.FramesTransmitted;
    row.AlignmentErrors += e.AlignmentErrors;
    row.BufferOverrunErrors += e.BufferOverrunErrors;
    row.CRCErrors += e.CRCErrors;
    row.FramingErrors += e.FramingErrors;
    row.HardwareOverrunErrors += e.HardwareOverrunErrors;
    row.HardwareOverrunErrors2 += e.HardwareOverrunErrors2;
    row.TimeoutErrors += e.TimeoutErrors;
    row.ErrorsTotal += int64_t(e.BufferOverrunErrors) + e.FramingErrors + e.HardwareOverrunErrors +
                       e.AlignmentErrors + e.TimeoutErrors + e.CRCErrors + e.HardwareOverrunErrors2;
}

} // namespace

namespace {

// The system's time separator: "." where the short time form uses it, else ":".
QChar timeSeparator()
{
    return QLocale().timeFormat(QLocale::ShortFormat).contains(QLatin1Char('.')) ? QLatin1Char('.')
                                                                                 : QLatin1Char(':');
}

QString sessionKey(const MonthLogEntry &e, QChar sep)
{
    // The logged wall-clock time as it stands, with no time zone to look up.
    const QDateTime start = DateValue::toDateTime(e.Start, Qt::UTC);
    const QDate d = start.date();
    const QTime t = start.time();
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "%04d.%02d.%02d %02d", d.year(), d.month(),
                                d.day(), t.hour());
    QString key = QString::fromLatin1(buf, n);
    key += sep;
    key += QLatin1Char(char('0' + t.minute() / 10));
    key += QLatin1Char(char('0' + t.minute() % 10));
    key += QLatin1String(" - ");
    key += e.ConnectionName;
    return key;
}

} // namespace

QString sessionKey(const MonthLogEntry &e)
{
    return sessionKey(e, timeSeparator());
}

QString mediumDate(double dayNumber)
{
    return QLocale().toString(DateValue::toDate(dayNumber), QStringLiteral("dd MMM yyyy"));
}

int32_t lade_ZLLog(const QString &DateiName, ZLLogData &data)
{
    if (!QFileInfo(DateiName).isFile())
        return 1;
    data = ZLLogData();
    QList<MonthLogEntry> accepted;
    try {
        MonthLogReader reader;
        if (!reader.open(DateiName))
            throw ProgramError(75, QStringLiteral("lade_ZLLog"),
                               QStringLiteral("Path/File access error"));
        MonthLogEntry e;
        while (reader.next(e)) {
            if (e.ConnectionName.isEmpty())
                e.ConnectionName = AppResources().LoadResString(41);
            if (!MonthLogReader::accepted(e))
                continue;
            MonthLogReader::clampCounts(e);
            accepted.append(e);
        }
    } catch (const ProgramError &) {
        // Set aside so that the month list no longer offers it; nothing is reported here.
        MonthLogReader::setAside(DateiName);
        return 1;
    }
    if (accepted.isEmpty())
        return 1;

    data.Entries = accepted;
    for (const MonthLogEntry &e : accepted)
        if (!data.Connections.contains(e.ConnectionName))
            data.Connections.append(e.ConnectionName);
    data.Period = mediumDate(accepted.first().Start) + QStringLiteral(" - ") +
                  mediumDate(accepted.last().End);

    data.LogTotals.resize(data.Connections.size() + 1);
    data.LogTotals[0].Sessions = accepted.size();
    const QChar sep = timeSeparator();
    for (int k = 0; k < accepted.size(); ++k) {
        const MonthLogEntry &e = accepted[k];
        const int64_t seconds = MonthLogReader::sessionSeconds(e);
        add(data.LogTotals[0], e, seconds);
        LogTotalsRow &row = data.LogTotals[data.Connections.indexOf(e.ConnectionName) + 1];
        add(row, e, seconds);
        row.Sessions += 1;

        LogSession s{sessionKey(e, sep), int32_t(k + 1)};
        const auto at = std::upper_bound(data.Sessions.begin(), data.Sessions.end(), s,
                                         [](const LogSession &a, const LogSession &b) {
                                             return a.key.compare(b.key, Qt::CaseInsensitive) < 0;
                                         });
        data.Sessions.insert(at, s);
    }
    return 0;
}
