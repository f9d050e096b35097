// What one measurement tick costs the status displays while the status window is open:
// the limit gauge, the rate captions and level LEDs, the six LED counters, the window text
// and the connection name, the idle icon, a graph point every second tick, and the repaints
// that follow. The 15 ms waits between two LED steps are left out (they only sleep).
#include "dialup/ConnectionEvents.h"
#include "platform/media/ProgramResources.h"
#include "platform/media/SoundOutput.h"
#include "platform/store/RegistryStore.h"
#include "services/AppState.h"
#include "services/Resources.h"
#include "services/TextHelpers.h"
#include "status/FormAnzeige1.h"
#include "status/RateCaption.h"
#include "status/RateLeds.h"
#include "status/StatusDisplays.h"
#include "ui/RecordingZoomAnimator.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

#include <benchmark/benchmark.h>

namespace {

class NoWaits : public RateLedsHost {
public:
    void pause(int) override {}
};

// A connection as the tick sees it, half a second per call.
struct Line {
    double duration = 0;
    double bytes = 0;
    int64_t rx = 0;
    int64_t tx = 0;
    bool toggle = false;
    int64_t second = 0;
};

struct Displays {
    QTemporaryDir home;
    Displays()
    {
        ProcessInstance<RegistryStore>::set(
            std::make_unique<RegistryStore>(home.filePath("registry.db")));
        ProcessInstance<ZoomAnimator>::set(std::make_unique<RecordingZoomAnimator>());
        ProcessInstance<SoundOutput>::set(std::make_unique<RecordingSoundOutput>());
        ProcessInstance<RateLedsHost>::set(std::make_unique<NoWaits>());
        AppResources().Load(QCoreApplication::applicationDirPath() + "/BR_English.rcc");
        RunningSettings().ModemSpeed = 57600;
        AlarmLimitRecord &l = appState().CurrentAlarmLimit;
        l.Name = QStringLiteral("T-Online");
        l.AlarmActiv = l.VolActiv = l.ZeitActiv = true;
        l.vol = 500e6;
        l.Zeit = 360000;
        l.Warnung = 0;
        l.WarnungActiv = true;
        appState().MonthTotals = {48e6, 20e6, 36000, 12000};
        appState().GraphHistory.reset();
        appState().OnlineFlag = true;
        window = FormAnzeige1::Show(nullptr);
        QCoreApplication::processEvents();
    }
    ~Displays()
    {
        delete window;
        ProcessInstance<RateLedsHost>::reset();
        ProcessInstance<SoundOutput>::reset();
        ProcessInstance<ZoomAnimator>::reset();
    }

    // The status displays' part of one tick, as the tick tells it.
    void tick(Line &line, int64_t rxBytes, int64_t txBytes)
    {
        ConnectionEvents &events = ConnectionEvents::instance();
        line.toggle = !line.toggle;
        line.duration += 0.5;
        line.bytes += double(rxBytes + txBytes);
        line.rx = line.toggle ? rxBytes : line.rx + rxBytes;
        line.tx = line.toggle ? txBytes : line.tx + txBytes;
        const MonthTotalsData &m = appState().MonthTotals;
        TickReading r;
        r.sample.ConnectionName = name;
        r.receiveRate = rxBytes * 2;
        r.sendRate = txBytes * 2;
        r.modemSpeed = RunningSettings().ModemSpeed;
        r.sessionSeconds = line.duration;
        r.entryMonthSeconds = line.duration + m.SecondsEntry;
        r.allMonthSeconds = line.duration + m.SecondsAll;
        r.sessionBytes = line.bytes;
        r.entryMonthBytes = line.bytes + m.VolumeEntry;
        r.allMonthBytes = line.bytes + m.VolumeAll;
        emit events.ticked(r);
        if (!line.toggle)
            emit events.secondPassed(line.rx, line.tx);
        emit events.lineActivity(false, line.toggle);
        QCoreApplication::processEvents(); // the repaints
    }

    const QString name = QStringLiteral("T-Online");
    StatusDisplays displays{ConnectionEvents::instance(), nullptr};
    FormAnzeige1 *window = nullptr;
};

// Traffic that moves every counter and, every few ticks, the level LEDs.
void BM_TickWithTraffic(benchmark::State &state)
{
    Displays d;
    Line line;
    int64_t n = 0;
    for (auto _ : state) {
        const int64_t rx = 1500 + (n % 7) * 180; // 3000-5160 bytes/s: levels 4 to 7
        const int64_t tx = 120 + (n % 3) * 40;
        d.tick(line, rx, tx);
        ++n;
    }
}
BENCHMARK(BM_TickWithTraffic)->Unit(benchmark::kMicrosecond);

// An idle line: the counters' caches keep everything but the session time from redrawing.
void BM_TickIdle(benchmark::State &state)
{
    Displays d;
    Line line;
    for (auto _ : state)
        d.tick(line, 0, 0);
}
BENCHMARK(BM_TickIdle)->Unit(benchmark::kMicrosecond);

// A rate caption with a text not drawn before, as a line whose rate moves shows it at
// every tick.
void BM_RateCaptionNewText(benchmark::State &state)
{
    Displays d;
    int64_t n = 0;
    for (auto _ : state) {
        d.window->Picture2->drawCaption(FormatBytes(double(4000 + (n * 1031) % 1000000)) +
                                        QStringLiteral("/s"));
        ++n;
    }
}
BENCHMARK(BM_RateCaptionNewText)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform tells at every tick that it cannot raise a window.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
        if (type != QtWarningMsg && type != QtDebugMsg && type != QtInfoMsg)
            fprintf(stderr, "%s\n", qPrintable(msg));
    });
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
