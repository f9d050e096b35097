/*
 * Drives a PerfStatsSource through its key and value names and checks when a statistic can be read
 * and which number it yields. The fixture feeds the source from three things it controls: a stat
 * file below a temporary proc folder, a callback that hands out m_stats, and a manual clock. A
 * test changes one of them between two reads and then compares the four bytes that come back. A
 * statistic must be started under StartStat before StatData has a value for it. After changing
 * m_stats the tests also move the clock, because reads of one moment share one reading of the
 * adapter.
 */
#include "platform/store/PerfStatsSource.h"
#include "TestEnv.h"
#include "platform/store/RegistryStore.h"
#include "platform/system/Clock.h"
#include "platform/system/ProcessInstance.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Puts the number together lowest byte first, so the bytes 07 00 00 00 give 7. The caller must
// pass a value that is present and holds at least four bytes.
uint32_t number(const std::optional<RegValue> &v)
{
    uint32_t x = 0;
    // The cast to uint8_t comes first because char may be signed: a byte from 0x80 up would
    // otherwise fill the higher bits with ones.
    for (int i = 0; i < 4; ++i)
        x |= uint32_t(uint8_t(v->data[i])) << (8 * i);
    return x;
}

class PerfStatsSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(m_env.path("proc"));
        writeStat(100, 1000);
        PerfStatsSource::Options o;
        o.procRoot = m_env.path("proc");
        o.clock = m_clock;
        // Runs each time the source reads the adapter, so m_lineReads tells how often that
        // happened and a test can change m_stats or m_lineResult afterwards.
        o.line = [this](LineStatistics &l) {
            ++m_lineReads;
            l = m_stats;
            return m_lineResult;
        };
        m_source = std::make_unique<PerfStatsSource>(o);
        // Needed for reads(), which the test of the fixed tree looks at.
        m_source->setRecordReads(true);
    }

    // Busy ticks go into the first column and the rest into the fourth, the idle one: 100 of 1000
    // gives "100 0 0 900" and zeros. The file is replaced as a whole, so total must be given as a
    // running sum and not as an increase.
    void writeStat(int busy, int total)
    {
        QFile f(m_env.path("proc/stat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("cpu  " + QByteArray::number(busy) + " 0 0 " + QByteArray::number(total - busy) +
                " 0 0 0 0 0 0\n");
    }

    std::optional<RegValue> read(const char *key, const char *name)
    {
        return m_source->value(QString::fromLatin1(key), QString::fromLatin1(name));
    }

    TestEnv m_env;
    std::shared_ptr<ManualClock> m_clock = std::make_shared<ManualClock>();
    LineStatistics m_stats;
    uint32_t m_lineResult = 0;
    int m_lineReads = 0;
    // Declared last and so destroyed first, while the members its callback uses still exist.
    std::unique_ptr<PerfStatsSource> m_source;
};

} // namespace

TEST_F(PerfStatsSourceTest, AStatisticRunsFromItsStartToItsStop)
{
    m_stats.bytesTransmitted = 1234;
    // Not started yet, so there is no value although the adapter already has a number.
    EXPECT_FALSE(read("PerfStats\\StatData", "Dial-Up Adapter\\BytesXmit").has_value());
    const auto started = read("PerfStats\\StartStat", "Dial-Up Adapter\\BytesXmit");
    ASSERT_TRUE(started.has_value());
    EXPECT_EQ(started->type, RegType::Binary);
    EXPECT_EQ(started->data.size(), 4);
    // Asked in lower case, while the statistic was started in mixed case.
    EXPECT_TRUE(m_source->isRunning("dial-up adapter\\bytesxmit"));
    // A new moment, so the next read takes a fresh reading and finds 5678 instead of 1234.
    m_clock->set(1);
    m_stats.bytesTransmitted = 5678;
    EXPECT_EQ(number(read("PerfStats\\StatData", "Dial-Up Adapter\\BytesXmit")), 5678u);
    EXPECT_EQ(m_source->valueNames("PerfStats\\StatData"),
              QStringList{"Dial-Up Adapter\\BytesXmit"});
    ASSERT_TRUE(read("PerfStats\\StopStat", "Dial-Up Adapter\\BytesXmit").has_value());
    EXPECT_FALSE(read("PerfStats\\StatData", "Dial-Up Adapter\\BytesXmit").has_value());
}

