// One connection-state poll as the monitor runs it every 155 ms: enumerate the connections
// and read the state of connection 0, with one connection up, on each backend.
#include "dialup/Connection.h"
#include "dialup/Connections.h"
#include "dialup/RASEngine.h"
#include "platform/dialup/DialupService.h"
#include "platform/dialup/PppDialup.h"
#include "platform/dialup/SimDialup.h"
#include "ui/MsgBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace {
// The engine hangs up what it still lists when it goes; the refused signal of the pppd
// bench shows a box, answered here.
struct NoBoxes : MsgBoxSink {
    int16_t answer(const QString &, int32_t, const QString &, int32_t) override { return 1; }
} noBoxes;

void writeFile(const QTemporaryDir &dir, const QString &rel, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(dir.path() + "/" + rel).path());
    QFile f(dir.path() + "/" + rel);
    f.open(QIODevice::WriteOnly);
    f.write(data);
}

// The pppd backend on the run, proc and peers folders of a fixture tree.
PppDialup::Options treeOptions(const QTemporaryDir &dir)
{
    PppDialup::Options o;
    o.roots.run = dir.path() + "/run";
    o.roots.proc = dir.path() + "/proc";
    o.roots.peers = dir.path() + "/peers";
    return o;
}

void poll(benchmark::State &state)
{
    setMsgBoxSink(&noBoxes);
    RASEngine engine;
    if (engine.Connections().Count() != 1 || engine.Connections(0)->State() != 8192) {
        state.SkipWithError("the line has no connection up");
        return;
    }
    for (auto _ : state) {
        const int16_t n = engine.Connections().Count();
        int32_t s = n > 0 ? engine.Connections(0)->State() : 0;
        benchmark::DoNotOptimize(s);
    }
}

void BM_PollSimulatedLine(benchmark::State &state)
{
    QString error;
    auto scenario = SimScenario::parse("external Bench at 0s connect 0s\n"
                                       "traffic Bench rx 5000 tx 600 jitter 30\n",
                                       &error);
    ProcessInstance<DialupService>::set(std::make_unique<DialupService>(
        std::make_unique<SimDialup>(*scenario, std::make_shared<ManualClock>())));
    poll(state);
    ProcessInstance<DialupService>::reset();
}
BENCHMARK(BM_PollSimulatedLine);

// A pppd link on the loopback interface: pid file and /proc entries of a fixture tree, the
// interface list, its flags and addresses from the running system.
void BM_PollPppd(benchmark::State &state)
{
    QTemporaryDir dir;
    auto write = [&](const QString &rel, const QByteArray &data) { writeFile(dir, rel, data); };
    write("run/ppp-bench.pid", "4242\nlo\n");
    write("proc/4242/comm", "pppd\n");
    write("proc/4242/cmdline", QByteArray("/usr/sbin/pppd\0call\0bench\0", 26));
    write("peers/bench", "/dev/ttyS0\n115200\n");
    // A link that has been up a while: pppd wrote its pid file when the link came up.
    const timespec upSince[2] = {{::time(nullptr) - 600, 0}, {::time(nullptr) - 600, 0}};
    for (const char *rel : {"run/ppp-bench.pid", "run", "proc/4242"})
        ::utimensat(AT_FDCWD, QFile::encodeName(dir.path() + "/" + rel).constData(), upSince, 0);
    PppDialup::Options o = treeOptions(dir);
    o.sendSignal = [](int, int) { return 1; };
    ProcessInstance<DialupService>::set(
        std::make_unique<DialupService>(std::make_unique<PppDialup>(o)));
    poll(state);
    ProcessInstance<DialupService>::reset();
}
BENCHMARK(BM_PollPppd);

// The poll with N pppd links up (pid files, /proc entries and interfaces of a fixture tree):
// it should grow linearly with the number of connections.
void BM_PollPppdLinks(benchmark::State &state)
{
    const int links = int(state.range(0));
    QTemporaryDir dir;
    auto write = [&](const QString &rel, const QByteArray &data) { writeFile(dir, rel, data); };
    QList<PppInterface> interfaces;
    for (int i = 0; i < links; ++i) {
        const QByteArray pid = QByteArray::number(5000 + i);
        const QString n = QString::number(i);
        write("run/ppp" + n + ".pid", pid + "\n");
        write("proc/" + pid + "/comm", "pppd\n");
        write("proc/" + pid + "/cmdline", QByteArray("/usr/sbin/pppd\0call\0bench\0", 26));
        interfaces.append({"ppp" + n, true, true, "192.0.2." + QString::number(i % 250 + 1),
                           "192.0.2.254", false});
    }
    write("peers/bench", "/dev/ttyS0\n115200\n");
    const timespec upSince[2] = {{::time(nullptr) - 600, 0}, {::time(nullptr) - 600, 0}};
    const QDir run(dir.path() + "/run"), proc(dir.path() + "/proc");
    for (const QString &n : run.entryList(QDir::Files))
        ::utimensat(AT_FDCWD, QFile::encodeName(run.filePath(n)).constData(), upSince, 0);
    for (const QString &n : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        ::utimensat(AT_FDCWD, QFile::encodeName(proc.filePath(n)).constData(), upSince, 0);
    ::utimensat(AT_FDCWD, QFile::encodeName(run.path()).constData(), upSince, 0);
    PppDialup::Options o = treeOptions(dir);
    o.interfaces = [interfaces] { return interfaces; };
    o.sendSignal = [](int, int) { return 1; };
    ProcessInstance<DialupService>::set(
        std::make_unique<DialupService>(std::make_unique<PppDialup>(o)));
    setMsgBoxSink(&noBoxes);
    {
        RASEngine engine;
        for (auto _ : state) {
            const int16_t n = engine.Connections().Count();
            int32_t s = n > 0 ? engine.Connections(0)->State() : 0;
            benchmark::DoNotOptimize(s);
        }
        if (engine.Connections().lastCount() != links)
            state.SkipWithError("not every link is listed");
    }
    ProcessInstance<DialupService>::reset();
}
BENCHMARK(BM_PollPppdLinks)
    ->ArgName("links")
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
