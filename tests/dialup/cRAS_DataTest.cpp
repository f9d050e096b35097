/*
 * Drives cRAS_Data through scripted connections and compares its counters, its saved record and
 * its log line with values worked out by hand. The usual test starts a Windows family on a
 * scenario, advances the clock to the moment the line is up, calls connectHandling() and then
 * collects, through tickUntil() or directly. Traffic runs at a fixed rate, so an expected count is
 * that rate times the connected seconds. On the 9x path connectHandling() also takes the baseline
 * that is subtracted from the adapter's statistics, so it has to run before the traffic that is to
 * be counted.
 */
#include "ConnDataFixture.h"
#include "platform/system/WindowsVersion.h"

#include "dialup/PerfStats.h"
#include "dialup/SaveRecord.h"

namespace {

// A connection that another program holds from 1 s to 61 s; "office" comes first in the
// phonebook, the exact name second.
const char *const kOffice = R"(
entry "office" number 999 user other
entry "Office" number 5551234 user bob callback 777 domain WORK password secret
line "Office" device modem "Sim Modem" speed 53333 ip 192.0.2.10 compression 20 30 lana 3 workstation WS1 linger 1s
traffic "Office" rx 4000 tx 500 frame 500
errors "Office" after 4s crc 3 timeout 1 overrun 2 alignment 4 buffer 5 framing 6
external "Office" at 500ms connect 500ms for 60s
)";

using Data = ConnData;

// Holds just the results that differ between the families; what is the same for all of them is
// written out in the test body.
struct Expected {
    int family;
    int64_t framing, compressionIn, compressionOut, bps;
};

// Found by gtest through the argument's type; without it a failing case would be shown as raw
// bytes.
void PrintTo(const Expected &e, std::ostream *os)
{
    *os << "family " << e.family;
}

class Families : public ConnData, public ::testing::WithParamInterface<Expected> {};

} // namespace

TEST_P(Families, CountersOfTheFirstConnectionOnTheSimulatedLine)
{
    const Expected x = GetParam();
    cRAS_Data &d = start(x.family, kOffice);
    // The 9x families read statistics that have to be started first; the NT families do not use
    // them.
    if (x.family <= 3)
        PerfStatsStart();
    EXPECT_EQ(d.CollectData(), cRAS_Data::kNothing);
    advance(1000);
    connectHandling();
    tickUntil(10500);
    // The load is the busy share of what was counted between two readings, so the change is made
    // just before the last tick: 100 of 1000 gives 10. Set earlier, it would be used up by an
    // earlier tick and the last one would read 0.
    setCpu(100, 1000);
    tickUntil(11000);
    ASSERT_EQ(now(), 11000);

    // 10 s of traffic; the errors came after 4 s.
    EXPECT_EQ(d.BytesReceived(), 40000);
    EXPECT_EQ(d.BytesTransmitted(), 5000);
    // The scenario's frames are 500 bytes long: 40000 / 500 = 80 received and 5000 / 500 = 10
    // sent.
    EXPECT_EQ(d.FramesReceived(), 80);
    EXPECT_EQ(d.FramesTransmitted(), 10);
    EXPECT_EQ(d.CRCErrors(), 3);
    EXPECT_EQ(d.TimeoutErrors(), 1);
    EXPECT_EQ(d.HardwareOverrunErrors(), 2);
    EXPECT_EQ(d.AlignmentErrors(), 4);
    EXPECT_EQ(d.BufferOverrunErrors(), 5);
    EXPECT_EQ(d.FramingErrors(), x.framing);
    EXPECT_EQ(d.CompressionIn(), x.compressionIn);
    EXPECT_EQ(d.CompressionOut(), x.compressionOut);
    EXPECT_EQ(d.bps(), x.bps);
    EXPECT_EQ(d.ConnectionDuration(), 10);
    EXPECT_EQ(d.zCPULast(), 10);

    EXPECT_EQ(d.ConnectionName(), "Office");
    EXPECT_NE(d.hRasConn(), 0u);
    EXPECT_EQ(d.zIPAdress(), "192.0.2.10");
    EXPECT_EQ(d.zDeviceName(), "Sim Modem");
    EXPECT_EQ(d.zDeviceType(), "modem");
    EXPECT_EQ(d.zIPXAdress(), "Server IP - 192.0.2.1");
    // The entry with exactly the connection's name, not the one differing in case.
    EXPECT_EQ(d.zPhoneNumber(), "5551234");
    EXPECT_EQ(d.zUserName(), "bob");
    const auto saved = SaveRecord::fromStoredForm(regSave("SaveArray"));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->CallbackNumber, "777");
    EXPECT_EQ(saved->Domain, "WORK");
    EXPECT_EQ(saved->LANA, "3");
    EXPECT_EQ(saved->WorkstationName, "WS1");
    EXPECT_EQ(saved->Password, ""); // the entry's password is never read
    EXPECT_EQ(regSave("SaveFlag"), "0");
    EXPECT_TRUE(m_boxes.boxes.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, Families,
    ::testing::Values(
        // Windows 2000: the connection statistics as they are.
        Expected{5, 6, 20, 30, 53333},
        // NT 4: the dial-up totals; no framing count, the standard rate of 4000 bytes/s.
        Expected{4, 0, 20, 30, 19200},
        // 95/98/ME: the adapter less the baseline; compression as count / total before
        // compression (0.8 and 0.7 both give 1).
        Expected{3, 6, 1, 1, 53333}, Expected{1, 6, 1, 1, 53333}),
    [](const auto &info) { return "Family" + std::to_string(info.param.family); });

