// A 100-echo ping run as the network diagnostics window makes it, for the side-by-side
// measurement with iputils ping (scripts/compare-ping): the round-trip times of the echoes
// and the processor time of the whole run. The target is BRONTEL_BENCH_TARGET (default
// 127.0.0.1), the pause between echoes BRONTEL_BENCH_INTERVAL_MS (default 1000, the window's).
#include "nettools/IcmpPing.h"
#include "nettools/ResultBox.h"
#include "platform/media/SoundOutput.h"
#include "platform/net/InetAddress.h"
#include "platform/system/EventWait.h"
#include "services/Resources.h"
#include "ui/UiFont.h"

#include <QApplication>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <benchmark/benchmark.h>

namespace {

QString target()
{
    const QString t = qEnvironmentVariable("BRONTEL_BENCH_TARGET");
    return t.isEmpty() ? QStringLiteral("127.0.0.1") : t;
}

int intervalMs()
{
    static const int interval = [] {
        bool ok = false;
        const int ms = qEnvironmentVariableIntValue("BRONTEL_BENCH_INTERVAL_MS", &ok);
        return ok && ms >= 0 ? ms : kPingPauseMs;
    }();
    return interval;
}

// The sound of each echo reaches an output that only counts it: the program's own part of
// playing (the setting, the stop, the path) is measured, no player's.
class CountingSoundOutput : public SoundOutput {
public:
    bool hasOutputDevice() const override { return true; }
    void play(const QString &) override { ++plays; }
    void stop() override {}
    int plays = 0;
};

CountingSoundOutput &sounds()
{
    return static_cast<CountingSoundOutput &>(ProcessInstance<SoundOutput>::get());
}

// The window's own pause, only its length set by the measurement.
class IntervalWait : public EventWait {
public:
    bool pause(int, const RunCancel *cancel) override
    {
        return EventWait::pause(intervalMs(), cancel);
    }
};

double processCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// state.range(0): 1 when the box is on screen at the window's size and font, so that its
// painting counts as well; 0 for the box alone.
void BM_PingHost100(benchmark::State &state)
{
    ProcessInstance<EventWait>::set(std::make_unique<IntervalWait>());
    ResultBox box;
    if (state.range(0)) {
        box.resize(528, 196);
        box.setFont(designFont(QStringLiteral("Courier New"), 9, true));
        box.show();
    }
    // The first run loads fonts and the text layout; the program has them from its start.
    PingHost(target(), &box, 1, 32);
    double cpu = 0;
    const int playsBefore = sounds().plays;
    for (auto _ : state) {
        const double before = processCpuMs();
        PingHost(target(), &box, 100, 32);
        cpu += processCpuMs() - before;
    }
    state.counters["cpu_ms_per_run"] = cpu / double(state.iterations());
    state.counters["sounds_per_run"] =
        double(sounds().plays - playsBefore) / double(state.iterations());
    state.SetLabel(box.text().section(QStringLiteral("\r\n"), -3).toStdString());
    ProcessInstance<EventWait>::reset();
}
BENCHMARK(BM_PingHost100)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_EchoRoundTrip100(benchmark::State &state)
{
    std::unique_ptr<IcmpEchoHandle> h = IcmpEcho::instance().createFile();
    const uint32_t to = Sockets::inet_addr(target());
    double sum = 0, lo = 1e18, hi = 0;
    int got = 0;
    double cpu = 0;
    for (auto _ : state) {
        const double before = processCpuMs();
        for (int i = 0; i < 100; ++i) {
            IcmpEchoReply r;
            if (h->sendEcho(to, QByteArray(56, 'A'), 255, r, kEchoTimeoutMs) > 0 && r.Status == 0) {
                const double us = double(r.roundTripMicroseconds);
                sum += us, lo = std::min(lo, us), hi = std::max(hi, us), ++got;
            }
            EventWait().pause(intervalMs(), nullptr);
        }
        cpu += processCpuMs() - before;
    }
    state.counters["cpu_ms_per_run"] = cpu / double(state.iterations());
    state.counters["rtt_avg_us"] = got ? sum / got : 0;
    state.counters["rtt_min_us"] = got ? lo : 0;
    state.counters["rtt_max_us"] = hi;
    state.counters["received"] = got;
}
BENCHMARK(BM_EchoRoundTrip100)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    ProcessInstance<SoundOutput>::set(std::make_unique<CountingSoundOutput>());
    AppResources().Load(QCoreApplication::applicationDirPath() + "/BR_English.rcc");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
