#pragma once

#include "TestEnv.h"

#include "platform/media/SoundOutput.h"
#include "platform/system/Clock.h"
#include "platform/system/TimeZoneInformation.h"
#include "services/DateValue.h"
#include "services/NumberText.h"
#include "services/Resources.h"
#include "timetools/DaytimeAnswer.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <atomic>

// A clock that stands still until moved.
class StandingClock : public Clock {
public:
    int64_t msecsSinceEpoch() const override { return ms; }
    void setUtc(const QDateTime &utc) { ms = utc.toMSecsSinceEpoch(); }
    void advanceSecs(int64_t s) { ms += s * 1000; }
    std::atomic<int64_t> ms{0};
};

inline QDateTime utcAt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
}

inline double dateValue(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return DateValue::fromDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// Central European zone information: bias -60, daylight bias -60, in the given state.
inline TimeZoneInformation berlinZone()
{
    TimeZoneInformation tzi;
    tzi.Bias = -60;
    tzi.StandardBias = 0;
    tzi.DaylightBias = -60;
    tzi.StandardName = QStringLiteral("MEZ");
    tzi.DaylightName = QStringLiteral("MEZ (Sommerzeit)");
    return tzi;
}

// Every time tools test: its own HOME and registry, the English library, British number
// and date formats, recorded sounds, a manual clock and a fixed time zone (Berlin, standard time)
// that a test may replace.
class TimeToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        AppResources().Load(appDir() + "/BR_English.rcc");
        ASSERT_EQ(AppResources().LoadResString(900), "Time tools");
        auto clock = std::make_unique<StandingClock>();
        m_clock = clock.get();
        ProcessInstance<Clock>::set(std::move(clock));
        // Silent; a real sound backend would also outlive the application at exit.
        ProcessInstance<SoundOutput>::set(std::make_unique<RecordingSoundOutput>());
        m_clock->setUtc(utcAt(2026, 1, 15, 12));
        setZone(berlinZone(), TimeZoneStandard);
        // The servers here tell days of 2026, whenever the program was built.
        m_firstDay = DaytimeFirstDay();
        DaytimeFirstDay() = QDate(2026, 1, 1);
    }
    void TearDown() override
    {
        DaytimeFirstDay() = m_firstDay;
        ProcessInstance<TimeZoneSource>::reset();
        ProcessInstance<SoundOutput>::reset();
        ProcessInstance<Clock>::reset();
        AppResources().Unload();
        QLocale::setDefault(QLocale::c());
    }
    void setZone(const TimeZoneInformation &tzi, int32_t state)
    {
        ProcessInstance<TimeZoneSource>::set(std::make_unique<FixedTimeZoneSource>(tzi, state));
    }

    TestEnv m_env;
    StandingClock *m_clock = nullptr;
    QDate m_firstDay;
};
