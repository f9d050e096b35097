#pragma once

#include "TestEnv.h"

#include "platform/media/SoundOutput.h"
#include "platform/screen/FakeWindowManager.h"
#include "platform/screen/ScreenList.h"
#include "services/AppState.h"
#include "ui/FormList.h"
#include "ui/RecordingZoomAnimator.h"
#include "ui/UiHooks.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

// Every window test: its own HOME and registry, a fake window manager, one 1024 x 768
// monitor with a 30-pixel task bar at the bottom, recorded sounds, a recording animator and
// the framework's hooks and the running settings at their defaults.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto wm = std::make_unique<FakeWindowManager>();
        m_wm = wm.get();
        ProcessInstance<WindowManager>::set(std::move(wm));
        auto anim = std::make_unique<RecordingZoomAnimator>();
        m_anim = anim.get();
        ProcessInstance<ZoomAnimator>::set(std::move(anim));
        UiHooks::reset();
        ProcessInstance<AppState>::reset();
        ProcessInstance<ScreenList>::set(std::make_unique<FakeScreenList>(
            QList<ScreenInfo>{{1, QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 738)}}, 1));
        auto sound = std::make_unique<RecordingSoundOutput>();
        m_sound = sound.get();
        ProcessInstance<SoundOutput>::set(std::move(sound));
    }
    void TearDown() override
    {
        for (QWidget *w : FormList::instance().forms())
            delete w;
        flushDeletes();
        UiHooks::reset();
        ProcessInstance<AppState>::reset();
        ProcessInstance<SoundOutput>::reset();
        ProcessInstance<ScreenList>::reset();
        ProcessInstance<ZoomAnimator>::reset();
        ProcessInstance<WindowManager>::reset();
    }
    // Runs the deletions that closed windows asked for.
    static void flushDeletes()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    TestEnv m_env;
    FakeWindowManager *m_wm = nullptr;
    RecordingZoomAnimator *m_anim = nullptr;
    RecordingSoundOutput *m_sound = nullptr;
};