TEST_F(Data, NoConnectionChangesNothingAndSavesNothing)
{
    // At time 0 the other program has not dialled yet, so this collection finds no connection and
    // must leave the name alone.
    cRAS_Data &d = start(5, kOffice);
    d.setConnectionName("kept");
    EXPECT_EQ(d.CollectData(), cRAS_Data::kNothing);
    EXPECT_EQ(d.ConnectionName(), "kept");
    EXPECT_EQ(m_saves, 0);
    EXPECT_EQ(regSave("SaveArray"), "<missing>");
    // After the line has gone the values of the last collection stay.
    advance(1000);
    connectHandling();
    tickUntil(61000);
    const int64_t rx = d.BytesReceived();
    // Moves to 63 s, past the hang-up at 61 s and the 1 s for which the line stays listed
    // afterwards.
    advance(2000);
    EXPECT_EQ(d.CollectData(), cRAS_Data::kNothing);
    EXPECT_EQ(d.BytesReceived(), rx);
    EXPECT_EQ(rx, 240000);
}

TEST_F(Data, StandardRates)
{
    // The rows fit one rule: the result is the highest standard rate whose eighth lies strictly
    // below the bytes per second, and 80 when there is none. 115200 is exactly an eighth of 921600
    // and therefore still gives 768000, while 115201 gives 921600. Near the bottom an eighth of
    // 300 is 37.5, so 38 gives 300 and 37 falls back to 110.
    const struct {
        double bytesPerSecond, rate;
    } rows[] = {{115201, 921600}, {115200, 768000}, {96001, 768000}, {57601, 460800},
                {28801, 230400},  {16001, 128000},  {14401, 115200}, {8001, 64000},
                {7201, 57600},    {4801, 38400},    {2401, 19200},   {1201, 9600},
                {601, 4800},      {301, 2400},      {151, 1200},     {38, 300},
                {37, 110},        {14, 110},        {13, 80},        {0, 80}};
    for (const auto &r : rows)
        EXPECT_EQ(cRAS_Data::standardRate(r.bytesPerSecond), r.rate) << r.bytesPerSecond;
}

