// The simulated line's scenario parser, and the line it drives for a few simulated minutes.
#include "FuzzSupport.h"

#include "platform/dialup/SimDialup.h"
#include "platform/dialup/SimScenario.h"
#include "platform/system/Clock.h"

#include <memory>

// Parses the input as a scenario and, when that gives one, asks a simulated line six times for its
// connections, the statistics of each and those of the line itself.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString error;
    const auto s = SimScenario::parse(QString::fromUtf8(fuzzBytes(data, size)), &error);
    if (!s)
        return 0;
    auto clock = std::make_shared<ManualClock>();
    SimDialup line(*s, clock, QStringLiteral("/nonexistent"));
    for (int step = 0; step < 6; ++step) {
        QList<DialupConnectionInfo> conns;
        line.connections(conns, true);
        for (const DialupConnectionInfo &c : conns) {
            StatisticsRecord r;
            line.statistics(c.handle, r);
        }
        LineStatistics all;
        line.lineStatistics(all);
        // The clock moves after each round, so the rounds run at 0, 37, 74, 111, 148 and 185
        // seconds.
        clock->advance(37000);
    }
    return 0;
}
