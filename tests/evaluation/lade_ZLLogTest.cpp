/*
 * All tests but the last write a ZLLog200006.kws, call lade_ZLLog and compare what it left in
 * data; a result of 0 means data was filled, 1 that there was nothing to show. The totals are also
 * held against those of ReadMonthTotals for the same log, and the order of the sessions against a
 * plain stable sort of their keys. The last test needs no log and calls sessionKey directly under
 * another time zone.
 */
#include "MonthLogFile.h"
#include "TestEnv.h"

#include "dialup/MonthLogEntry.h"
#include "evaluation/lade_ZLLog.h"
#include "services/DateValue.h"
#include "services/Resources.h"
#include "shell/MonthTotals.h"
#include "ui/MsgBox.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <algorithm>
#include <ctime>
#include <numeric>
#include <random>

#include <gtest/gtest.h>

namespace {

// Builds a session whose end is derived from start and length. The five error counts add up to 1 +
// 1 + 2 + 2 + 1 = 7, which the expected error totals rely on.
MonthLogEntry entry(const QString &name, QDateTime start, int64_t seconds, int32_t rx, int32_t tx)
{
    MonthLogEntry e;
    e.Start = DateValue::fromDateTime(start);
    e.End = DateValue::addSeconds(e.Start, double(seconds));
    e.IdleSeconds = 1.5;
    e.ConnectionName = name;
    e.BytesReceived = rx;
    e.BytesTransmitted = tx;
    e.BufferOverrunErrors = 1;
    e.FramingErrors = 1;
    e.HardwareOverrunErrors = 2;
    e.HardwareOverrunErrors2 = 2;
    e.CRCErrors = 1;
    e.FramesReceived = 10;
    e.FramesTransmitted = 5;
    e.bps = 56000;
    return e;
}

QDateTime at(int day, int hh, int mm)
{
    return QDateTime(QDate(2000, 6, day), QTime(hh, mm));
}

class ZLLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        AppResources().Load(appDir() + "/BR_English.rcc");
    }
    void TearDown() override { AppResources().Unload(); }

    QString path() const { return env.path("ZLLog200006.kws"); }
    // An ASSERT returns only from the helper it stands in, so after a failed write the test is
    // marked as failed but goes on.
    void write(const QByteArray &bytes) { ASSERT_TRUE(writeMonthLog(path(), {}, bytes)); }
    void write(const QList<MonthLogEntry> &entries) { ASSERT_TRUE(writeMonthLog(path(), entries)); }

    TestEnv env;
    ZLLogData data;
};

TEST_F(ZLLogTest, ConnectionsTotalsSessionsAndPeriod)
{
    MonthLogEntry negative = entry("Office", at(2, 9, 0), 10, -50, 20);
    negative.bps = -1;
    // Differs from Office only in case, and still gets an entry of its own in Connections.
    MonthLogEntry zeroLength = entry("office", at(12, 20, 15), 0, 0, 0);
    zeroLength.IdleSeconds = 0; // a session of 0 seconds counts
    write({entry("Office", at(12, 20, 15), 3725, 1000, 500), entry("home", at(3, 8, 0), 60, 7, 3),
           entry("", at(12, 20, 15), 30, 1, 1), zeroLength, negative});
    ASSERT_EQ(lade_ZLLog(path(), data), 0);
    const QString unnamed = AppResources().LoadResString(41);
    EXPECT_EQ(data.Connections, QStringList({"Office", "home", unnamed, "office"}));
    ASSERT_EQ(data.LogTotals.size(), 5);

    // Row 0 sums up the whole file, and row n belongs to Connections[n - 1]. The negative byte
    // count of the fifth session is taken as 0, so that session adds 0 + 20 bytes and not -50 +
    // 20. Idle time is 4 * 1.5 s, as zeroLength has none.
    const LogTotalsRow &all = data.LogTotals[0];
    EXPECT_EQ(all.Sessions, 5);
    EXPECT_EQ(all.TotalSeconds, 3725 + 60 + 30 + 0 + 10);
    EXPECT_EQ(all.TotalIdleSeconds, 6);
    EXPECT_EQ(all.BytesReceived, 1000 + 7 + 1 + 0 + 0);
    EXPECT_EQ(all.BytesTotal, 1500 + 10 + 2 + 0 + 20);
    EXPECT_EQ(all.ErrorsTotal, 5 * 7);
    EXPECT_EQ(all.HardwareOverrunErrors2, 10);
    EXPECT_EQ(data.Entries[4].bps, 0);

    const LogTotalsRow &office = data.LogTotals[1];
    EXPECT_EQ(office.Sessions, 2);
    EXPECT_EQ(office.TotalSeconds, 3735);
    EXPECT_EQ(office.BytesTotal, 1520);
    EXPECT_EQ(data.LogTotals[3].Sessions, 1);

    QStringList keys;
    for (const LogSession &s : data.Sessions)
        keys << QStringLiteral("%1 #%2").arg(s.key).arg(s.entry);
    // The number after # is the line's place in the file, counted from 1. Office #1 and office #4
    // have equal keys when case is ignored, so file order decides.
    EXPECT_EQ(keys, QStringList({"2000.06.02 09:00 - Office #5", "2000.06.03 08:00 - home #2",
                                 "2000.06.12 20:15 - Office #1", "2000.06.12 20:15 - office #4",
                                 "2000.06.12 20:15 - " + unnamed + " #3"}));
    // First line's start to last line's end, in file order.
    EXPECT_EQ(data.Period, "12 Jun 2000 - 02 Jun 2000");
}

