#pragma once

#include "TestEnv.h"

#include "dialup/ConnectionEvents.h"
#include "platform/media/SoundOutput.h"
#include "platform/screen/FakeWindowManager.h"
#include "services/AppState.h"
#include "services/Resources.h"
#include "services/ServiceHooks.h"
#include "status/RateLeds.h"
#include "ui/FormList.h"
#include "ui/MsgBox.h"
#include "ui/RecordingZoomAnimator.h"
#include "ui/UiHooks.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLocale>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

// Counts the rate LEDs' waits instead of sleeping.
class CountingRateLedsHost : public RateLedsHost {
public:
    void pause(int ms) override
    {
        waits.push_back(ms);
        if (auto run = std::exchange(whileWaiting, nullptr))
            run();
    }
    std::vector<int> waits;
    // Runs once in the next wait, as events run in a real one.
    std::function<void()> whileWaiting;
};

// Answers every message box with OK and remembers it; a test may run code while a box
// "waits" (the way timers run while the real box waits for its answer).
class RecordingMsgBox : public MsgBoxSink {
public:
    int16_t answer(const QString &text, int32_t style, const QString &title,
                   int32_t timeout) override
    {
        boxes.push_back({text, style, title, timeout});
        if (whileOpen)
            whileOpen();
        return 1;
    }
    struct Box {
        QString text;
        int32_t style;
        QString title;
        int32_t timeout;
    };
    std::vector<Box> boxes;
    std::function<void()> whileOpen;
};

// Every display test: its own HOME and registry, fresh application state, the English
// language library, a German number and time format, a fake window manager, a recording
// animator, sound and message box, and LED waits that only count.
class StatusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_locale = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        ProcessInstance<AppState>::reset();
        auto wm = std::make_unique<FakeWindowManager>();
        m_wm = wm.get();
        ProcessInstance<WindowManager>::set(std::move(wm));
        auto anim = std::make_unique<RecordingZoomAnimator>();
        m_anim = anim.get();
        ProcessInstance<ZoomAnimator>::set(std::move(anim));
        UiHooks::reset();
        auto sound = std::make_unique<RecordingSoundOutput>();
        m_sound = sound.get();
        ProcessInstance<SoundOutput>::set(std::move(sound));
        auto leds = std::make_unique<CountingRateLedsHost>();
        m_leds = leds.get();
        ProcessInstance<RateLedsHost>::set(std::move(leds));
        setMsgBoxSink(&m_boxes);
        AppResources().Load(appDir() + QStringLiteral("/BR_English.rcc"));
        LanguageIndex() = 1;
    }
    void TearDown() override
    {
        // An owned window goes with its owner.
        QList<QPointer<QWidget>> forms;
        for (QWidget *w : FormList::instance().forms())
            forms << w;
        for (const QPointer<QWidget> &w : forms)
            delete w.data();
        flushDeletes();
        setMsgBoxSink(nullptr);
        AppResources().Unload();
        resetServiceHooks();
        ProcessInstance<RateLedsHost>::reset();
        ProcessInstance<SoundOutput>::reset();
        UiHooks::reset();
        ProcessInstance<ZoomAnimator>::reset();
        ProcessInstance<WindowManager>::reset();
        ProcessInstance<AppState>::reset();
        ProcessInstance<ConnectionEvents>::reset();
        QLocale::setDefault(m_locale);
    }
    static void flushDeletes()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // The sounds played so far, by their resource number ("1006").
    QStringList sounds() const
    {
        QStringList out;
        for (const QString &e : m_sound->events())
            if (e.startsWith(QStringLiteral("play ")))
                out << e.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0);
        return out;
    }

    QLocale m_locale;
    TestEnv m_env;
    FakeWindowManager *m_wm = nullptr;
    RecordingZoomAnimator *m_anim = nullptr;
    RecordingSoundOutput *m_sound = nullptr;
    CountingRateLedsHost *m_leds = nullptr;
    RecordingMsgBox m_boxes;
};

// What the status window follows while it is open.
inline ConnectionEvents &events()
{
    return ConnectionEvents::instance();
}
