// The tray icon's frame change runs on every 155 ms poll for the whole run.
#include "platform/media/ProgramResources.h"
#include "platform/tray/StatusNotifierItem.h"
#include "shell/TrayIcon.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>

namespace {

struct Tray {
    Tray()
    {
        NotificationArea::set(std::make_unique<RecordingNotificationArea>());
        tray.add();
    }
    ~Tray() { NotificationArea::reset(); }
    TrayIcon tray;
};

// Offline: the same frame on every poll.
void BM_SetTrayIconUnchanged(benchmark::State &state)
{
    Tray t;
    t.tray.SetTrayIcon(100);
    for (auto _ : state)
        t.tray.SetTrayIcon(100);
}
BENCHMARK(BM_SetTrayIconUnchanged);

// Online: the next animation frame on every poll, through the notification area.
void BM_SetTrayIconAnimated(benchmark::State &state)
{
    Tray t;
    int32_t frame = 101;
    for (auto _ : state) {
        frame = frame >= 109 ? 101 : frame + 1;
        t.tray.SetTrayIcon(frame);
        auto *area = static_cast<RecordingNotificationArea *>(&NotificationArea::instance());
        if (area->calls.size() > 1000)
            area->calls.clear();
    }
}
BENCHMARK(BM_SetTrayIconAnimated);

// The next animation frame on every poll, as a StatusNotifierItem offers it to the host. No
// bus: the item's own work alone, not the signal's sending.
void BM_StatusNotifierItemAnimated(benchmark::State &state)
{
    StatusNotifierItem item(QStringLiteral("unix:path=/nonexistent"), 1, false);
    std::array<QIcon, 9> frames;
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = ProgramResources::icon(101 + int(i));
    size_t next = 0;
    for (auto _ : state) {
        item.setIcon(frames[next]);
        next = (next + 1) % frames.size();
    }
}
BENCHMARK(BM_StatusNotifierItemAnimated);

} // namespace

int main(int argc, char **argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
