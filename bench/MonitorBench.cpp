// The two paths that run all day, in the real main window on the simulated line: one
// connection-state poll offline and online (with the tray animation) and one measurement
// tick online (counters, the periodic save every three seconds, rates and idle logic).
#include "app/RunConfiguration.h"
#include "dialup/RASEngine.h"
#include "dialup/cRAS_Data.h"
#include "platform/dialup/DialupService.h"
#include "platform/dialup/SimDialup.h"
#include "services/AppState.h"
#include "services/SettingsStore.h"
#include "shell/Main.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// Shared with the simulated line, whose time moves only when a benchmark advances this clock.
std::shared_ptr<ManualClock> g_clock;
// Set only while the window in main exists; the benchmarks must run inside that block.
Main *g_main = nullptr;

// Has to be registered before the online benchmarks. The clock still stands at 0 and the line
// comes up at 1 s, so these polls find no connection; once goOnline has run, nothing here takes
// the line down again.
void BM_PollOffline(benchmark::State &state)
{
    for (auto _ : state)
        g_main->monitor().xTimerData_ThatTime();
    if (appState().OnlineFlag)
        state.SkipWithError("the line came up");
}
BENCHMARK(BM_PollOffline);

// Moves the clock past the 1 s at which the scenario connects, then polls once so that the program
// notices. Further calls return at once, as the line stays up between benchmarks.
void goOnline()
{
    if (appState().OnlineFlag)
        return;
    g_clock->advance(2000);
    g_main->monitor().xTimerData_ThatTime();
}

void BM_PollOnline(benchmark::State &state)
{
    goOnline();
    for (auto _ : state)
        g_main->monitor().xTimerData_ThatTime();
    if (!appState().OnlineFlag)
        state.SkipWithError("the line is not up");
}
BENCHMARK(BM_PollOnline);

void BM_TickOnline(benchmark::State &state)
{
    goOnline();
    for (auto _ : state) {
        // Each pass is one tick of 500 ms, so the save every three seconds falls on about one pass
        // in six and is averaged into the time.
        g_clock->advance(500);
        g_main->tick().xTimerRate_ThatTime();
    }
    if (!appState().OnlineFlag)
        state.SkipWithError("the line is not up");
}
BENCHMARK(BM_TickOnline);

} // namespace

int main(int argc, char **argv)
{
    // A home, settings store and runtime folder of the benchmark's own.
    QTemporaryDir dir;
    const QByteArray root = dir.path().toLocal8Bit();
    for (const char *sub : {"/home/Documents", "/home/.config", "/home/.local/share", "/run"})
        QDir().mkpath(dir.path() + sub);
    QFile::setPermissions(dir.path() + "/run",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ::setenv("HOME", (root + "/home").constData(), 1);
    ::setenv("XDG_CONFIG_HOME", (root + "/home/.config").constData(), 1);
    ::setenv("XDG_DATA_HOME", (root + "/home/.local/share").constData(), 1);
    ::setenv("XDG_RUNTIME_DIR", (root + "/run").constData(), 1);
    ::setenv("BRONTEL_REGISTRY", (root + "/registry.db").constData(), 1);
    ::setenv("BRONTEL_PLATFORM", "sim", 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    // The environment must be complete by now: Qt chooses its platform plugin in this constructor,
    // and installBackends reads its configuration from the environment.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brontel"));
    installBackends(RunConfiguration::fromEnvironment());
    // The settings are written after the backends are installed and before Main loads.
    WriteSetting(QString(), "LanguageDLL",
                 QCoreApplication::applicationDirPath() + "/BR_English.rcc");
    WriteSetting("Optionen", "Tipps", "0");
    WriteSetting("Global", "StatusON", "False");

    QString error;
    auto scenario = SimScenario::parse("entry Bench number 1\n"
                                       "external Bench at 1s connect 0s\n"
                                       "traffic Bench rx 5000 tx 600 jitter 30\n",
                                       &error);
    g_clock = std::make_shared<ManualClock>();
    // Puts a line on the bench's own clock in place of the service, before the window is built on
    // it.
    ProcessInstance<DialupService>::set(
        std::make_unique<DialupService>(std::make_unique<SimDialup>(*scenario, g_clock)));
    {
        // The block ends the window's life before the instances it works with are reset below.
        Main main;
        if (!main.load())
            return 1;
        g_main = &main;
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        g_main = nullptr;
    }
    ProcessInstance<cRAS_Data>::reset();
    ProcessInstance<RASEngine>::reset();
    ProcessInstance<DialupService>::reset();
    return 0;
}
