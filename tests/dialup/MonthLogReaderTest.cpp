/*
 * Checks how MonthLogReader takes month log lines apart, from a single line given to parse up to
 * whole files read with open and next. Several tests are round trips: a MonthLogEntry is written
 * with line(), read back and compared, which holds writer and reader to one format of 18 items.
 * Damage shows as a ProgramError, 62 for a line that ends too early and 13 for content that does
 * not fit, while next returns false at the end of the file. Other tests cover which entries are
 * plausible and how a log is set aside.
 */
#include "TestEnv.h"

#include "dialup/MonthLogReader.h"
#include "services/DateValue.h"
#include "services/ProgramError.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>

namespace {

// Nearly every field has a value of its own, so that two swapped items show up; the second
// hardware count repeats the first, as in a logged line. The name holds a comma, which also
// separates the items, and a letter outside ASCII.
MonthLogEntry office()
{
    MonthLogEntry e;
    e.Start = 36892.75;
    e.End = DateValue::addSeconds(e.Start, 3725);
    e.IdleSeconds = 120.5;
    e.ConnectionName = QStringLiteral("Office, 2nd floor | ä");
    e.BytesReceived = 1234567;
    e.BytesTransmitted = 234567;
    e.BufferOverrunErrors = 1;
    e.FramingErrors = 2;
    e.HardwareOverrunErrors = 3;
    e.AlignmentErrors = 4;
    e.TimeoutErrors = 5;
    e.CRCErrors = 6;
    e.HardwareOverrunErrors2 = 3;
    e.FramesTransmitted = 1500;
    e.FramesReceived = 1800;
    e.CompressionIn = -7;
    e.CompressionOut = 9;
    e.bps = 56000;
    return e;
}

void expectSame(const MonthLogEntry &a, const MonthLogEntry &b)
{
    // Compared as text, since a date read back has just the digits that were written and need not
    // match the computed double bit for bit.
    EXPECT_EQ(a.text(), b.text());
    EXPECT_EQ(a.ConnectionName, b.ConnectionName);
}

TEST(MonthLogReader, ReadsWhatTheLogWriterWrites)
{
    const MonthLogEntry written = office();
    expectSame(MonthLogReader::parse(written.line().chopped(2)), written);

    MonthLogEntry zero;
    zero.ConnectionName = "x";
    zero.IdleSeconds = 0.5;
    expectSame(MonthLogReader::parse(zero.line().chopped(2)), zero);
}

TEST(MonthLogReader, AcceptsTheFormsOtherWritersUse)
{
    const MonthLogEntry e = MonthLogReader::parse(
        " 36892.75 , 36892.7931134259,.5,Bare name ,1,2,3,4,5,6,7,8,9,10,11,12,13,14 ");
    EXPECT_DOUBLE_EQ(e.Start, 36892.75);
    EXPECT_DOUBLE_EQ(e.IdleSeconds, 0.5);
    EXPECT_EQ(e.ConnectionName, "Bare name");
    EXPECT_EQ(e.bps, 14);
    EXPECT_EQ(MonthLogReader::parse(R"(1,2,0.5,"",0,0,0,0,0,0,0,0,0,0,0,0,0,0)").ConnectionName,
              "");
}

TEST(MonthLogReader, NumbersAreTheNearestDoubleAndCountsExact)
{
    // Fixed notation in every length, and the forms that need the general conversion.
    for (const char *number :
         {"36892.7931134259", "0.1", "0.3", ".5", "5.", "-0.0", "+2.5", "-36892.25",
          "9007199254740991", "9007199254740993", "9007199254740992.5", "123456789012345.678",
          "0.0000000000000000000001", "0.00000000000000000000001", "00000000000000000012.5", "1e5",
          "-2.5E-3", "1.7976931348623157e308", "4.9e-324"}) {
        SCOPED_TRACE(number);
        const MonthLogEntry e = MonthLogReader::parse(
            QByteArray(number) + ",0,0,\"a\",1,2,3,4,5,6,7,8,9,10,11,12,13,14");
        // Comparing the bits tells -0.0 from 0.0 and catches an error in the last place.
        // 9007199254740993 is 2^53 + 1 and has no double of its own; it must become
        // 9007199254740992.
        EXPECT_EQ(std::bit_cast<uint64_t>(e.Start),
                  std::bit_cast<uint64_t>(std::strtod(number, nullptr)));
    }
    // 999999999999999999 would turn into 10^18 on its way through a double, so whole counts need
    // integer arithmetic. INT64_MIN has no positive counterpart in 64 bits, so its digits cannot
    // be gathered in an int64_t and negated afterwards. Halves go to the even neighbour: 2.5 gives
    // 2, 3.5 gives 4.
    const struct {
        const char *count;
        int64_t value;
    } counts[] = {{"+5", 5},
                  {"-5", -5},
                  {"007", 7},
                  {"999999999999999999", 999999999999999999},
                  {"9223372036854775807", INT64_MAX},
                  {"-9223372036854775808", INT64_MIN},
                  {"2.5", 2},
                  {"3.5", 4},
                  {"1e3", 1000}};
    for (const auto &c : counts) {
        SCOPED_TRACE(c.count);
        const MonthLogEntry e = MonthLogReader::parse("1,2,0,\"a\"," + QByteArray(c.count) +
                                                      ",2,3,4,5,6,7,8,9,10,11,12,13,14");
        EXPECT_EQ(e.BytesReceived, c.value);
    }
}

TEST(MonthLogReader, DamagedEntriesRaise)
{
    // With an item too many, the last fourteen are 2 to 15 and the name is left as "a",1 which
    // does not end with a quote: hence 13 and not a shifted entry.
    struct Case {
        const char *line;
        uint32_t number;
    } cases[] = {
        {R"(1,2,0,"a",1,2,3,4,5,6,7,8,9,10,11,12,13)", 62},       // an item short
        {R"(1,2,0,"a)", 62},                                      // quote not closed
        {R"(1,2,0,"a",1,2,3,4,5,6,7,8,9,10,11,12,13,14,15)", 13}, // an item too many
        {R"(1,x,0,"a",1,2,3,4,5,6,7,8,9,10,11,12,13,14)", 13},    // text for a number
        {R"(1,2,0,"a"b,1,2,3,4,5,6,7,8,9,10,11,12,13,14)", 13},
        {R"(1,2,0,"a",1,2,3,4,5,6,7,8,9,10,11,12,13,99999999999999999999)", 13}, // beyond 64 bits
        {R"(1,2,.,"a",1,2,3,4,5,6,7,8,9,10,11,12,13,14)", 13},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        try {
            MonthLogReader::parse(c.line);
            ADD_FAILURE() << "no error";
        } catch (const ProgramError &e) {
            EXPECT_EQ(e.number(), c.number);
        }
    }
}

TEST(MonthLogReader, ReadsLineByLineSkippingEmptyLines)
{
    TestEnv env;
    const QString path = env.path("ZLLog200101.kws");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Four lines: an entry, an empty line, an entry, and one without a line end. The empty one
    // gives no entry but is counted, hence 3 entries and line number 4.
    f.write(office().line() + "\r\n" + office().line() + office().line().chopped(2));
    f.close();
    MonthLogReader reader;
    ASSERT_TRUE(reader.open(path));
    MonthLogEntry e;
    int n = 0;
    while (reader.next(e))
        ++n;
    EXPECT_EQ(n, 3);
    EXPECT_EQ(reader.lineNumber(), 4);
    EXPECT_FALSE(reader.open(env.path("missing.kws")));
}

TEST(MonthLogReader, AcceptanceOfAnEntry)
{
    auto at = [](int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
        return DateValue::fromDateTime(QDate(y, m, d), QTime(hh, mm, ss));
    };
    // The month is counted back by calendar date, without the time of day: 31 March 2000 less one
    // month is 31 February, which runs over to midnight on 2 March, as that February had 29 days.
    // The idle time may fill the whole length, here 60 s, but not exceed it.
    struct Case {
        double start, end, idle;
        bool accepted;
        const char *what;
    } cases[] = {
        {at(2000, 3, 31, 10), at(2000, 3, 31, 11), 0, true, "an hour"},
        {at(2000, 3, 31, 11), at(2000, 3, 31, 10), 0, false, "start after end"},
        {at(2000, 3, 31, 10), at(2000, 3, 31, 10), 0, true, "start equals end"},
        {at(2000, 3, 2), at(2000, 3, 31, 12), 0, true, "31 March reaches back to 2 March"},
        {at(2000, 3, 1, 23, 59, 59), at(2000, 3, 31, 12), 0, false, "one second earlier"},
        {at(1999, 12, 15), at(2000, 1, 15, 8), 0, true, "15 January reaches 15 December"},
        {at(1999, 12, 14, 23), at(2000, 1, 15, 8), 0, false, "longer than a month"},
        {at(2000, 3, 31, 10), at(2000, 3, 31, 10, 1), 60, true, "idle equals length"},
        {at(2000, 3, 31, 10), at(2000, 3, 31, 10, 1), 60.5, false, "idle exceeds length"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MonthLogEntry e;
        e.Start = c.start;
        e.End = c.end;
        e.IdleSeconds = c.idle;
        EXPECT_EQ(MonthLogReader::accepted(e), c.accepted);
    }
}

TEST(MonthLogReader, SettingAsideNeverReplacesAnEarlierCopy)
{
    TestEnv env;
    const QString path = env.path("ZLLog200011.kws");
    for (const char *expected : {"ZLLog200011.def", "ZLLog200011_2.def", "ZLLog200011_3.def"}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each file holds the name it should end up with, so the loop below can tell whether a
        // later copy took an earlier one's place.
        f.write(expected);
        f.close();
        f.setPermissions(QFileDevice::ReadOwner);
        EXPECT_EQ(MonthLogReader::setAside(path), env.path(expected));
        EXPECT_FALSE(QFile::exists(path));
    }
    for (const char *name : {"ZLLog200011.def", "ZLLog200011_2.def", "ZLLog200011_3.def"}) {
        QFile f(env.path(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray(name));
        // The log was made read-only above, yet the copy set aside has to be writable for its
        // owner.
        EXPECT_TRUE(f.permissions() & QFileDevice::WriteOwner);
    }
}

} // namespace

namespace {

TEST(MonthLogReader, NameIsWhatStandsBetweenTheThirdItemAndTheLastFourteen)
{
    // Counting items from both ends lets the name hold commas and quotes of its own. Just the
    // outer pair of quotes goes: of the four in the last case two remain.
    const struct {
        const char *line;
        const char *name;
    } cases[] = {
        {R"(1,2,0,"My "Best" ISP",1,2,3,4,5,6,7,8,9,10,11,12,13,14)", "My \"Best\" ISP"},
        {R"(1,2,0,"He said "hi", ok",1,2,3,4,5,6,7,8,9,10,11,12,13,14)", "He said \"hi\", ok"},
        {R"(1,2,0, "a,b" ,1,2,3,4,5,6,7,8,9,10,11,12,13,14)", "a,b"},
        {R"(1,2,0,"""",1,2,3,4,5,6,7,8,9,10,11,12,13,14)", "\"\""},
    };
    for (const auto &c : cases) {
        const MonthLogEntry e = MonthLogReader::parse(c.line);
        EXPECT_EQ(e.ConnectionName, QString::fromLatin1(c.name)) << c.line;
        EXPECT_EQ(e.BytesReceived, 1);
        EXPECT_EQ(e.bps, 14);
    }
}

TEST(MonthLogReader, TwoEntriesRunTogetherAreDamaged)
{
    // The first line lost its line end: its last item and the next line's first are one.
    QByteArray first = office().line().chopped(2);
    // The joined item reads 5600036892.75, a valid number. Three items in front and fourteen at
    // the back would fit too, and what stands between begins and ends with a quote, so the whole
    // middle could pass for a name. The reader must raise here, or two connections would become
    // one.
    const QByteArray glued = first + office().line().chopped(2);
    try {
        MonthLogReader::parse(glued);
        ADD_FAILURE() << "no error";
    } catch (const ProgramError &e) {
        EXPECT_EQ(e.number(), 13u);
    }
}

TEST(MonthLogReader, NamesOutsideTheCodePageAndLargeCountsRoundTrip)
{
    for (const char *name : {"Москва", "Ωmega", "Zürich", "日本, \"ISP\""}) {
        MonthLogEntry e = office();
        e.ConnectionName = QString::fromUtf8(name);
        e.BytesReceived = int64_t(3000000000);
        e.BytesTransmitted = int64_t(1) << 40;
        const MonthLogEntry back = MonthLogReader::parse(e.line().chopped(2));
        // The name is compared with what the writer makes of it, not with the original. The two
        // counts lie beyond a signed and an unsigned 32-bit number.
        EXPECT_EQ(back.ConnectionName, MonthLogEntry::loggedName(e.ConnectionName)) << name;
        EXPECT_EQ(back.BytesReceived, int64_t(3000000000));
        EXPECT_EQ(back.BytesTransmitted, int64_t(1) << 40);
    }
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A failed ASSERT leaves just this helper, not the test that called it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

TEST(MonthLogReader, StreamsALogLargerThanItsBufferEntryByEntry)
{
    // More names than the reader keeps decoded, one name longer than the buffer, lines
    // across every piece's end, empty lines, and a last line without its line end.
    TestEnv env;
    QList<MonthLogEntry> expected;
    QByteArray bytes;
    int lines = 0;
    for (int i = 0; i < 6000; ++i) {
        MonthLogEntry e = office();
        e.Start += i / 100.0;
        e.End = DateValue::addSeconds(e.Start, i);
        e.ConnectionName = i == 2500 ? QString(200 * 1024, QLatin1Char('x'))
                                     : QStringLiteral("Büro %1").arg(i % 13);
        e.BytesReceived = i;
        expected.append(e);
        bytes += i == 5999 ? e.line().chopped(2) : e.line();
        ++lines;
        // After entries 7, 1007 and so on to 5007 comes an empty line, in turn CR LF and blanks
        // with a bare LF: six in all, so the last line number is 6006.
        if (i % 1000 == 7) {
            bytes += i % 2000 == 7 ? "\r\n" : "  \n";
            ++lines;
        }
    }
    const QString path = env.path("ZLLog200101.kws");
    writeBytes(path, bytes);

    MonthLogReader reader;
    ASSERT_TRUE(reader.open(path));
    MonthLogEntry e;
    qsizetype n = 0;
    while (reader.next(e)) {
        // Keeps the index below within the list should the reader return more entries than were
        // written.
        ASSERT_LT(n, expected.size());
        ASSERT_EQ(e.text(), expected[n].text()) << "entry " << n;
        ASSERT_EQ(e.ConnectionName, MonthLogEntry::loggedName(expected[n].ConnectionName));
        ++n;
    }
    EXPECT_EQ(n, expected.size());
    EXPECT_EQ(reader.lineNumber(), lines);
    EXPECT_FALSE(reader.next(e));
}

TEST(MonthLogReader, ADamagedLineFarIntoTheLogRaisesWhereItStands)
{
    TestEnv env;
    QByteArray bytes;
    for (int i = 0; i < 3000; ++i)
        bytes += office().line();
    bytes += "36892.75,36892.8,0,\"cut\r\n" + office().line();
    const QString path = env.path("ZLLog200101.kws");
    writeBytes(path, bytes);
    MonthLogReader reader;
    ASSERT_TRUE(reader.open(path));
    MonthLogEntry e;
    int n = 0;
    try {
        while (reader.next(e))
            ++n;
        ADD_FAILURE() << "no error";
    } catch (const ProgramError &error) {
        EXPECT_EQ(error.number(), 62u);
    }
    EXPECT_EQ(n, 3000);
    EXPECT_EQ(reader.lineNumber(), 3001);
}

} // namespace
