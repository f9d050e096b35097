/*
 * Checks ReadMonthTotals against a month log on disk. The fixture's helpers write entries or raw
 * bytes to the log of November 2000 in the test's own folder, and read() then totals that file for
 * one connection name with a fixed current day. The result holds bytes and seconds, both for all
 * connections and for the named one. Message boxes raised on the way are collected in the
 * fixture's boxes, so a test can also prove that nothing was announced.
 */
#include "MonitorFixture.h"
#include "MonthLogFile.h"

#include "dialup/MonthLog.h"
#include "dialup/MonthLogEntry.h"
#include "services/DateValue.h"
#include "shell/MonthTotals.h"

#include <QDir>
#include <QFile>

namespace {

// The log's name is built from this day's year and month, so it must stay in the month that log()
// spells out.
const QDate kToday(2000, 11, 20);

MonthLogEntry entry(const QString &name, int64_t seconds, int32_t rx, int32_t tx, double idle = 0)
{
    MonthLogEntry e;
    e.Start = DateValue::fromDateTime(QDate(2000, 11, 3), QTime(20, 15));
    e.End = DateValue::addSeconds(e.Start, double(seconds));
    e.IdleSeconds = idle;
    e.ConnectionName = name;
    e.BytesReceived = rx;
    e.BytesTransmitted = tx;
    return e;
}

class MonthTotalsTest : public MonitorTest {
protected:
    QString folder() const { return env.path("logs/"); }
    QString log() const { return folder() + "ZLLog200011.kws"; }
    // An ASSERT in a helper leaves only the helper, so after a failed write the test itself goes
    // on.
    void write(const QByteArray &bytes) { ASSERT_TRUE(writeMonthLog(log(), {}, bytes)); }
    void write(const QList<MonthLogEntry> &entries) { ASSERT_TRUE(writeMonthLog(log(), entries)); }
    MonthTotalsData read(const QString &name = "T-Online")
    {
        return ReadMonthTotals(name, folder(), kToday);
    }
};

TEST_F(MonthTotalsTest, FileOfTheMonth)
{
    EXPECT_EQ(MonthLog::standardPath("/l/", 2000, 11), "/l/ZLLog200011.kws");
    EXPECT_EQ(MonthLog::standardPath("/l/", 2001, 1), "/l/ZLLog200101.kws");
}

TEST_F(MonthTotalsTest, WhichEntriesCountAndWhere)
{
    struct Case {
        const char *what;
        QList<MonthLogEntry> entries;
        // In order: bytes of all entries, bytes of the named one, seconds of all, seconds of the
        // named one. In "several" two counts of 2147483647 add up to 4294967294, more than 32 bits
        // with a sign can hold, and the seconds are 60 + 120 + 30 = 210 and 60 + 30 = 90.
        MonthTotalsData totals;
    } cases[] = {
        {"one entry of the connected entry",
         {entry("T-Online", 60, 1000, 500)},
         {1500, 1500, 60, 60}},
        {"another entry counts for all only", {entry("Arcor", 60, 1000, 500)}, {1500, 0, 60, 0}},
        {"a name differing in case is another entry",
         {entry("t-online", 30, 10, 0)},
         {10, 0, 30, 0}},
        {"idle seconds beyond the length", {entry("T-Online", 60, 1000, 500, 61)}, {}},
        {"longer than a month", {entry("T-Online", 40 * 86400, 1000, 500)}, {}},
        {"negative counts count as 0", {entry("T-Online", 10, -100, 50)}, {50, 50, 10, 10}},
        {"several",
         {entry("T-Online", 60, 1000, 500), entry("Arcor", 120, 7, 3),
          entry("T-Online", 30, 2147483647, 2147483647)},
         {1500 + 10 + 4294967294.0, 1500 + 4294967294.0, 210, 90}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each write has to replace the log of the case before, or the totals would pile up.
        write(c.entries);
        EXPECT_EQ(read(), c.totals);
    }
    // An entry that ends before it starts is left out altogether, its bytes included.
    MonthLogEntry backwards = entry("T-Online", 60, 1000, 500);
    std::swap(backwards.Start, backwards.End);
    write({backwards});
    EXPECT_EQ(read(), MonthTotalsData());
    // Implausible entries are skipped silently; they do not make the log a broken one.
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(MonthTotalsTest, NoLogOrAnEmptyOneGivesZerosWithoutAMessage)
{
    EXPECT_EQ(read(), MonthTotalsData());
    write(QByteArray());
    EXPECT_EQ(read(), MonthTotalsData());
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(MonthTotalsTest, NameIsComparedAsTheLogKeepsIt)
{
    // The name contains the character that also opens a name in a log line; 60 seconds for the
    // entry prove that it is still matched.
    write({entry("Say \"hi\"", 60, 1, 1)});
    EXPECT_EQ(read("Say \"hi\"").SecondsEntry, 60);
}

TEST_F(MonthTotalsTest, BrokenLogIsAnnouncedSetAsideAndGivesZeros)
{
    // A whole line is followed by one that breaks off inside the name. The single bad line voids
    // the month: the good entry's 60 seconds are not reported either.
    write(entry("T-Online", 60, 1000, 500).line() + "36892.75,36892.8,0,\"cut");
    EXPECT_EQ(read(), MonthTotalsData());
    ASSERT_EQ(boxes.boxes.size(), 1);
    // The box names the file the month went to.
    EXPECT_EQ(boxes.boxes[0].text, AppResources().sprintf(141, {folder() + "ZLLog200011.def"}));
    EXPECT_EQ(boxes.boxes[0].style, 16);
    EXPECT_EQ(boxes.boxes[0].timeout, 10);
    EXPECT_FALSE(QFile::exists(log()));
    EXPECT_TRUE(QFile::exists(folder() + "ZLLog200011.def"));

    // The next one of the month is set aside beside the first, which stays, and the box
    // says so.
    write(QByteArray("garbage\r\n"));
    EXPECT_EQ(read(), MonthTotalsData());
    EXPECT_TRUE(QFile::exists(folder() + "ZLLog200011.def"));
    EXPECT_TRUE(QFile::exists(folder() + "ZLLog200011_2.def"));
    ASSERT_EQ(boxes.boxes.size(), 2);
    EXPECT_EQ(boxes.boxes[1].text, AppResources().sprintf(141, {folder() + "ZLLog200011_2.def"}));
    EXPECT_TRUE(boxes.boxes[1].text.contains("ZLLog200011_2.def"));
    // The log has been moved away, so this read finds none and stays silent.
    EXPECT_EQ(read(), MonthTotalsData());
    EXPECT_EQ(boxes.boxes.size(), 2);
}

TEST_F(MonthTotalsTest, ALogThatCannotBeMovedRaisesAnError)
{
    write(QByteArray("garbage\r\n"));
    // Renaming a file needs the right to write to its folder, so the folder is locked and not the
    // log.
    QFile::setPermissions(folder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (QFileInfo(folder()).isWritable()) // running with rights that ignore permissions
        GTEST_SKIP();
    // EXPECT lets the test go on after a failure, so the folder's rights are restored below in
    // that case too.
    EXPECT_THROW(read(), ProgramError);
    QFile::setPermissions(folder(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // No box that would name a file the month did not go to: the error box says why.
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(MonthTotalsTest, EventsAreProcessedAfterEveryEntry)
{
    write({entry("a", 1, 1, 1), entry("b", 1, 1, 1), entry("c", 1, 1, 1)});
    int calls = 0;
    // The callback also runs for "b" and "c", which do not belong to the entry asked for: three
    // calls, not one.
    ReadMonthTotals("a", folder(), kToday, [&] { ++calls; });
    EXPECT_EQ(calls, 3);
}

} // namespace
