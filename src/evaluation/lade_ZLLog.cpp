#include "lade_ZLLog.h"

#include "dialup/MonthLogReader.h"
#include "services/DateValue.h"
#include "services/ProgramError.h"
#include "services/Resources.h"

#include <QFileInfo>
#include <QLocale>

#include <QHash>

#include <algorithm>
#include <array>
#include <limits>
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

// The key's date and time: the logged wall-clock time as it stands, taken to the nearest
// second, with no time zone to look up. A time that rounds past the last valid day has no
// date (all 0) and no time (-1).
struct KeyTime {
    int year = 0, month = 0, day = 0, hour = -1, minute = -1;

    static constexpr int64_t kNone = std::numeric_limits<int64_t>::min();
    // The whole minutes since the epoch, in the key's order; kNone, before all, for a time
    // without date.
    static int64_t minutes(double dayNumber)
    {
        int64_t d = 0, second = 0;
        if (!DateValue::toDayAndSecond(dayNumber, d, second))
            return kNone;
        return d * 1440 + second / 60;
    }

    explicit KeyTime(int64_t minutes) : KeyTime(minutes, nullptr) {}
    // The same, the date taken over from an earlier time of the same day.
    KeyTime(int64_t minutes, const KeyTime *earlier)
    {
        if (minutes == kNone)
            return;
        const int64_t d = minutes / 1440 - (minutes % 1440 < 0 ? 1 : 0);
        if (earlier && earlier->hour >= 0 && earlier->dayNumber == d) {
            year = earlier->year;
            month = earlier->month;
            day = earlier->day;
        } else {
            DateValue::civilDate(d, year, month, day);
        }
        dayNumber = d;
        const int64_t inDay = minutes - d * 1440;
        hour = int(inDay / 60);
        minute = int(inDay % 60);
    }

private:
    int64_t dayNumber = 0;
};

QString sessionKey(const KeyTime &k, const QString &name, QChar sep)
{
    const QLatin1StringView between(" - ");
    QString key(16 + between.size() + name.size(), Qt::Uninitialized);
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
    std::copy(name.cbegin(), name.cend(), out);
    return key;
}

} // namespace

void ZLLogData::clear()
{
    Entries.clear();
    Connections.clear();
    LogTotals.clear();
    Sessions.clear();
    Period.clear();
}

QString sessionKey(const MonthLogEntry &e)
{
    return sessionKey(KeyTime(KeyTime::minutes(e.Start)), e.ConnectionName, timeSeparator());
}

QString mediumDate(double dayNumber)
{
    return QLocale().toString(DateValue::toDate(dayNumber), QStringLiteral("dd MMM yyyy"));
}

int32_t lade_ZLLog(const QString &DateiName, ZLLogData &data)
{
    if (!QFileInfo(DateiName).isFile())
        return 1;
    data.clear();
    // The list's order: the key's date and time, then the name compared without case
    // (ranked once the names are known), then the file order.
    struct Order {
        int64_t time;
        int name; // the rank of the connection's name
        int32_t entry;
        int row;
        bool operator<(const Order &o) const
        {
            return time != o.time ? time < o.time : name != o.name ? name < o.name : entry < o.entry;
        }
    };
    std::vector<Order> order;
    QHash<QString, int> rowOf;
    data.LogTotals.resize(1);
    try {
        MonthLogReader reader;
        if (!reader.open(DateiName))
            throw ProgramError(75, QStringLiteral("lade_ZLLog"),
                               QStringLiteral("Path/File access error"));
        MonthLogEntry e;
        QString unnamed;
        // Entries of one connection mostly share one text (the reader's): the rows of the
        // texts seen last are kept.
        struct Recent {
            QString name;
            int row = 0;
        };
        std::array<Recent, 8> recent;
        size_t nextRecent = 0;
        while (reader.next(e)) {
            if (e.ConnectionName.isEmpty()) {
                if (unnamed.isNull())
                    unnamed = AppResources().LoadResString(41);
                e.ConnectionName = unnamed;
            }
            int64_t seconds = 0;
            if (!reader.accepts(e, seconds))
                continue;
            MonthLogReader::clampCounts(e);
            const QString &name = e.ConnectionName;
            int rowNumber = 0;
            for (const Recent &r : recent) {
                if (r.row != 0 && r.name.constData() == name.constData() &&
                    r.name.size() == name.size()) {
                    rowNumber = r.row;
                    break;
                }
            }
            if (rowNumber == 0) {
                auto it = rowOf.constFind(name);
                if (it == rowOf.cend()) {
                    data.Connections.append(name);
                    data.LogTotals.append(LogTotalsRow());
                    it = rowOf.insert(name, int(data.Connections.size()));
                }
                rowNumber = *it;
                recent[nextRecent++ % recent.size()] = Recent{name, rowNumber};
            }
            add(data.LogTotals[0], e, seconds);
            LogTotalsRow &row = data.LogTotals[rowNumber];
            add(row, e, seconds);
            row.Sessions += 1;
            order.push_back(
                {KeyTime::minutes(e.Start), 0, int32_t(data.Entries.size() + 1), rowNumber});
            data.Entries.append(std::move(e));
        }
    } catch (const ProgramError &) {
        // Set aside so that the month list no longer offers it; nothing is reported here.
        data = ZLLogData();
        MonthLogReader::setAside(DateiName);
        return 1;
    }
    if (data.Entries.isEmpty()) {
        data = ZLLogData();
        return 1;
    }
    data.LogTotals[0].Sessions = data.Entries.size();
    data.Period = mediumDate(data.Entries.first().Start) + QStringLiteral(" - ") +
                  mediumDate(data.Entries.last().End);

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
    for (Order &o : order)
        o.name = rank[o.row];
    // In the order of the minutes first: a log is mostly written in order already, and the
    // minutes of one lie within a few weeks, so that counting the entries of each minute puts
    // them in place. Then the entries of one minute among themselves.
    const auto earlier = [](const Order &a, const Order &b) { return a.time < b.time; };
    if (!std::is_sorted(order.begin(), order.end(), earlier)) {
        const auto [first, last] = std::minmax_element(order.begin(), order.end(), earlier);
        const uint64_t span = uint64_t(last->time) - uint64_t(first->time);
        if (span < std::max<uint64_t>(4 * order.size(), 1 << 16)) {
            std::vector<uint32_t> at(size_t(span) + 2);
            for (const Order &o : order)
                ++at[size_t(uint64_t(o.time) - uint64_t(first->time)) + 1];
            std::partial_sum(at.begin(), at.end(), at.begin());
            std::vector<Order> byTime(order.size());
            for (const Order &o : order)
                byTime[at[size_t(uint64_t(o.time) - uint64_t(first->time))]++] = o;
            order.swap(byTime);
        } else {
            std::stable_sort(order.begin(), order.end(), earlier);
        }
    }
    for (auto from = order.begin(); from != order.end();) {
        auto to = std::next(from);
        while (to != order.end() && to->time == from->time)
            ++to;
        if (std::next(from) != to)
            std::sort(from, to);
        from = to;
    }
    const QChar sep = timeSeparator();
    data.Sessions.reserve(data.Entries.size());
    KeyTime previous(KeyTime::kNone);
    for (const Order &o : order) {
        const KeyTime k(o.time, &previous);
        data.Sessions.append(LogSession{sessionKey(k, data.Connections[o.row - 1], sep), o.entry});
        previous = k;
    }
    return 0;
}
