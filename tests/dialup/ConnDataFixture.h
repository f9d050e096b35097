#pragma once

#include "SimLine.h"

#include "dialup/Connection.h"
#include "dialup/Connections.h"
#include "dialup/RASEngine.h"
#include "dialup/cRAS_Data.h"
#include "dialup/modPerformanceAPI.h"
#include "platform/store/PerfStatsSource.h"
#include "platform/store/PerformanceData.h"
#include "platform/store/RegistryStore.h"
#include "platform/system/Clock.h"
#include "platform/system/ProcessInstance.h"
#include "platform/system/WindowsVersion.h"
#include "services/DateValue.h"
#include "services/Resources.h"
#include "services/cRegistry.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTimeZone>

#include <memory>

// The computer's clock as the simulated line's: a fixed local start moved by the line's
// manual clock.
class SimWallClock : public Clock {
public:
    SimWallClock(std::shared_ptr<ManualClock> line, const QDateTime &start)
        : m_line(std::move(line)), m_start(start.toMSecsSinceEpoch())
    {
    }
    int64_t msecsSinceEpoch() const override { return m_start + m_line->steadyMs(); }
    int64_t steadyMs() const override { return m_line->steadyMs(); }
    void sleepMs(int64_t ms) override { m_line->sleepMs(ms); }

private:
    std::shared_ptr<ManualClock> m_line;
    qint64 m_start;
};

// A simulated line with the family's counter layers on its clock, a log folder, and the
// connection monitor's calls around a connection.
class ConnData : public SimLine {
protected:
    void TearDown() override
    {
        m_data.reset();
        ProcessInstance<cRAS_Data>::reset();
        ProcessInstance<PerformanceData>::reset();
        ProcessInstance<DynDataSource>::reset();
        ProcessInstance<modPerformanceAPI::State>::reset();
        ProcessInstance<Clock>::reset();
        QLocale::setDefault(m_locale);
        LanguageIndex() = m_language;
        ProcessInstance<WindowsVersion>::reset();
        SimLine::TearDown();
    }

    // The line of the scenario, its layers, and an object of the family. The wall clock
    // starts at the given local time.
    cRAS_Data &start(int family, const QString &scenario,
                     const QDateTime &wallStart = QDateTime(QDate(2001, 1, 1), QTime(17, 59, 0)))
    {
        m_locale = QLocale();
        m_language = LanguageIndex();
        LanguageIndex() = 1; // English
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        ProcessInstance<WindowsVersion>::set(WindowsVersion::configured(family));
        install(scenario);
        QDir().mkpath(m_env.path("proc"));
        QDir(m_env.path("logs")).removeRecursively();
        QDir().mkpath(m_env.path("logs"));
        RegistryStore::instance().deleteKey(RegRoot::CurrentUser,
                                            QStringLiteral("Software\\Brontel\\RegSave"), true);
        m_saves = 0;
        setCpu(0, 0);
        ProcessInstance<Clock>::set(std::make_unique<SimWallClock>(m_clock, wallStart));
        PerformanceData::Options p;
        p.procRoot = m_env.path("proc");
        p.clock = m_clock;
        p.rasCounters = m_rasCounters;
        ProcessInstance<PerformanceData>::set(std::make_unique<PerformanceData>(p));
        PerfStatsSource::Options s;
        s.procRoot = m_env.path("proc");
        s.clock = m_clock;
        ProcessInstance<DynDataSource>::set(std::make_unique<PerfStatsSource>(s));
        ProcessInstance<modPerformanceAPI::State>::reset();
        return fresh();
    }

    // A new object, as a new run of the program makes it.
    cRAS_Data &fresh()
    {
        m_data = std::make_unique<cRAS_Data>();
        m_data->setRegSaveIntervall(3);
        m_data->setLogDirectory([this] { return m_env.path("logs/"); });
        QObject::connect(m_data.get(), &cRAS_Data::RegSaveComplete, [this] { ++m_saves; });
        return *m_data;
    }

    // Busy and total processor ticks in the /proc tree.
    void setCpu(int busy, int total)
    {
        QFile f(m_env.path("proc/stat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray line = " " + QByteArray::number(busy) + " 0 0 " +
                                QByteArray::number(total - busy) + " 0 0 0 0 0 0\n";
        f.write("cpu " + line + "cpu0" + line);
    }

    double nowDay() const { return DateValue::fromDateTime(Clock::instance().now()); }

    // What the connection monitor does when connection 0 becomes connected.
    void connectHandling()
    {
        Connections &c = rasEngine().Connections();
        ASSERT_GT(c.Count(), 0);
        m_data->setConnectionName(rasEngine().Connections(0)->Entryname());
        m_data->ClearConnectionStatistics(true);
        m_data->setZeit_Start(DateValue::roundToSecond(nowDay()));
        m_data->setZeit_Idle(0);
    }

    // Connected after 1 s; the processor is 20 % busy over the last half second at 3.5 s.
    void connectWithTwentyPercentLoad()
    {
        advance(1000);
        connectHandling();
        setCpu(100, 1000);
        tickUntil(3000);
        setCpu(300, 2000);
        tickUntil(3500);
    }

    // What it does when the connection has ended (or at exit while online).
    int32_t disconnectHandling()
    {
        m_data->CollectData();
        if (m_data->ConnectionDuration() < 2)
            m_data->setConnectionDuration(
                DateValue::wholeSecondsBetween(m_data->Zeit_Start(), nowDay()));
        m_data->ClearConnectionStatistics(true);
        return m_data->LogSave();
    }

    // The measurement tick every 500 ms from now until the line's time `untilMs`.
    void tickUntil(int64_t untilMs)
    {
        while (now() + 500 <= untilMs) {
            advance(500);
            m_data->CollectData();
        }
    }

    static QString regSave(const QString &name)
    {
        cRegistry r(RegRoot::CurrentUser, QStringLiteral("Software\\Brontel\\RegSave"), name);
        r.setDefault(QStringLiteral("<missing>"));
        return r.Value().toString();
    }

    static void setRegSave(const QString &name, const QString &value)
    {
        cRegistry r(RegRoot::CurrentUser, QStringLiteral("Software\\Brontel\\RegSave"), name);
        r.setValueType(1);
        r.setValue(value);
    }

    QByteArray logFile(const QString &name) const
    {
        QFile f(m_env.path("logs/" + name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QList<QByteArray> logLines(const QString &name) const
    {
        QList<QByteArray> lines = logFile(name).split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    std::unique_ptr<cRAS_Data> m_data;
    int m_saves = 0;
    bool m_rasCounters = true;
    QLocale m_locale;
    int32_t m_language = 0;
};
