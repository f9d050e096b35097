#pragma once

#include "TestEnv.h"

#include "dialup/ConnectionEvents.h"
#include "dialup/cRAS_Data.h"
#include "platform/media/SoundOutput.h"
#include "platform/system/Clock.h"
#include "platform/system/EventWait.h"
#include "services/AppState.h"
#include "services/ProgramError.h"
#include "services/Resources.h"
#include "shell/ConnectionMonitor.h"
#include "shell/MeasurementTick.h"
#include "shell/MonitorHost.h"
#include "status/ShellWindows.h"
#include "ui/MsgBox.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

// A line and a main window that record what the poll and the tick do to them, one line
// per call, in order. The clock moves only when told to (a wait moves it too).
class FakeHost : public MonitorHost {
public:
    // The line as the next enumeration finds it.
    int16_t count = 0;
    int32_t state = 0;
    QString entry = QStringLiteral("T-Online");
    // Hang-ups needed before the connection goes; -1: it never goes.
    int hangUpsToDrop = 1;
    int hangUps = 0;

    // The data object.
    QString name;
    double start = 0;
    double idle = 0;
    int64_t duration = 0;
    int64_t rx = 0;
    int64_t tx = 0;
    bool syncOn = false;
    int32_t rateMs = 0;
    QDateTime clock = QDateTime(QDate(2001, 1, 15), QTime(18, 0));
    MonthTotalsData totals;

    QStringList log;
    // Run where waits would process events, and inside logSave.
    std::function<void()> onProcessEvents;
    std::function<void()> onLogSave;
    // Runs while the month totals are read (a long log, the damaged-log box).
    std::function<void()> onReadTotals;
    // Runs inside collectData (the data object taking up the connection listed then).
    std::function<void()> onCollect;
    // The step that fails with a program error ("collect", "totals", ...).
    QString failing;

    void fail(const char *what)
    {
        if (failing == QLatin1String(what))
            throw ProgramError(0x80040000u + 777, "test", "failure");
    }

    int16_t connectionCount() override { return count; }
    int32_t connectionState(int16_t) override { return state; }
    QString connectionEntryName(int16_t) override { return entry; }
    void removeConnection(int16_t index) override
    {
        log << QStringLiteral("hang up %1").arg(index);
        ++hangUps;
        if (hangUpsToDrop >= 0 && hangUps >= hangUpsToDrop)
            count = 0;
    }
    void clearRasError() override { log << "clear error"; }
    ConnectionSample sample() override
    {
        ConnectionSample s;
        s.ConnectionName = name;
        s.Zeit_Start = start;
        s.Zeit_Idle = idle;
        s.ConnectionDuration = duration;
        s.BytesReceived = rx;
        s.BytesTransmitted = tx;
        return s;
    }
    void setConnectionName(const QString &n) override { name = n; }
    void clearConnectionStatistics() override { log << "baseline"; }
    void setZeitStart(double d) override
    {
        log << "start";
        start = d;
    }
    void setZeitIdle(double s) override { idle = s; }
    int32_t collectData() override
    {
        fail("collect");
        log << "collect";
        if (onCollect)
            onCollect();
        return count > 0 ? 0 : cRAS_Data::kNothing;
    }
    void setConnectionDuration(int64_t s) override { duration = s; }
    int32_t logSave() override
    {
        fail("log");
        log << "log";
        if (onLogSave)
            onLogSave();
        return 0;
    }
    void createMainMenu() override { log << "menu"; }
    void runStartList(int32_t list) override { log << QStringLiteral("start list %1").arg(list); }
    MonthTotalsData readMonthTotals(const QString &entryName) override
    {
        log << "totals " + entryName;
        fail("totals");
        if (onReadTotals)
            onReadTotals();
        return totals;
    }
    AlarmLimitRecord loadAlarmLimit(const QString &entryName) override
    {
        log << "limit " + entryName;
        AlarmLimitRecord r;
        r.Name = entryName;
        return r;
    }
    void setRateInterval(int32_t ms) override
    {
        log << QStringLiteral("tick %1").arg(ms);
        rateMs = ms;
    }
    void setSyncTimerEnabled(bool on) override
    {
        log << (on ? "sync on" : "sync off");
        syncOn = on;
    }
    bool syncTimerEnabled() override { return syncOn; }
    void shutDownComputer() override { log << "shut down"; }
    // A wait of ms (0: the events pending).
    void wait(int32_t ms)
    {
        clock = clock.addMSecs(ms);
        if (onProcessEvents)
            onProcessEvents();
    }

    QList<int32_t> trayIcons;
};