TEST_F(ZLLogTest, NothingToReport)
{
    EXPECT_EQ(lade_ZLLog(path(), data), 1); // no file
    MonthLogEntry backwards = entry("Office", at(12, 20, 15), 60, 1, 1);
    // An end before the start makes the only line unusable, yet the log does not count as damaged
    // and keeps its name.
    std::swap(backwards.Start, backwards.End);
    write({backwards});
    EXPECT_EQ(lade_ZLLog(path(), data), 1);
    EXPECT_TRUE(QFile::exists(path())); // left where it is
    write(QByteArray());
    EXPECT_EQ(lade_ZLLog(path(), data), 1);
    EXPECT_TRUE(QFile::exists(path()));
}

TEST_F(ZLLogTest, DamagedLogIsSetAsideWholeBesideAnEarlierCopy)
{
    QByteArray ten;
    for (int i = 0; i < 10; ++i)
        ten += entry("Office", at(1 + i, 10, 0), 60, 1, 1).line();
    {
        QFile earlier(env.path("ZLLog200006.def"));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    // The last line breaks off after two fields, which is enough to have the whole file renamed.
    // As the .def name is taken, the copy gets _2.
    write(ten + "36892.75,x\r\n");
    EXPECT_EQ(lade_ZLLog(path(), data), 1);
    EXPECT_FALSE(QFile::exists(path()));
    QFile kept(env.path("ZLLog200006.def"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "earlier");
    QFile moved(env.path("ZLLog200006_2.def"));
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(moved.readAll().startsWith(ten));
}

TEST_F(ZLLogTest, MonthTotalsAndTheReportAgree)
{
    class Quiet : public MsgBoxSink {
        int16_t answer(const QString &, int32_t, const QString &, int32_t) override { return 1; }
    } quiet;
    setMsgBoxSink(&quiet);
    // Forty days is longer than any month, and the other odd session has a negative byte count.
    // Both readers must treat such lines alike, or their sums would differ for the same log.
    MonthLogEntry tooLong = entry("Office", at(1, 0, 0), 40 * 86400, 9, 9);
    MonthLogEntry negative = entry("Office", at(4, 1, 0), 100, -9, 50);
    write({entry("Office", at(2, 20, 15), 3725, 1000, 500), entry("Home", at(3, 8, 0), 60, 7, 3),
           tooLong, negative});
    const MonthTotalsData totals =
        ReadMonthTotals("Office", env.path(QString()), QDate(2000, 6, 30));
    ASSERT_EQ(lade_ZLLog(path(), data), 0);
    EXPECT_EQ(totals.VolumeAll, data.LogTotals[0].BytesTotal);
    EXPECT_EQ(totals.SecondsAll, data.LogTotals[0].TotalSeconds);
    EXPECT_EQ(totals.VolumeEntry, data.LogTotals[1].BytesTotal);
    EXPECT_EQ(totals.SecondsEntry, data.LogTotals[1].TotalSeconds);
    setMsgBoxSink(nullptr);
}

TEST_F(ZLLogTest, SessionListIsTheSameInAnyLineOrder)
{
    // Sessions of names differing in case, several in one minute, in file order and
    // shuffled; the list is that of the keys compared without case, equal keys in file order.
    const QString names[] = {"Office", "office", "home", "Zebra", "ärger"};
    QList<MonthLogEntry> entries;
    for (int i = 0; i < 600; ++i) {
        MonthLogEntry e = entry(names[i % 5], at(1 + i % 29, i % 24, (i * 7) % 3), 60 + i, i, 1);
        // At most 49 s, so the minute in the key stays the same. The end is not moved, but the
        // session keeps at least 60 s: for i = 49 it is 109 - 49 = 60.
        e.Start += (i % 50) / 86400.0; // seconds within the minute
        entries.append(e);
    }
    std::mt19937 random(17);
    for (int round = 0; round < 4; ++round) {
        if (round == 3) {
            // One session twenty years on: the times no longer lie within a few weeks.
            entries[7].Start += 7305;
            // Start and end move together by 20 * 365 + 5 leap days, so the length is kept.
            entries[7].End += 7305;
        }
        if (round > 0)
            std::shuffle(entries.begin(), entries.end(), random);
        write(entries);
        ASSERT_EQ(lade_ZLLog(path(), data), 0);
        QList<int> expected(entries.size());
        std::iota(expected.begin(), expected.end(), 0);
        // Equal keys stay in file order with stable_sort, as they must in the list. These indexes
        // count from 0, LogSession::entry from 1.
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            return sessionKey(entries[a]).compare(sessionKey(entries[b]), Qt::CaseInsensitive) < 0;
        });
        // data is used again in every round, so a list that was added to instead of rebuilt would
        // fail here.
        ASSERT_EQ(data.Sessions.size(), entries.size());
        for (qsizetype k = 0; k < expected.size(); ++k) {
            EXPECT_EQ(data.Sessions[k].entry, expected[k] + 1) << round << " " << k;
            EXPECT_EQ(data.Sessions[k].key, sessionKey(entries[expected[k]]));
        }
    }
}

