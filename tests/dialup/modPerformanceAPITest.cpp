/*
 * Checks the counter table, the query and the status texts of modPerformanceAPI against a small
 * processor file written by the fixture. The module keeps its query, slots and last status in one
 * process-wide State, so the fixture resets it before and after each test and slot numbers start
 * at 0. A query is opened first, then counters are added, then samples are collected and values
 * read. Dial-up counters are turned off, which makes adding them fail in a predictable way.
 */
#include "dialup/modPerformanceAPI.h"
#include "TestEnv.h"
#include "platform/store/PerformanceData.h"
#include "platform/system/ProcessInstance.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class PerformanceModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(m_env.path("proc"));
        QFile f(m_env.path("proc/stat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Holds the total and one single processor, so that both the _Total and the 0 instance can
        // be found.
        f.write("cpu  1 0 0 9 0 0 0 0 0 0\ncpu0 1 0 0 9 0 0 0 0 0 0\n");
        PerformanceData::Options o;
        o.procRoot = m_env.path("proc");
        // Counter paths must name this computer; another name is answered as one that cannot be
        // reached.
        o.computerName = "BOX";
        o.rasCounters = false;
        ProcessInstance<PerformanceData>::set(std::make_unique<PerformanceData>(o));
        ProcessInstance<modPerformanceAPI::State>::reset();
    }
    void TearDown() override
    {
        ProcessInstance<PerformanceData>::reset();
        ProcessInstance<modPerformanceAPI::State>::reset();
    }
    TestEnv m_env;
};

} // namespace

TEST(PdhStatusText, PublishedMessagesAndTheDefault)
{
    using modPerformanceAPI::PdhStatusText;
    EXPECT_EQ(PdhStatusText(0xC0000BB9), "The specified counter could not be found.");
    EXPECT_EQ(PdhStatusText(0x00000000), "The returned data is valid.");
    EXPECT_EQ(PdhStatusText(0x800007D0),
              "Unable to connect to the specified computer, or the computer is offline.");
    EXPECT_EQ(PdhStatusText(0x80000BD5).left(25), "Unable to map to the perf");
    const QString fallback = "PDH Function could not be executed";
    // The one gap inside the listed 0xC0000BB8 to 0xC0000BD9 range; 0x80000BD5, which differs only
    // in its leading digit, does have a text.
    EXPECT_EQ(PdhStatusText(0xC0000BD5), fallback);
    EXPECT_EQ(PdhStatusText(0x12345671), fallback);
    EXPECT_EQ(PdhStatusText(0x800007DB), fallback);
    // Every status of the listed ranges has its own text.
    QList<uint32_t> listed = {0x00000000, 0x00000001, 0x80000BD5};
    for (uint32_t s = 0x800007D0; s <= 0x800007DA; ++s)
        listed << s;
    for (uint32_t s = 0xC0000BB8; s <= 0xC0000BD9; ++s)
        if (s != 0xC0000BD5)
            listed << s;
    for (uint32_t s : listed)
        EXPECT_NE(PdhStatusText(s), fallback) << std::hex << s;
}

TEST_F(PerformanceModule, ACounterThatCannotBeAddedKeepsItsSlotEmpty)
{
    using namespace modPerformanceAPI;
    ASSERT_TRUE(OpenQuery());
    AddNtCounters("BOX");
    EXPECT_EQ(state().slotsInUse, 15);
    EXPECT_NE(state().CounterTable[0].handle, 0u);
    EXPECT_EQ(state().CounterTable[0].info.counterName, "% Processor Time");
    for (int i = 1; i < 15; ++i)
        EXPECT_EQ(state().CounterTable[size_t(i)].handle, 0u);
    EXPECT_EQ(AddCounter("\\\\BOX\\Processor(0)\\% Processor Time"), 0);
    // The new counter goes behind the reserved slots and does not fill one of the empty slots 1 to
    // 14.
    EXPECT_EQ(state().slotsInUse, 16);
    EXPECT_NE(state().CounterTable[15].handle, 0u);

    ASSERT_TRUE(CollectQuery());
    double v = 42;
    EXPECT_FALSE(GetCounterValue(3, v)); // an empty slot
    // A failed read leaves the caller's variable untouched.
    EXPECT_EQ(v, 42);
    EXPECT_EQ(state().LastStatusText, "The handle is not a valid PDH object.");
    // A processor percentage is worked out between two samples, so a valid counter still has no
    // value after the first.
    EXPECT_FALSE(GetCounterValue(0, v)); // one sample only
    EXPECT_EQ(state().LastStatusText, "The returned data is not valid.");
    // Lies beyond the 256 slots and must be refused instead of being used as an index.
    EXPECT_FALSE(GetCounterValue(300, v));
    EXPECT_TRUE(CloseQuery());
    EXPECT_FALSE(CloseQuery());
}

TEST_F(PerformanceModule, TheTableHoldsTwoHundredFiftySixSlots)
{
    using namespace modPerformanceAPI;
    OpenQuery();
    // The same path may be added repeatedly and takes a new slot each time, which is enough to
    // fill the table.
    for (int i = 0; i < kSlotCount; ++i)
        ASSERT_EQ(AddCounter("\\\\BOX\\Processor(_Total)\\% Processor Time"), 0) << i;
    // A positive result reports the full table, and the number of slots in use stays where it was.
    EXPECT_GT(AddCounter("\\\\BOX\\Processor(_Total)\\% Processor Time"), 0);
    EXPECT_EQ(state().slotsInUse, kSlotCount);
}

TEST_F(PerformanceModule, AMissingProcessorCounterSwitchesTheDialOff)
{
    using namespace modPerformanceAPI;
    OpenQuery();
    AddCpuCounter("BOX");
    EXPECT_FALSE(state().cpuCounterMissing);
    AddCpuCounter("ELSEWHERE");
    // The earlier success for BOX does not prevent the flag from being set.
    EXPECT_TRUE(state().cpuCounterMissing);
    EXPECT_EQ(state().LastStatusText,
              "Unable to connect to the specified computer, or the computer is offline.");
}
