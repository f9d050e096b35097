// Counts the first connection of the simulated line like the program's connection monitor,
// until it is killed; or, with "recover", logs a record an earlier run left unlogged.
//
//   conndata_counter count <log folder>    prints "saved <bytes received>" after each save
//                                          and "tick <bytes received>" after each collection
//   conndata_counter recover <log folder>  prints "logged" or "nothing"
//
// The registry, the Windows family and the scenario come from the environment, as the
// program reads it.
#include "app/RunConfiguration.h"
#include "dialup/Connection.h"
#include "dialup/Connections.h"
#include "dialup/PerfStats.h"
#include "dialup/RASEngine.h"
#include "dialup/cRAS_Data.h"
#include "services/DateValue.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    installBackends(RunConfiguration::fromEnvironment());
    if (argc != 3)
        return 2;
    const QByteArray mode = argv[1];
    const QString folder = QString::fromLocal8Bit(argv[2]);

    PerfStatsStart();
    cRAS_Data data;
    data.setRegSaveIntervall(1);
    data.setLogDirectory([folder] { return folder; });
    if (mode == "recover") {
        std::printf(data.RegLoad() ? "logged\n" : "nothing\n");
        return 0;
    }
    if (mode != "count")
        return 2;
    data.RegLoad();
    QObject::connect(&data, &cRAS_Data::RegSaveComplete, [&data] {
        std::printf("saved %lld\n", static_cast<long long>(data.BytesReceived()));
        std::fflush(stdout);
    });

    RASEngine &engine = rasEngine();
    // The connect handling, once the line is up.
    while (engine.Connections().Count() < 1 || engine.Connections(0)->State() != 8192)
        QThread::msleep(20);
    data.setConnectionName(engine.Connections(0)->Entryname());
    data.ClearConnectionStatistics(true);
    data.setZeit_Start(
        DateValue::roundToSecond(DateValue::fromDateTime(QDateTime::currentDateTime())));
    data.setZeit_Idle(0);
    // The measurement tick, faster than the program's.
    for (;;) {
        QThread::msleep(100);
        data.CollectData();
        std::printf("tick %lld\n", static_cast<long long>(data.BytesReceived()));
        std::fflush(stdout);
    }
}
