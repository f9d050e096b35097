/*
 * Checks PerformanceData, which hands out queries and counters as numbers, takes samples on
 * request and turns them into doubles with a status. Processor samples come from a stat file the
 * fixture writes, dial-up samples from a DialupService over a simulated line on a manual clock. A
 * test opens a query, adds counters by path, moves the file or the clock, collects, and only then
 * asks for values. Totals are there after one collection, while a rate needs two with some change
 * of ticks or time between them.
 */
#include "platform/store/PerformanceData.h"
#include "TestEnv.h"
#include "platform/dialup/DialupService.h"
#include "platform/dialup/SimDialup.h"
#include "platform/store/ProcStat.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The expected numbers further down follow from this text: 4000 bytes in and 500 out per second,
// frames of 500 bytes, and a connection that is up after 1 s.
const char *const kLine = R"(
entry "Office" number 123
line "Office" speed 53333 compression 20 30
traffic "Office" rx 4000 tx 500 frame 500
errors "Office" after 5s crc 3 timeout 1 overrun 2 alignment 4 buffer 5 framing 6
external "Office" at 0s connect 1s
)";

// A /proc tree whose stat file the test writes, and a simulated line on a manual clock.
class PerformanceDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(m_env.path("proc"));
        // The machine comes first, then two processors that add up to it: 60 + 40 busy ticks and
        // 500 + 500 in total.
        writeStat({{100, 1000}, {60, 500}, {40, 500}});
        QString error;
        auto s = SimScenario::parse(QString::fromLatin1(kLine), &error);
        // A scenario that does not parse ends SetUp here, and GoogleTest then skips the test body,
        // which would find null pointers.
        ASSERT_TRUE(s.has_value()) << error.toStdString();
        m_clock = std::make_shared<ManualClock>();
        m_service = std::make_unique<DialupService>(std::make_unique<SimDialup>(*s, m_clock));
        PerformanceData::Options o;
        o.procRoot = m_env.path("proc");
        o.computerName = QStringLiteral("BOX");
        o.clock = m_clock;
        // Looks up m_service at each call, so a test can put another service in its place after
        // m_pdh has been made.
        o.dialup = [this]() -> DialupService & { return *m_service; };
        m_pdh = std::make_unique<PerformanceData>(o);
    }

    // busy and total ticks of the machine and of each processor.
    void writeStat(const QList<std::pair<int, int>> &cpus)
    {
        QFile f(m_env.path("proc/stat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (int i = 0; i < cpus.size(); ++i) {
            // Entry 0 becomes "cpu" with two blanks after it, as Linux writes the line of the
            // whole machine, and entry 1 becomes cpu0.
            const QByteArray name = i == 0 ? QByteArray("cpu ") : "cpu" + QByteArray::number(i - 1);
            // The columns are filled so that they add up again. For 100 of 1000 they are 97 1 1
            // 898 2 1: busy is 97 + 1 + 1 and the 1 of irq, idle is 898 and the 2 of iowait. Busy
            // must be at least 3 and idle at least 2, or a column turns negative.
            const int busy = cpus[i].first, idle = cpus[i].second - cpus[i].first;
            // user nice system idle iowait irq softirq steal guest guest_nice
            f.write(name + " " + QByteArray::number(busy - 3) + " 1 1 " +
                    QByteArray::number(idle - 2) + " 2 1 0 0 0 0\n");
        }
        // Lines that are no processors, which a reader must not count as further entries.
        f.write("intr 12345\nctxt 99\n");
    }

    // Puts the fixture's machine name before the path. The query in m_query must be open already.
    uint32_t add(const QString &part, uint32_t &counter)
    {
        return m_pdh->addCounter(m_query, QStringLiteral("\\\\BOX") + part, counter);
    }

    double value(uint32_t counter, uint32_t &status)
    {
        return m_pdh->doubleCounterValue(counter, status);
    }

    TestEnv m_env;
    std::shared_ptr<ManualClock> m_clock;
    std::unique_ptr<DialupService> m_service;
    // Destroyed before m_service, which its callback refers to.
    std::unique_ptr<PerformanceData> m_pdh;
    uint32_t m_query = 0;
};

} // namespace

