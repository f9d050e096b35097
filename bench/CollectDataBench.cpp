// CollectData, as the measurement tick calls it every 500 ms while online, for each Windows
// family: on the simulated line and on the pppd backend over a fixture tree. The periodic
// save is measured on its own (BM_*Save), the other runs leave it out.
#include "dialup/Connections.h"
#include "dialup/PerfStats.h"
#include "dialup/PhoneEntries.h"
#include "dialup/RASEngine.h"
#include "dialup/cRAS_Data.h"
#include "dialup/modPerformanceAPI.h"
#include "platform/dialup/DialupService.h"
#include "platform/dialup/PppDialup.h"
#include "platform/dialup/SimDialup.h"
#include "platform/store/PerfStatsSource.h"
#include "platform/store/PerformanceData.h"
#include "platform/store/ProcStat.h"
#include "platform/store/RegistryStore.h"
#include "platform/system/Clock.h"
#include "platform/system/ProcessInstance.h"
#include "platform/system/WindowsVersion.h"
#include "ui/MsgBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <climits>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace {

// The simulated line. The external connection "Office" is up from second 0 of the manual clock, so
// the first CollectData already finds it. Its name must match the one given to setConnectionName
// in Setup, and its traffic is what the byte check in collect relies on.
const char *const kScenario = R"(
entry "Office" number 5551234 user bob
entry "Home" number 777
entry "Backup" number 888
line "Office" speed 53333 compression 20 30
traffic "Office" rx 4000 tx 500 frame 500
external "Office" at 0s connect 0s
)";

// Answers every message box with 1 at once, so a box raised during a run can't hold it up waiting
// for a user.
struct NoBoxes : MsgBoxSink {
    int16_t answer(const QString &, int32_t, const QString &, int32_t) override { return 1; }
} noBoxes;

class SimWall : public Clock {
public:
    explicit SimWall(std::shared_ptr<ManualClock> c) : m_c(std::move(c)) {}
    // Wall time is a fixed start plus the steady time of the shared clock, so both move together:
    // after one step of 500 ms this reads 12:00:00.500 on 1 January 2001.
    int64_t msecsSinceEpoch() const override { return m_start + m_c->steadyMs(); }

private:
    std::shared_ptr<ManualClock> m_c;
    qint64 m_start = QDateTime(QDate(2001, 1, 1), QTime(12, 0)).toMSecsSinceEpoch();
};

void write(const QString &path, const QByteArray &content)
{
    QDir().mkpath(path.left(path.lastIndexOf('/')));
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(content);
}

// A pppd link "provider" on ppp0 with its pid 4101, and two more peer files.
QString pppTree(const QString &root)
{
    write(root + "/etc/ppp/peers/provider", "user \"me\"\n/dev/ttyS0\n115200\nnoipdefault\n");
    write(root + "/etc/ppp/peers/dsl", "plugin rp-pppoe.so eth0\nuser \"dsl\"\n");
    write(root + "/etc/ppp/peers/other", "/dev/ttyS1\n57600\n");
    write(root + "/run/ppp0.pid", "4101\n");
    write(root + "/proc/4101/comm", "pppd\n");
    // The arguments are separated by NUL bytes as in the real /proc, so the length is given: 14 +
    // 1 for the path, 4 + 1 for "call", 8 + 1 for "provider" make 29. Without it the array would
    // end at the first NUL.
    write(root + "/proc/4101/cmdline", QByteArray("/usr/sbin/pppd\0call\0provider\0", 29));
    // A line without receive errors, as nearly always: the table alone has the counters.
    const std::pair<const char *, int> files[] = {{"tx_bytes", 1000},      {"rx_bytes", 1001},
                                                  {"tx_packets", 1002},    {"rx_packets", 1003},
                                                  {"rx_crc_errors", 0},    {"tx_errors", 1005},
                                                  {"rx_length_errors", 0}, {"rx_fifo_errors", 1007},
                                                  {"rx_frame_errors", 0},  {"rx_over_errors", 0}};
    for (const auto &[f, n] : files)
        write(root + "/sys/class/net/ppp0/statistics/" + f, QByteArray::number(n));
    // Holds the same ppp0 figures as the statistics files above, so both sources agree: 1001 bytes
    // and 1003 packets received, 1000 and 1002 sent. A changed number has to be changed in both
    // places.
    write(root + "/proc/net/dev",
          "Inter-|   Receive                                                |  Transmit\n"
          " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets "
          "errs drop fifo colls carrier compressed\n"
          "    lo:    7214      70    0    0    0     0          0         0     7214      70    "
          "0    0    0     0       0          0\n"
          "  ppp0:    1001    1003 1007    0 1007     0          0         0     1000    1002 "
          "1005    0    0     0       0          0\n");
    // The link came up a while ago, when pppd wrote its pid file.
    const timespec upSince[2] = {{::time(nullptr) - 600, 0}, {::time(nullptr) - 600, 0}};
    // The times are set back after the last write, since creating a file in the run folder renews
    // the folder's own modification time.
    for (const char *rel : {"/run/ppp0.pid", "/run"})
        ::utimensat(AT_FDCWD, QFile::encodeName(root + rel).constData(), upSince, 0);
    return root;
}