TEST_F(Data, Nt4HighestRateOutlastsTheConnection)
{
    // "Fast" is up from 1 s to 6 s and "Slow" from 21 s to 51 s. The "from 10s" of the second
    // traffic line counts from the connect, so the higher rate begins at 31 s.
    cRAS_Data &d = start(4, R"(
traffic "Fast" rx 20000 tx 10
traffic "Slow" rx 1000 tx 10
traffic "Slow" from 10s rx 40000 tx 10
external "Fast" at 500ms connect 500ms for 5s
external "Slow" at 20s connect 1s for 30s
)");
    EXPECT_EQ(d.CollectData(), cRAS_Data::kNothing);
    EXPECT_EQ(d.HighestRate(), 0);
    advance(1000);
    connectHandling();
    tickUntil(5000);
    EXPECT_EQ(d.bps(), 128000); // 20000 bytes/s
    advance(16500);             // the second connection, at 1000 bytes/s
    connectHandling();
    tickUntil(25000);
    // At 1000 bytes/s this connection would earn only 4800 by itself; the shown rate is the
    // highest one seen so far, kept from the first connection.
    EXPECT_EQ(d.bps(), 128000);
    EXPECT_EQ(d.HighestRate(), 128000);
    tickUntil(33000); // its own rate is higher now
    // 40000 bytes/s lies above 28800 and not above 57600, which gives 230400 and replaces the old
    // highest rate.
    EXPECT_EQ(d.bps(), 230400);
}

TEST_F(Data, Nt4WhileTheLineCountsNoConnectionTheCountersStayButTheSavesGoOn)
{
    // The line is up from 2 s to 6 s and stays listed until 11 s, which leaves a stretch on either
    // side where it is listed but not counted.
    cRAS_Data &d = start(4, R"(
line "Slow" linger 5s
traffic "Slow" rx 1000 tx 10
external "Slow" at 0s connect 2s for 4s
)");
    setCpu(0, 1000);
    advance(1000);
    EXPECT_EQ(d.CollectData(), 0); // listed while it connects, not counted yet
    setCpu(500, 2000);
    advance(500);
    EXPECT_EQ(d.CollectData(), 0);
    EXPECT_EQ(d.BytesReceived(), 0);
    // Between the two collections the busy count rose by 500 and the total by 1000, hence 50.
    EXPECT_EQ(d.zCPULast(), 50);
    // The two collections are 500 ms apart, less than the saving interval of 3 s, so only the
    // first one saved.
    EXPECT_EQ(m_saves, 1);
    advance(500);
    connectHandling();
    tickUntil(5500);
    EXPECT_EQ(d.BytesReceived(), 3500);
    // 3.5 s are rounded to 4 on this family, whereas Windows 2000 cuts the fraction off.
    EXPECT_EQ(d.ConnectionDuration(), 4);
    // Hung up by the other program at 6 s; still listed, no longer counted.
    setCpu(600, 3000);
    const int saves = m_saves;
    tickUntil(10000);
    // The last reading before the hang-up covered 3.5 s at 1000 bytes/s; later ticks neither add
    // to it nor clear it.
    EXPECT_EQ(d.BytesReceived(), 3500);
    EXPECT_EQ(d.ConnectionDuration(), 4);
    EXPECT_EQ(d.zCPULast(), 0); // no tick passed since the last reading
    EXPECT_GT(m_saves, saves);
    EXPECT_EQ(SaveRecord::fromStoredForm(regSave("SaveArray"))->BytesReceived, 3500);
}

TEST_F(Data, Nt4WithoutDialupCountersKeepsEverySlotInItsPlace)
{
    // Must be set before start(), which is where the counters are added.
    m_rasCounters = false;
    cRAS_Data &d = start(4, kOffice);
    const auto &s = modPerformanceAPI::state();
    EXPECT_EQ(s.slotsInUse, 15);
    EXPECT_NE(s.CounterTable[0].handle, 0u);
    // Slot 0 is the processor and the other 14 are the dial-up counters. A counter that could not
    // be added keeps its slot with a zero handle, so the numbers by which the others are read do
    // not shift.
    for (int i = 1; i < 15; ++i)
        EXPECT_EQ(s.CounterTable[size_t(i)].handle, 0u) << i;
    EXPECT_EQ(s.LastStatusText, "The specified object is not found on the system.");
    connectWithTwentyPercentLoad();
    EXPECT_EQ(d.zCPULast(), 20);
    EXPECT_EQ(d.BytesReceived(), 0);
    EXPECT_EQ(d.bps(), 0);
}

