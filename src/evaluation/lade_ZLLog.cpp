#include "lade_ZLLog.h"

#include "dialup/MonthLogReader.h"
#include "services/DateValue.h"
#include "services/ProgramError.h"
#include "services/Resources.h"

#include <QFileInfo>
#include <QLocale>

#include <QHash>

#include <algorithm>
#include <numeric>
#include <vector>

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

// The key's date and time: the logged wall-clock time as it stands, with no time zone to
// look up.
struct KeyTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;

    explicit KeyTime(double dayNumber)
    {
        DateValue::toDate(dayNumber).getDate(&year, &month, &day);
        const QTime t = DateValue::toTime(dayNumber);
        hour = t.hour();
        minute = t.minute();
    }
    // The same order as the key's leading "yyyy.mm.dd hh:mm".
    int64_t ordinal() const
    {
        return ((((int64_t(year) * 13 + month) * 32 + day) * 24 + hour) * 60) + minute;
    }
};

QString sessionKey(const MonthLogEntry &e, QChar sep)
{
    const KeyTime k(e.Start);
    const QLatin1StringView between(" - ");
    QString key(16 + between.size() + e.ConnectionName.size(), Qt::Uninitialized);
    QChar *out = key.data();
    auto digits = [&out](int value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            out[i] = QLatin1Char(char('0' + value % 10));
        out += width;
    };
    digits(k.year, 4);
    *out++ = QLatin1Char('.');
    digits(k.month, 2);
    *out++ = QLatin1Char('.');
    digits(k.day, 2);
    *out++ = QLatin1Char(' ');
    digits(k.hour, 2);
    *out++ = sep;
    digits(k.minute, 2);
    for (char c : between)
        *out++ = QLatin1Char(c);
    std::copy(e.ConnectionName.cbegin(), e.ConnectionName.cend(), out);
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
    // Each entry's connection row, the names in order of first appearance.
    QHash<QString, int> rowOf;
    QList<int> rows(accepted.size());
    for (int k = 0; k < accepted.size(); ++k) {
        const QString &name = accepted[k].ConnectionName;
        auto it = rowOf.constFind(name);
        if (it == rowOf.cend()) {
            data.Connections.append(name);
            it = rowOf.insert(name, int(data.Connections.size()));
        }
        rows[k] = *it;
    }
    data.Period = mediumDate(accepted.first().Start) + QStringLiteral(" - ") +
                  mediumDate(accepted.last().End);

    data.LogTotals.resize(data.Connections.size() + 1);
    data.LogTotals[0].Sessions = accepted.size();
    for (int k = 0; k < accepted.size(); ++k) {
        const MonthLogEntry &e = accepted[k];
        const int64_t seconds = MonthLogReader::sessionSeconds(e);
        add(data.LogTotals[0], e, seconds);
        LogTotalsRow &row = data.LogTotals[rows[k]];
        add(row, e, seconds);
        row.Sessions += 1;
    }

    // Keys differ first in their fixed-width date and time, then in the name: the order is
    // that of the time, then of the names compared without case. The names are ranked once.
    QList<int> byName(data.Connections.size());
    std::iota(byName.begin(), byName.end(), 0);
    std::stable_sort(byName.begin(), byName.end(), [&](int a, int b) {
        return data.Connections[a].compare(data.Connections[b], Qt::CaseInsensitive) < 0;
    });
    QList<int> rank(data.Connections.size() + 1);
    for (qsizetype i = 0; i < byName.size(); ++i) {
        const bool same = i > 0 && data.Connections[byName[i]].compare(
                                        data.Connections[byName[i - 1]], Qt::CaseInsensitive) == 0;
        rank[byName[i] + 1] = same ? rank[byName[i - 1] + 1] : int(i);
    }
    struct Order {
        int64_t time;
        int name;
        int32_t entry;
    };
    std::vector<Order> order;
    order.reserve(size_t(accepted.size()));
    for (int k = 0; k < accepted.size(); ++k)
        order.push_back({KeyTime(accepted[k].Start).ordinal(), rank[rows[k]], int32_t(k + 1)});
    std::stable_sort(order.begin(), order.end(), [](const Order &a, const Order &b) {
        return a.time != b.time ? a.time < b.time : a.name < b.name;
    });
    const QChar sep = timeSeparator();
    data.Sessions.reserve(accepted.size());
    for (const Order &o : order)
        data.Sessions.append(LogSession{sessionKey(accepted[o.entry - 1], sep), o.entry});
    return 0;
}