// One program-wide set-up per family and backend.
class Setup {
public:
    // Replaces the program-wide instances one by one, then builds the measured object on them. The
    // order matters: cRAS_Data and its first CollectData come last, when store, Windows family,
    // dial-up service and clocks are in place.
    Setup(int family, bool ppp)
    {
        setMsgBoxSink(&noBoxes);
        ProcessInstance<RegistryStore>::set(
            std::make_unique<RegistryStore>(m_dir.filePath("registry.db")));
        ProcessInstance<WindowsVersion>::set(WindowsVersion::configured(family));
        // These instances outlive a single benchmark. They are dropped here so that nothing made
        // for the previous family or backend is carried into this one.
        ProcessInstance<RASEngine>::reset();
        ProcessInstance<modPerformanceAPI::State>::reset();
        ProcessInstance<PerformanceData>::reset();
        ProcessInstance<DynDataSource>::reset();
        ProcessInstance<Clock>::reset();
        if (ppp) {
            PppDialup::Options o;
            const QString root = pppTree(m_dir.filePath("ppp"));
            o.roots.system = root;
            o.roots.peers = root + "/etc/ppp/peers";
            o.roots.run = root + "/run";
            o.roots.proc = root + "/proc";
            o.roots.sys = root + "/sys";
            // A fixed list instead of the machine's own interfaces. The name ppp0 has to match the
            // pid file and the statistics folder of the tree.
            o.interfaces = [] {
                return QList<PppInterface>{{"ppp0", true, true, "192.0.2.55", "192.0.2.1", false},
                                           {"eth0", true, false, "198.51.100.4", "", false}};
            };
            ProcessInstance<DialupService>::set(
                std::make_unique<DialupService>(std::make_unique<PppDialup>(o)));
        } else {
            // One clock drives the line, the wall time and both performance sources, so a single
            // advance moves them all by the same amount. On the pppd backend the pointer stays
            // null.
            m_clock = std::make_shared<ManualClock>();
            QString error;
            auto s = SimScenario::parse(QString::fromLatin1(kScenario), &error);
            ProcessInstance<DialupService>::set(
                std::make_unique<DialupService>(std::make_unique<SimDialup>(*s, m_clock)));
            ProcessInstance<Clock>::set(std::make_unique<SimWall>(m_clock));
            PerformanceData::Options p;
            p.clock = m_clock;
            ProcessInstance<PerformanceData>::set(std::make_unique<PerformanceData>(p));
            PerfStatsSource::Options d;
            d.clock = m_clock;
            ProcessInstance<DynDataSource>::set(std::make_unique<PerfStatsSource>(d));
        }
        PerfStatsStart();
        m_data = std::make_unique<cRAS_Data>();
        // The lambda keeps a pointer to this Setup, which is why the destructor releases m_data
        // first. The folder is handed over with its closing slash.
        m_data->setLogDirectory([this] { return m_dir.path() + "/"; });
        m_data->setConnectionName("Office");
        m_data->ClearConnectionStatistics(true);
        // 36892.5 is noon on 1 January 2001 as a day number (36526 is 1 January 2000, plus 366
        // days), the same moment at which SimWall starts.
        m_data->setZeit_Start(36892.5);
        m_data->CollectData(); // the first one saves
    }
    // Takes things down from user to used: the data object, the engine, then the service and the
    // store. The box sink goes last, so that a box shown on the way down still gets its answer.
    ~Setup()
    {
        m_data.reset();
        ProcessInstance<RASEngine>::reset();
        ProcessInstance<DialupService>::reset();
        ProcessInstance<RegistryStore>::reset();
        setMsgBoxSink(nullptr);
    }
    void step()
    {
        // Only the simulated line has a manual clock; with pppd a step does nothing and real time
        // goes on.
        if (m_clock)
            m_clock->advance(500);
    }
    cRAS_Data &data() { return *m_data; }

private:
    // Declared first and so destroyed last: the registry file and the fixture tree in it are still
    // there while the other members go.
    QTemporaryDir m_dir;
    std::shared_ptr<ManualClock> m_clock;
    std::unique_ptr<cRAS_Data> m_data;
};