TEST_F(PerfStatsSourceTest, EachStatisticShowsItsCounterInThirtyTwoBits)
{
    for (const QString &name : PerfStatsSource::statisticNames())
        m_source->value("PerfStats\\StartStat", name);
    // Each counter gets a number of its own, so two fields taken for each other show up as a wrong
    // value.
    m_stats.bytesTransmitted = (uint64_t(1) << 32) + 7; // the platform's counter wraps
    m_stats.bytesReceived = 2;
    m_stats.framesTransmitted = 3;
    m_stats.framesReceived = 4;
    m_stats.crcErrors = 5;
    m_stats.timeoutErrors = 6;
    m_stats.alignmentErrors = 7;
    m_stats.hardwareOverrunErrors = 8;
    m_stats.framingErrors = 9;
    m_stats.bufferOverrunErrors = 10;
    m_stats.runts = 11;
    m_stats.totalBytesTransmitted = 12;
    m_stats.totalBytesReceived = 13;
    m_stats.connectSpeed = 53333;
    // The starts at 0 shared one reading and the reads from here on share another, which makes the
    // two counted at the end.
    m_clock->set(5);
    const struct {
        const char *name;
        uint32_t value;
    } cases[] = {{"BytesXmit", 7},
                 {"BytesRecvd", 2},
                 {"FramesXmit", 3},
                 {"FramesRecvd", 4},
                 {"CRC", 5},
                 {"Timeout", 6},
                 {"Alignment", 7},
                 {"Overrun", 8},
                 {"Framing", 9},
                 {"Buffer", 10},
                 {"Runts", 11},
                 {"TotalBytesXmit", 12},
                 {"TotalBytesRecvd", 13},
                 {"ConnectSpeed", 53333}};
    for (const auto &c : cases)
        EXPECT_EQ(number(m_source->value("PerfStats\\StatData",
                                         QStringLiteral("Dial-Up Adapter\\") + c.name)),
                  c.value)
            << c.name;
    // One reading of the adapter serves the reads of one moment.
    EXPECT_EQ(m_lineReads, 2);
}

TEST_F(PerfStatsSourceTest, ProcessorUsageSinceTheLastRead)
{
    read("PerfStats\\StartStat", "KERNEL\\CPUUsage");
    // From 100 of 1000 to 400 of 2000 ticks: 300 busy of 1000, or 30 percent.
    writeStat(400, 2000);
    EXPECT_EQ(number(read("PerfStats\\StatData", "KERNEL\\CPUUsage")), 30u);
    // 100 more ticks and none of them busy. Measured from the start instead of the last read it
    // would be 300 of 1100, about 27.
    writeStat(400, 2100);
    EXPECT_EQ(number(read("PerfStats\\StatData", "KERNEL\\CPUUsage")), 0u);
}

TEST_F(PerfStatsSourceTest, ProvidersAnswerAndTheTreeIsFixed)
{
    EXPECT_TRUE(read("PerfStats\\StartSrv", "KERNEL").has_value());
    EXPECT_TRUE(read("PerfStats\\StopSrv", "DIAL-UP Adapter").has_value());
    EXPECT_FALSE(read("PerfStats\\StopSrv", "").has_value());
    EXPECT_FALSE(read("PerfStats\\StopStat", "").has_value());
    EXPECT_FALSE(read("PerfStats\\StatData", "Dial-Up Adapter\\Nothing").has_value());
    EXPECT_FALSE(read("PerfStats\\Elsewhere", "KERNEL").has_value());
    EXPECT_TRUE(m_source->keyExists("perfstats\\statdata"));
    EXPECT_FALSE(m_source->keyExists("Software"));
    EXPECT_EQ(m_source->subkeyNames("PerfStats")->size(), 5);
    // Six values were asked for above. Those refused inside the tree are recorded as well, and
    // keyExists adds nothing.
    EXPECT_EQ(m_source->reads().size(), 5); // not the one outside the tree
    EXPECT_EQ(m_source->reads().first(), "PerfStats\\StartSrv\\KERNEL");
}

TEST_F(PerfStatsSourceTest, AFailedReadingOfTheAdapterGivesNoValue)
{
    read("PerfStats\\StartStat", "Dial-Up Adapter\\BytesRecvd");
    m_lineResult = 6;
    // Without a new moment the reading taken at the start could still answer.
    m_clock->set(9);
    EXPECT_FALSE(read("PerfStats\\StatData", "Dial-Up Adapter\\BytesRecvd").has_value());
}

TEST_F(PerfStatsSourceTest, ServesTheRegistryStoresDynamicRoot)
{
    RegistryStore store(m_env.registryFile());
    auto own = std::make_unique<PerfStatsSource>();
    // Kept to compare addresses, since the ownership moves away in the next step.
    PerfStatsSource *raw = own.get();
    ProcessInstance<DynDataSource>::set(std::move(own));
    PerfStatsSource::install(); // keeps the one that is there
    EXPECT_EQ(&ProcessInstance<DynDataSource>::get(), raw);
    EXPECT_TRUE(store.keyExists(RegRoot::DynData, "PerfStats\\StartStat"));
    EXPECT_TRUE(store.value(RegRoot::DynData, "PerfStats\\StartSrv", "KERNEL").has_value());
    EXPECT_EQ(store.setValue(RegRoot::DynData, "PerfStats\\StatData", "x", RegValue{}),
              RegistryStore::Status::BadKey);
    // The source belongs to the whole process, so a later test in the same run would still find
    // it.
    ProcessInstance<DynDataSource>::reset();
}