TEST_F(Data, Win2000ProcessorCounterThatCannotBeAddedSwitchesTheDialOff)
{
    m_rasCounters = false;
    cRAS_Data &d = start(5, kOffice);
    // The missing dial-up counters do not matter here, since this family takes its traffic from
    // the connection statistics.
    EXPECT_FALSE(modPerformanceAPI::state().cpuCounterMissing);
    // A processor path the system does not know.
    ProcessInstance<modPerformanceAPI::State>::reset();
    modPerformanceAPI::OpenQuery();
    modPerformanceAPI::AddCpuCounter("no-such-computer");
    EXPECT_TRUE(modPerformanceAPI::state().cpuCounterMissing);
    EXPECT_EQ(modPerformanceAPI::state().CounterTable[0].handle, 0u);
    advance(1000);
    connectHandling();
    tickUntil(3000);
    EXPECT_EQ(d.zCPULast(), 0);
    // Traffic is still counted without the processor counter: 2 s at 4000 bytes/s.
    EXPECT_EQ(d.BytesReceived(), 8000);
}

TEST_F(Data, Win2000DurationIsTheConnectTimeCutToSeconds)
{
    cRAS_Data &d = start(5, kOffice);
    advance(1000);
    connectHandling();
    // One millisecond short of 3 s, to tell cutting from rounding: 2.999 s must show as 2.
    advance(2999);
    d.CollectData();
    EXPECT_EQ(d.ConnectionDuration(), 2);
    d.setZeit_Start(d.Zeit_Start() - 60.0 / 86400); // no effect on this family
    advance(1);
    d.CollectData();
    EXPECT_EQ(d.ConnectionDuration(), 3);
}

TEST_F(Data, StartMovedEarlierLengthensTheDuration)
{
    for (int family : {4, 3}) {
        SCOPED_TRACE(family);
        cRAS_Data &d = start(family, kOffice);
        advance(1000);
        connectHandling();
        tickUntil(5000);
        EXPECT_EQ(d.ConnectionDuration(), 4);
        // The start time is kept in days, so 60.0 / 86400 is one minute.
        d.setZeit_Start(d.Zeit_Start() - 60.0 / 86400);
        tickUntil(6000);
        // 5 s since the connect and the 60 s by which the start was moved.
        EXPECT_EQ(d.ConnectionDuration(), 65);
        // Each family needs a fresh installation, so the previous one is taken down here. gtest
        // calls TearDown() once more after the body, which means it must bear being called
        // repeatedly.
        TearDown();
    }
}

TEST_F(Data, AFailedStatisticsCallKeepsTheLastCounters)
{
    // The failure covers the ticks from 5.5 s to 7.5 s; the one at exactly 8 s succeeds again.
    cRAS_Data &d =
        start(5, QString::fromLatin1(kOffice) + "fail statistics 6 at 5200ms until 8s\n");
    advance(1000);
    connectHandling();
    tickUntil(5000);
    EXPECT_EQ(d.BytesReceived(), 16000);
    tickUntil(7500);
    EXPECT_EQ(d.BytesReceived(), 16000);
    EXPECT_EQ(d.ConnectionDuration(), 4);
    // Saving goes on during the failure and stores the kept counters. A record from before 5 s
    // would hold fewer than 16000 bytes.
    EXPECT_EQ(SaveRecord::fromStoredForm(regSave("SaveArray"))->BytesReceived, 16000);
    tickUntil(8000);
    // The statistics are totals since the connect, so the first good reading makes up for the gap:
    // 7 s at 4000 bytes/s.
    EXPECT_EQ(d.BytesReceived(), 28000);
}

TEST_F(Data, ConnectionWithoutItsPhonebookEntryIsStillCountedAndLogged)
{
    // Covers both an empty phonebook and one that holds only a different entry.
    for (const char *phonebook : {"", "entry \"Other\" number 1 user someone\n"}) {
        SCOPED_TRACE(phonebook);
        cRAS_Data &d = start(5, QString::fromLatin1(phonebook) +
                                    "traffic \"Lonely\" rx 100 tx 10\n"
                                    "external \"Lonely\" at 0s connect 1s for 4s\n");
        advance(1000);
        connectHandling();
        tickUntil(4500); // saved at 1.5 s and 4.5 s
        EXPECT_EQ(d.BytesReceived(), 350);
        EXPECT_EQ(d.zPhoneNumber(), "");
        EXPECT_EQ(d.zUserName(), "");
        EXPECT_EQ(SaveRecord::fromStoredForm(regSave("SaveArray"))->BytesReceived, 350);
        tickUntil(5000);
        EXPECT_EQ(disconnectHandling(), 0);
        const QList<QByteArray> lines = logLines("ZLLog200101.kws");
        ASSERT_EQ(lines.size(), 1);
        // The connection ran from 1 s to 5 s, so the log line holds 4 s at 100 and 10 bytes/s.
        EXPECT_TRUE(lines[0].contains(",\"Lonely\",400,40,"));
        EXPECT_TRUE(m_boxes.boxes.isEmpty());
        TearDown();
    }
}