TEST_F(PerformanceDataTest, ReadsProcessorTimesFromProcStat)
{
    const QList<CpuTimes> t = readCpuTimes(m_env.path("proc"));
    // The machine and two processors, so index 2 is cpu1 and not cpu2.
    ASSERT_EQ(t.size(), 3);
    EXPECT_EQ(t[0].busy, 100u);
    EXPECT_EQ(t[0].total, 1000u);
    EXPECT_EQ(t[2].busy, 40u);
    EXPECT_TRUE(readCpuTimes(m_env.path("nothing")).isEmpty());
}

TEST_F(PerformanceDataTest, ProcessorTimeIsARateOfTwoCollections)
{
    ASSERT_EQ(m_pdh->openQuery(m_query), PdhStatus::kValidData);
    uint32_t cpu0 = 0, total = 0;
    ASSERT_EQ(add("\\Processor(0)\\% Processor Time", cpu0), PdhStatus::kValidData);
    ASSERT_EQ(add("\\Processor(_Total)\\% Processor Time", total), PdhStatus::kValidData);
    uint32_t status = 0;
    EXPECT_EQ(m_pdh->collectQueryData(m_query), PdhStatus::kValidData);
    value(cpu0, status);
    EXPECT_EQ(status, PdhStatus::kInvalidData); // one sample is no rate yet
    // Running sums again, with 135 + 265 making the 400 of the machine.
    writeStat({{400, 2000}, {135, 1000}, {265, 1000}});
    m_pdh->collectQueryData(m_query);
    EXPECT_DOUBLE_EQ(value(cpu0, status), 15.0); // 75 of 500 ticks
    EXPECT_EQ(status, PdhStatus::kValidData);
    // The machine went from 100 of 1000 to 400 of 2000: 300 busy of 1000 ticks.
    EXPECT_DOUBLE_EQ(value(total, status), 30.0);
    // No tick in between: no rate.
    m_pdh->collectQueryData(m_query);
    value(cpu0, status);
    EXPECT_EQ(status, PdhStatus::kInvalidData);
}

TEST_F(PerformanceDataTest, PathsThatNameNothingAreRefusedWithTheirStatus)
{
    m_pdh->openQuery(m_query);
    // Each refused row spoils one part of a path, and the status tells which: instance, object,
    // counter, machine, or the form of the path itself. The last row shows that case does not
    // matter.
    const struct {
        const char *path;
        uint32_t status;
    } cases[] = {
        {"\\\\BOX\\Processor(7)\\% Processor Time", PdhStatus::kNoInstance},
        {"\\\\BOX\\Prozessor(0)\\Prozessorzeit (%)", PdhStatus::kNoObject},
        {"\\\\BOX\\Processor(0)\\% Idle Time", PdhStatus::kNoCounter},
        {"\\\\BOX\\Ras Total\\Bytes Lost", PdhStatus::kNoCounter},
        {"\\\\OTHER\\Ras Total\\Bytes Received", PdhStatus::kNoMachine},
        {"\\Ras Total\\Bytes Received", PdhStatus::kBadCounterName},
        {"\\\\BOX\\Ras Total", PdhStatus::kBadCounterName},
        {"\\\\box\\ras total\\bytes received", PdhStatus::kValidData},
    };
    for (const auto &c : cases) {
        // Not 0 at the start, so a refused path passes the second check only if addCounter sets
        // the counter to 0 itself.
        uint32_t counter = 99;
        EXPECT_EQ(m_pdh->addCounter(m_query, QString::fromLatin1(c.path), counter), c.status)
            << c.path;
        EXPECT_EQ(counter != 0, c.status == PdhStatus::kValidData) << c.path;
    }
    uint32_t counter = 0;
    EXPECT_EQ(m_pdh->addCounter(12345, "\\\\BOX\\Ras Total\\Bytes Received", counter),
              PdhStatus::kInvalidHandle);
    EXPECT_EQ(m_pdh->collectQueryData(12345), PdhStatus::kInvalidHandle);
    EXPECT_TRUE(PerformanceData::isGoodStatus(PdhStatus::kNewData));
    EXPECT_FALSE(PerformanceData::isGoodStatus(PdhStatus::kNoMachine));
    EXPECT_FALSE(PerformanceData::isGoodStatus(PdhStatus::kNoCounter));
}