TEST_F(ZLLogTest, SessionKeyIsTheLoggedWallClockAcrossDaylightSavingChanges)
{
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    // Date and time are passed separately, since 02:30 on 26 March does not exist in Berlin and a
    // local QDateTime could not hold it.
    auto wall = [](int month, int day, int hh, int mm, int ss) {
        return DateValue::fromDateTime(QDate(2000, month, day), QTime(hh, mm, ss));
    };
    // A negative date value has its day in the whole part and the time in the size of the
    // fraction: -1.25 is day -1, 29 December 1899, and 0.25 of a day, 06:00. The case before it
    // lies 0.6 s past 23:59:59 and rounds up into the next day.
    struct Case {
        double start;
        const char *key;
    } cases[] = {
        {wall(3, 26, 1, 59, 59), "2000.03.26 01:59 - x"},
        {wall(3, 26, 2, 30, 0), "2000.03.26 02:30 - x"}, // skipped by the clock
        {wall(3, 26, 3, 0, 0), "2000.03.26 03:00 - x"},
        {wall(10, 29, 2, 30, 0), "2000.10.29 02:30 - x"}, // passed twice
        {wall(10, 29, 23, 59, 59) + 0.6 / 86400, "2000.10.30 00:00 - x"}, // to the second
        {-1.25, "1899.12.29 06:00 - x"},
    };
    QStringList keys, expected;
    for (const Case &c : cases) {
        MonthLogEntry e;
        e.Start = c.start;
        e.ConnectionName = QStringLiteral("x");
        keys << sessionKey(e);
        expected << QString::fromLatin1(c.key);
    }
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
    EXPECT_EQ(keys, expected);
}

} // namespace