// The shared body of the CollectData benchmarks. Setup and its first, saving call lie outside the
// timed loop; the small cost of step() is inside it.
void collect(benchmark::State &state, bool ppp, bool withSave)
{
    Setup s(int(state.range(0)), ppp);
    // An interval of 0 makes the save due on each tick, INT_MAX puts it out of reach for the
    // length of a run.
    s.data().setRegSaveIntervall(withSave ? 0 : INT_MAX);
    int32_t result = 0;
    for (auto _ : state) {
        s.step();
        // The results are collected with OR, so a non-zero result of a single pass is still seen
        // after the loop.
        result |= s.data().CollectData();
    }
    // The byte count is checked on the simulated line only. The counters of the pppd tree are
    // fixed files that don't grow between two ticks, so no received bytes can be expected there.
    if (result != 0 || (!ppp && s.data().BytesReceived() <= 0))
        state.SkipWithError("nothing was counted");
}

void BM_CollectDataSim(benchmark::State &state)
{
    collect(state, false, false);
}
void BM_CollectDataPpp(benchmark::State &state)
{
    collect(state, true, false);
}
void BM_CollectDataSimSave(benchmark::State &state)
{
    collect(state, false, true);
}

// What every CollectData asks of the dial-up engine: the two enumerations.
void BM_EnumerationsPpp(benchmark::State &state)
{
    Setup s(5, true);
    int n = 0;
    for (auto _ : state) {
        n += rasEngine().Connections().Count();
        n += rasEngine().PhoneEntries().Count();
    }
    benchmark::DoNotOptimize(n);
}
void BM_ConnectionsPpp(benchmark::State &state)
{
    // The same set-up as BM_EnumerationsPpp with the connections alone; the difference between the
    // two times is the share of the phone entries.
    Setup s(5, true);
    int n = 0;
    for (auto _ : state)
        n += rasEngine().Connections().Count();
    benchmark::DoNotOptimize(n);
}

// Needs no Setup: the call is given no fixture root, so the time depends on the machine the bench
// runs on.
void BM_ProcStat(benchmark::State &state)
{
    int n = 0;
    for (auto _ : state)
        n += int(readCpuTimes().size());
    benchmark::DoNotOptimize(n);
}
void BM_StatisticsPpp(benchmark::State &state)
{
    Setup s(5, true);
    StatisticsRecord r;
    // The caller states the size of the record before the call. The one record is then filled
    // again on each pass.
    r.size = DialupSize::kStatistics;
    uint32_t rc = 0;
    for (auto _ : state)
        rc |= dialupService().connectionStatistics(4101, r);
    if (rc)
        state.SkipWithError("no statistics");
}

} // namespace

BENCHMARK(BM_ProcStat)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StatisticsPpp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnumerationsPpp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConnectionsPpp)->Unit(benchmark::kMicrosecond);
// Each Arg is a run of its own and arrives in collect as state.range(0), from where it goes to
// WindowsVersion::configured.
BENCHMARK(BM_CollectDataSim)
    ->ArgName("family")
    ->Arg(5)
    ->Arg(4)
    ->Arg(3)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CollectDataPpp)
    ->ArgName("family")
    ->Arg(5)
    ->Arg(4)
    ->Arg(3)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CollectDataSimSave)->ArgName("family")->Arg(5)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