TEST_F(Data, ClearConnectionStatisticsOnTheNtFamilyChangesNothing)
{
    for (int family : {4, 5}) {
        cRAS_Data &d = start(family, kOffice);
        advance(1000);
        connectHandling();
        tickUntil(3000);
        const QString before = d.saveRecord().plainText();
        EXPECT_EQ(d.ClearConnectionStatistics(true), 0);
        EXPECT_EQ(d.ClearConnectionStatistics(false), 0);
        EXPECT_EQ(d.saveRecord().plainText(), before);
        tickUntil(3500);
        // 2.5 s at 4000 bytes/s: had either call taken a baseline, the bytes before 3 s would be
        // missing.
        EXPECT_EQ(d.BytesReceived(), 10000) << family;
        TearDown();
    }
}

TEST_F(Data, CompressionRounding)
{
    // The quotient is rounded to two decimals first and then to a whole number, with halves going
    // to the even side. So 1495/1000 becomes 1.5 and then 2, while 1494/1000 becomes 1.49 and then
    // 1; 2.5 gives 2 and 3.5 gives 4. A total of zero gives 0 instead of a division.
    const struct {
        int64_t count;
        uint32_t total;
        int64_t compression;
    } rows[] = {{50, 100, 0},    {53, 100, 1},    {150, 100, 2},   {250, 100, 2}, {350, 100, 4},
                {1495, 1000, 2}, {1494, 1000, 1}, {149, 100, 1},   {0, 100, 0},   {10, 0, 0},
                {-50, 100, 0},   {-150, 100, -2}, {7142, 10000, 1}};
    for (const auto &r : rows)
        EXPECT_EQ(cRAS_Data::compressionOf(r.count, r.total), r.compression)
            << r.count << "/" << r.total;
}

// The 9x path on an adapter whose statistics the test sets.
class Ninety : public ConnData {
protected:
    cRAS_Data &startNinety()
    {
        cRAS_Data &d = start(3, "external \"Dial\" at 0s connect 0s\n");
        PerfStatsSource::Options o;
        o.procRoot = m_env.path("proc");
        o.clock = m_clock;
        // The callback reads the members at each call, so a test changes the adapter just by
        // assigning m_adapter or m_adapterResult. It captures the fixture, so the source must not
        // be read after the fixture is gone.
        o.line = [this](LineStatistics &l) {
            l = m_adapter;
            return m_adapterResult;
        };
        auto source = std::make_unique<PerfStatsSource>(o);
        source->setRecordReads(true);
        ProcessInstance<DynDataSource>::set(std::move(source));
        // Has to follow the exchange of the source, because the statistics are started in
        // whichever source is installed at that moment.
        PerfStatsStart();
        return d;
    }
    void setBytes(uint64_t tx, uint64_t rx)
    {
        m_adapter.bytesTransmitted = tx;
        m_adapter.bytesReceived = rx;
        m_adapter.totalBytesTransmitted = tx;
        m_adapter.totalBytesReceived = rx;
    }
    LineStatistics m_adapter;
    uint32_t m_adapterResult = 0;
};