// Waits move the host's clock and run its events.
class HostWait : public EventWait {
public:
    explicit HostWait(FakeHost &host) : m_host(host) {}
    bool pause(int ms, const RunCancel *) override
    {
        m_host.wait(ms);
        return true;
    }

private:
    FakeHost &m_host;
};

// Sounds go into the host's log by number ("sound 1001").
class HostSounds : public SoundOutput {
public:
    explicit HostSounds(FakeHost &host) : m_host(host) {}
    bool hasOutputDevice() const override { return true; }
    void play(const QString &path) override { m_host.log << "sound " + QFileInfo(path).baseName(); }
    void stop() override {}

private:
    FakeHost &m_host;
};

// The program's clock reads the host's.
class HostClock : public Clock {
public:
    explicit HostClock(const FakeHost &host) : m_host(host) {}
    int64_t msecsSinceEpoch() const override { return m_host.clock.toMSecsSinceEpoch(); }

private:
    const FakeHost &m_host;
};

// Records every box and answers it: with the next of the queued answers, else OK. A box
// hook runs while the box "waits".
class RecordingBoxes : public MsgBoxSink {
public:
    struct Box {
        QString text;
        int32_t style;
        int32_t timeout;
    };
    QList<Box> boxes;
    QList<int16_t> answers;
    std::function<void(const Box &)> whileOpen;

    int16_t answer(const QString &text, int32_t style, const QString &, int32_t timeout) override
    {
        boxes.append({text, style, timeout});
        if (whileOpen)
            whileOpen(boxes.last());
        return answers.isEmpty() ? int16_t(1) : answers.takeFirst();
    }
};

// Every poll and tick test: its own registry, the English texts, recording boxes and
// windows that record their calls into the host's log.
class MonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        ProcessInstance<AppState>::reset();
        ShellWindows::reset();
        ProcessInstance<Clock>::set(std::make_unique<HostClock>(host));
        ProcessInstance<EventWait>::set(std::make_unique<HostWait>(host));
        ProcessInstance<SoundOutput>::set(std::make_unique<HostSounds>(host));
        QObject::connect(&events, &ConnectionEvents::polled,
                         [this](int32_t frame) { host.trayIcons << frame; });
        AppResources().Load(appDir() + "/BR_English.rcc");
        ASSERT_TRUE(AppResources().isLoaded());
        LanguageIndex() = 1;
        setMsgBoxSink(&boxes);
    }
    void TearDown() override
    {
        setMsgBoxSink(nullptr);
        ShellWindows::reset();
        ProcessInstance<EventWait>::reset();
        ProcessInstance<SoundOutput>::reset();
        ProcessInstance<ConnectionEvents>::reset();
        ProcessInstance<Clock>::reset();
        ProcessInstance<AppState>::reset();
        AppResources().Unload();
    }

    // Windows that exist and record their calls, and what the events tell.
    void installWindows()
    {
        ShellWindows &w = shellWindows();
        w.loadMailNotifier = [this] {
            host.log << "mail load";
            appState().MailNotifierLoaded = true;
        };
        w.unloadMailNotifier = [this] {
            host.log << "mail unload";
            appState().MailNotifierLoaded = false;
        };
        auto on = [this](auto signal, auto slot) { QObject::connect(&events, signal, slot); };
        on(&ConnectionEvents::connected,
           [this](const ConnectionSample &s) { host.log << "connected " + s.ConnectionName; });
        on(&ConnectionEvents::disconnecting, [this] { host.log << "disconnecting"; });
        on(&ConnectionEvents::disconnected, [this](const ConnectionSample &s) {
            host.log << QStringLiteral("disconnected %1 s").arg(s.ConnectionDuration);
        });
        on(&ConnectionEvents::idleWarning, [this](bool show) {
            host.log << (show ? "alert show" : "alert unload");
            appState().AlertWindowOpen = show;
        });
        on(&ConnectionEvents::secondPassed, [this](int64_t r, int64_t s) {
            host.log << QStringLiteral("graph %1 %2").arg(r).arg(s);
        });
        on(&ConnectionEvents::ticked, [this](const TickReading &r) {
            host.log << QStringLiteral("gauge %1 %2")
                            .arg(r.entryMonthSeconds)
                            .arg(r.entryMonthBytes, 0, 'f', 0);
        });
    }

    // The lines of the log that start with one of the prefixes.
    QStringList only(const QStringList &prefixes) const
    {
        QStringList out;
        for (const QString &line : host.log)
            for (const QString &p : prefixes)
                if (line.startsWith(p)) {
                    out << line;
                    break;
                }
        return out;
    }

    TestEnv env;
    FakeHost host;
    RecordingBoxes boxes;
    ConnectionEvents events;
    MeasurementTick tick{host, events};
    ConnectionMonitor monitor{host, tick, events};
};