TEST_F(PerformanceDataTest, RasTotalCountsTheConnectionsOfTheDialupLayer)
{
    m_pdh->openQuery(m_query);
    const char *names[] = {"Bytes Transmitted", "Bytes Received",          "Frames Transmitted",
                           "Frames Received",   "Percent Compression Out", "Percent Compression In",
                           "CRC Errors",        "Timeout Errors",          "Serial Overrun Errors",
                           "Alignment Errors",  "Buffer Overrun Errors",   "Total Errors",
                           "Total Connections", "Bytes Received/Sec"};
    // Indexed like names and expect; c[12] is the number of connections.
    uint32_t c[14] = {};
    for (int i = 0; i < 14; ++i)
        ASSERT_EQ(add(QStringLiteral("\\Ras Total\\") + QLatin1String(names[i]), c[i]), 0u)
            << names[i];
    uint32_t status = 0;

    m_pdh->collectQueryData(m_query); // before the line is up: nothing listed
    // No connection is a valid count of 0, unlike a failed statistics call, which gives no valid
    // value.
    EXPECT_EQ(value(c[12], status), 0);
    EXPECT_EQ(status, PdhStatus::kValidData);

    m_clock->set(11000); // connected at 1 s: 10 s of traffic, the errors since 6 s
    m_pdh->collectQueryData(m_query);
    m_clock->set(12000);
    m_pdh->collectQueryData(m_query);
    // Totals are those at 12 s, after 11 s of traffic: 11 * 500 = 5500 and 11 * 4000 = 44000
    // bytes, or 11 and 88 frames. The 21 is 3 + 1 + 2 + 4 + 5 and the 6 framing errors, which have
    // no counter in this list. The last one is a rate over the two latest collections: 44000 -
    // 40000 bytes in one second.
    const double expect[14] = {5500, 44000, 11, 88, 30, 20, 3, 1, 2, 4, 5, 21, 1, 4000};
    for (int i = 0; i < 14; ++i) {
        EXPECT_DOUBLE_EQ(value(c[i], status), expect[i]) << names[i];
        EXPECT_EQ(status, PdhStatus::kValidData) << names[i];
    }
}

TEST_F(PerformanceDataTest, AFailingStatisticsCallGivesNoValueRatherThanZero)
{
    QString error;
    auto s = SimScenario::parse(QString::fromLatin1(kLine) + "fail statistics 6 at 5s until 6s\n",
                                &error);
    ASSERT_TRUE(s.has_value()) << error.toStdString();
    // m_pdh finds this service through its callback and needs no rebuilding. The clock still
    // stands at 0.
    m_service = std::make_unique<DialupService>(std::make_unique<SimDialup>(*s, m_clock));
    m_pdh->openQuery(m_query);
    uint32_t bytes = 0, status = 0;
    add("\\Ras Total\\Bytes Received", bytes);
    // Inside the second in which the statistics call fails.
    m_clock->set(5500);
    m_pdh->collectQueryData(m_query);
    value(bytes, status);
    EXPECT_EQ(status, PdhStatus::kInvalidData);
    m_clock->set(6500);
    m_pdh->collectQueryData(m_query);
    // The failed collection leaves no gap in the total: 5.5 s since the connection at 4000 bytes
    // make 22000.
    EXPECT_DOUBLE_EQ(value(bytes, status), 22000);
}

TEST_F(PerformanceDataTest, ASystemWithoutDialupCountersRefusesTheirPaths)
{
    PerformanceData::Options o;
    o.procRoot = m_env.path("proc");
    o.computerName = QStringLiteral("BOX");
    // Only the Ras objects disappear; the processor path below is still accepted by the same
    // query.
    o.rasCounters = false;
    PerformanceData pdh(o);
    uint32_t q = 0, c = 0;
    pdh.openQuery(q);
    EXPECT_EQ(pdh.addCounter(q, "\\\\BOX\\Ras Total\\Bytes Received", c), PdhStatus::kNoObject);
    EXPECT_EQ(pdh.addCounter(q, "\\\\BOX\\Processor(0)\\% Processor Time", c), 0u);
    PerfCounterInfo info;
    EXPECT_EQ(pdh.counterInfo(c, info), 0u);
    EXPECT_EQ(info.objectName, "Processor");
    EXPECT_EQ(info.instanceName, "0");
    EXPECT_FALSE(info.explainText.isEmpty());
    EXPECT_EQ(pdh.closeQuery(q), 0u);
    EXPECT_EQ(pdh.closeQuery(q), PdhStatus::kInvalidHandle);
    uint32_t status = 0;
    // Closing the query took its counters along, so the counter's number is no longer known.
    pdh.doubleCounterValue(c, status);
    EXPECT_EQ(status, PdhStatus::kInvalidHandle);
}