TEST_F(Ninety, StatisticsBelowTheBaselineGiveNegativeCounters)
{
    cRAS_Data &d = startNinety();
    setBytes(5000, 9000);
    m_adapter.crcErrors = 7;
    advance(1);
    connectHandling(); // baseline 5000 / 9000 / 7
    setBytes(6000, 12000);
    m_adapter.crcErrors = 9;
    advance(1);
    d.CollectData();
    EXPECT_EQ(d.BytesTransmitted(), 1000);
    EXPECT_EQ(d.BytesReceived(), 3000);
    EXPECT_EQ(d.CRCErrors(), 2);
    // The adapter's statistics restarted.
    setBytes(100, 200);
    m_adapter.crcErrors = 0;
    advance(1);
    d.CollectData();
    EXPECT_EQ(d.BytesTransmitted(), -4900);
    EXPECT_EQ(d.BytesReceived(), -8800);
    EXPECT_EQ(d.CRCErrors(), -7);
    // The count of -4900 is divided by the adapter's total of 100 as it stands, without the
    // baseline.
    EXPECT_EQ(d.CompressionOut(), -49);
    // Passes the 3 s saving interval, so that the next collection stores the negative counts.
    advance(3000);
    d.CollectData();
    EXPECT_EQ(SaveRecord::fromStoredForm(regSave("SaveArray"))->BytesTransmitted, -4900);
}

TEST_F(Ninety, CountsGoOnAcrossTheWrapOfTheThirtyTwoBitStatistic)
{
    cRAS_Data &d = startNinety();
    setBytes(0xFFFFF000u, 10);
    advance(1);
    connectHandling();
    setBytes(0x1'0000'1000ull, 20); // the platform shows 0x1000
    advance(1);
    d.CollectData();
    // 0x1000 - 0xFFFFF000 taken in 32 bits is 0x2000. Together with the negative counts of the
    // restarted adapter this asks for a 32-bit difference read as signed; a wider subtraction
    // would fail here.
    EXPECT_EQ(d.BytesTransmitted(), 0x2000);
    EXPECT_EQ(d.BytesReceived(), 10);
}

TEST_F(Ninety, AStatisticThatCannotBeReadKeepsItsCount)
{
    cRAS_Data &d = startNinety();
    advance(1);
    connectHandling();
    setBytes(300, 400);
    advance(1);
    d.CollectData();
    EXPECT_EQ(d.BytesReceived(), 400);
    // Any result other than zero makes the read fail, so the 900 set below must not reach the
    // counters.
    m_adapterResult = 6;
    setBytes(900, 900);
    advance(1);
    d.CollectData();
    EXPECT_EQ(d.BytesReceived(), 400);
    EXPECT_EQ(d.BytesTransmitted(), 300);
    PerfStatsRecord rec;
    EXPECT_NE(ReadPerfStats(rec), 0u);
    EXPECT_FALSE(rec.read[PerfStatsRecord::BytesRecvd]);
}

TEST_F(Ninety, WithoutStartedStatisticsEverythingReadsZero)
{
    cRAS_Data &d = start(2, kOffice);
    advance(1000);
    connectHandling();
    // PerfStatsStart() is left out on purpose, so the traffic of these two seconds stays
    // invisible.
    tickUntil(3000);
    EXPECT_EQ(d.BytesReceived(), 0);
    EXPECT_EQ(d.bps(), 0);
    PerfStatsRecord rec;
    EXPECT_NE(ReadPerfStats(rec), 0u);
    EXPECT_EQ(rec.value[PerfStatsRecord::BytesRecvd], 0u);
}

TEST_F(Ninety, ANewBaselineInTheMiddleOfAConnectionLosesNothing)
{
    cRAS_Data &d = startNinety();
    advance(1);
    connectHandling();
    setBytes(100, 1000);
    advance(1);
    d.CollectData();
    // The line leaves the connected state and comes back: the monitor takes a baseline.
    d.ClearConnectionStatistics(true);
    EXPECT_EQ(d.BytesReceived(), 1000);
    setBytes(150, 1500);
    advance(1);
    d.CollectData();
    EXPECT_EQ(d.BytesReceived(), 1500);
    EXPECT_EQ(d.BytesTransmitted(), 150);
    EXPECT_EQ(disconnectHandling(), 0);
    EXPECT_TRUE(logLines("ZLLog200101.kws").value(0).contains(",1500,150,"));
    // The next connection starts from its own baseline.
    advance(1);
    connectHandling();
    setBytes(170, 1700);
    advance(1);
    d.CollectData();
    // Measured from the 1500 at which the second connection began; nothing is carried over from
    // the one that was logged.
    EXPECT_EQ(d.BytesReceived(), 200);
}

