// How late the user-interface thread of a Qt program runs its events: a library loaded into
// the program with LD_PRELOAD. When the application object is made, a precise timer starts
// on its thread and fires every millisecond; the gap between two firings beyond the
// millisecond is the time the thread did not get back to its event loop.
//
//   LOOP_PROBE_OUT=FILE        the summary, written anew every second (required)
//   LOOP_PROBE_SPLIT=SECONDS   gaps before and after SECONDS are summed up apart (default 0)
//
// Each summary: the number of firings, the largest gap and when it ended (seconds since the
// probe started), how many gaps were longer than 5, 10, 20 and 50 ms, and the ten longest.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace {

// The gaps of one part of the run.
struct Gaps {
    qint64 firings = 0;
    std::array<qint64, 4> over{};                   // gaps beyond 5, 10, 20, 50 ms
    std::vector<std::pair<qint64, qint64>> longest; // (gap ns, end ns), the ten longest

    void add(qint64 gap, qint64 end)
    {
        ++firings;
        constexpr std::array<qint64, 4> kLimits{5'000'000, 10'000'000, 20'000'000, 50'000'000};
        for (size_t i = 0; i < kLimits.size(); ++i)
            over[i] += gap > kLimits[i];
        if (longest.size() < 10 || gap > longest.back().first) {
            longest.emplace_back(gap, end);
            std::sort(longest.begin(), longest.end(), std::greater<>());
            if (longest.size() > 10)
                longest.pop_back();
        }
    }

    QString text(const QString &title) const
    {
        const auto ms = [](qint64 ns) { return QString::number(double(ns) / 1e6, 'f', 2); };
        const auto s = [](qint64 ns) { return QString::number(double(ns) / 1e9, 'f', 1); };
        QString t = title + QStringLiteral(":\n  firings %1\n").arg(firings);
        if (!longest.empty())
            t += QStringLiteral("  largest gap %1 ms, ending at %2 s\n")
                     .arg(ms(longest.front().first), s(longest.front().second));
        t += QStringLiteral("  gaps over 5/10/20/50 ms: %1 %2 %3 %4\n  longest (ms@s):")
                 .arg(over[0])
                 .arg(over[1])
                 .arg(over[2])
                 .arg(over[3]);
        for (const auto &[gap, end] : longest)
            t += QLatin1Char(' ') + ms(gap) + QLatin1Char('@') + s(end);
        return t + QLatin1Char('\n');
    }
};

struct Probe {
    QString out;
    qint64 splitNs = 0;
    QElapsedTimer clock;
    qint64 last = 0;
    Gaps before, after;

    void fired()
    {
        const qint64 now = clock.nsecsElapsed();
        const qint64 gap = now - last - 1'000'000;
        last = now;
        (now < splitNs ? before : after).add(gap, now);
    }

    void write() const
    {
        QFile f(out);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        const QString split = QString::number(double(splitNs) / 1e9);
        f.write((before.text(QStringLiteral("before ") + split + QStringLiteral(" s")) +
                 after.text(QStringLiteral("from ") + split + QStringLiteral(" s")))
                    .toUtf8());
    }
};

void startProbe()
{
    const QString out = qEnvironmentVariable("LOOP_PROBE_OUT");
    if (out.isEmpty())
        return;
    auto *probe = new Probe;
    probe->out = out;
    probe->splitNs = qint64(qEnvironmentVariable("LOOP_PROBE_SPLIT").toDouble() * 1e9);
    probe->clock.start();
    auto *tick = new QTimer(QCoreApplication::instance());
    tick->setTimerType(Qt::PreciseTimer);
    QObject::connect(tick, &QTimer::timeout, [probe] { probe->fired(); });
    tick->start(1);
    auto *report = new QTimer(QCoreApplication::instance());
    QObject::connect(report, &QTimer::timeout, [probe] { probe->write(); });
    report->start(1000);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)
