// The log evaluation: reading a month log of 100 000 lines (the reader alone, the month
// totals and lade_ZLLog, in order and shuffled), and writing the report of a month of
// 10 000 sessions with every section chosen.
#include "dialup/MonthLog.h"
#include "dialup/MonthLogEntry.h"
#include "dialup/MonthLogReader.h"
#include "evaluation/EvaluationReport.h"
#include "evaluation/lade_ZLLog.h"
#include "services/DateValue.h"
#include "services/Resources.h"
#include "shell/MonthTotals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <algorithm>
#include <random>

#include <benchmark/benchmark.h>

namespace {

// The root folder of the generated months. main sets it before the benchmarks run, and its
// QTemporaryDir removes the files at the end.
QString g_dir;

// A month of sessions of a few connections, two every hour or so, some with errors; in
// file order or shuffled (the same order every run). Each kind of month has its own folder,
// the file under its standard name for June 2000.
QString writeMonth(int lines, bool shuffled = false)
{
    // 100000 lines in order go to "/100000/", shuffled to "/100000s/". The separate folders are
    // needed because the standard file name depends on the month alone.
    const QString folder =
        g_dir + QStringLiteral("/%1%2/").arg(lines).arg(shuffled ? "s" : "");
    const QString path = MonthLog::standardPath(folder, 2000, 6);
    // The library may call a benchmark function several times to find its number of iterations,
    // and several benchmarks use the same month. The file is written once and then reused.
    if (QFile::exists(path))
        return path;
    QDir().mkpath(folder);
    const double first = DateValue::fromDateTime(QDateTime(QDate(2000, 6, 1), QTime(0, 0)));
    const QString names[] = {"T-Online", "Arcor", "Büro", "AOL Deutschland", "Freenet"};
    QList<QByteArray> all;
    all.reserve(lines);
    for (int i = 0; i < lines; ++i) {
        MonthLogEntry e;
        e.Start = DateValue::addSeconds(first, 29.0 * 86400 * i / lines);
        e.End = DateValue::addSeconds(e.Start, 60 + i % 3600);
        e.IdleSeconds = i % 50;
        e.ConnectionName = names[i % 5];
        e.BytesReceived = 1000 + i * 37 % 5000000;
        e.BytesTransmitted = 200 + i * 11 % 400000;
        e.CRCErrors = i % 7 == 0 ? 2 : 0;
        e.TimeoutErrors = i % 11 == 0 ? 1 : 0;
        e.bps = 56000;
        all.append(e.line());
    }
    if (shuffled)
        std::shuffle(all.begin(), all.end(), std::mt19937(2000));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    // A short write gives an empty path, as a failed open does; the benchmarks then report that
    // the month was not read.
    for (const QByteArray &l : all)
        if (f.write(l) != l.size())
            return {};
    return path;
}

void BM_MonthLogReader(benchmark::State &state)
{
    const QString path = writeMonth(int(state.range(0)));
    for (auto _ : state) {
        // A new reader per pass, so opening the file is part of the measured time.
        MonthLogReader reader;
        if (!reader.open(path))
            state.SkipWithError("the month was not read");
        MonthLogEntry e;
        int64_t bytes = 0;
        while (reader.next(e))
            bytes += e.BytesReceived;
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MonthLogReader)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ReadMonthTotals(benchmark::State &state)
{
    const QString path = writeMonth(int(state.range(0)));
    // ReadMonthTotals is given a folder and a day instead of a file, so the folder is cut from the
    // path and gets its closing slash back. 30 June selects the month written above.
    const QString folder = QFileInfo(path).path() + QLatin1Char('/');
    for (auto _ : state) {
        const MonthTotalsData totals = ReadMonthTotals(QStringLiteral("Büro"), folder,
                                                       QDate(2000, 6, 30));
        // "Büro" is one of five names used in turn, so 20000 of the 100000 lines count for it and
        // its volume must be above 0.
        if (totals.VolumeEntry <= 0)
            state.SkipWithError("the month was not read");
        benchmark::DoNotOptimize(totals.VolumeAll);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadMonthTotals)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ReadMonthLog(benchmark::State &state)
{
    const QString path = writeMonth(int(state.range(0)), state.range(1) != 0);
    ZLLogData data;
    for (auto _ : state) {
        if (lade_ZLLog(path, data) != 0)
            state.SkipWithError("the month was not read");
        benchmark::DoNotOptimize(data.Sessions.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// The second argument: 1 for the shuffled month.
BENCHMARK(BM_ReadMonthLog)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);

void BM_WriteReport(benchmark::State &state)
{
    ZLLogData data;
    // The month is read once, outside the loop: only the writing of the report is timed.
    if (lade_ZLLog(writeMonth(int(state.range(0))), data) != 0) {
        state.SkipWithError("the month was not read");
        return;
    }
    size_t size = 0;
    for (auto _ : state) {
        const QByteArray doc = EvaluationReport::write(
            data, {true, true, true, true}, QStringLiteral("/logs/ZLLog200006.kws"), 5, 1);
        size = size_t(doc.size());
        benchmark::DoNotOptimize(doc.data());
    }
    state.counters["bytes"] = double(size);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WriteReport)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = dir.path();
    // The German locale and texts are set before the first benchmark, so each report is written
    // with them. The resource file must lie beside the program.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    AppResources().Load(QCoreApplication::applicationDirPath() + "/BR_German.rcc");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