TEST_F(Ninety, StartAndStopReadTheirKeysInOrder)
{
    startNinety();
    auto &source = dynamic_cast<PerfStatsSource &>(ProcessInstance<DynDataSource>::get());
    QStringList reads = source.reads();
    // Three reads for the processor, then the adapter's start, its 14 statistics and its stop. The
    // order counts, because each StartStat lies between the StartSrv and StopSrv of its server.
    ASSERT_EQ(reads.size(), 19);
    EXPECT_EQ(reads[0], "PerfStats\\StartSrv\\KERNEL");
    EXPECT_EQ(reads[1], "PerfStats\\StartStat\\KERNEL\\CPUUsage");
    EXPECT_EQ(reads[2], "PerfStats\\StopSrv\\KERNEL");
    EXPECT_EQ(reads[3], "PerfStats\\StartSrv\\DIAL-UP Adapter");
    EXPECT_EQ(reads[4], "PerfStats\\StartStat\\Dial-Up Adapter\\Alignment");
    EXPECT_EQ(reads[17], "PerfStats\\StartStat\\Dial-Up Adapter\\TotalBytesXmit");
    EXPECT_EQ(reads[18], "PerfStats\\StopSrv\\DIAL-UP Adapter");
    EXPECT_EQ(reads.filter("StopSrv").size(), 2);
    source.clearReads();
    PerfStatsStop();
    reads = source.reads();
    // Stopping reads one StopStat for the processor and one for each of the 14 adapter statistics.
    ASSERT_EQ(reads.size(), 15);
    EXPECT_EQ(reads[0], "PerfStats\\StopStat\\KERNEL\\CPUUsage");
    EXPECT_TRUE(reads.filter("StopSrv").isEmpty());
    EXPECT_FALSE(source.isRunning("Dial-Up Adapter\\BytesRecvd"));
    // The NT family reads nothing.
    source.clearReads();
    // The family is looked up at each call, so changing it now is enough to turn both functions
    // off.
    ProcessInstance<WindowsVersion>::set(WindowsVersion::configured(4));
    PerfStatsStart();
    PerfStatsStop();
    EXPECT_TRUE(source.reads().isEmpty());
}

TEST_F(Data, SavesEveryIntervalAlsoAcrossMidnight)
{
    cRAS_Data &d = start(5, R"(
traffic "Night" rx 100 tx 10
external "Night" at 0s connect 0s
)",
                         QDateTime(QDate(2001, 1, 31), QTime(23, 59, 57)));
    connectHandling();
    QList<int64_t> savedAt;
    QObject::connect(&d, &cRAS_Data::RegSaveComplete, [&] { savedAt << now(); });
    for (int i = 0; i < 20; ++i) {
        advance(500);
        d.CollectData();
    }
    // The first collection saves, then every 3 s; midnight passes at 3 s.
    EXPECT_EQ(savedAt, (QList<int64_t>{500, 3500, 6500, 9500}));
    EXPECT_EQ(SaveRecord::fromStoredForm(regSave("SaveArray"))->ConnectionDuration, 9);
    // A clock set back does not stop the saving.
    ProcessInstance<Clock>::set(
        std::make_unique<SimWallClock>(m_clock, QDateTime(QDate(2001, 1, 31), QTime(12, 0))));
    advance(500);
    d.CollectData();
    // Only 1 s has passed since the save at 9.5 s, so this one comes from the clock having gone
    // back and not from the interval.
    EXPECT_EQ(savedAt.size(), 5);
}

TEST_F(Data, Win2000ProcessorLoadIsReadOnlyWhileAsked)
{
    cRAS_Data &d = start(5, kOffice);
    connectWithTwentyPercentLoad();
    EXPECT_EQ(d.zCPULast(), 20);
    d.setProcessorLoadRead(false);
    setCpu(1000, 3000);
    tickUntil(5000);
    EXPECT_EQ(d.zCPULast(), 20); // kept while nothing reads it
    EXPECT_GT(d.BytesReceived(), 0);
    // Takes a new starting point at 1000 of 3000. The next reading then sees 100 of 1000, which is
    // 10, without the load of the pause.
    d.setProcessorLoadRead(true); // counts from here
    setCpu(1100, 4000);
    tickUntil(5500);
    EXPECT_EQ(d.zCPULast(), 10);
}
