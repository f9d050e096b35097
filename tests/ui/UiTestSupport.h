#pragma once

#include "TestEnv.h"

#include "platform/FakeWindowManager.h"
#include "ui/FormList.h"
#include "ui/RecordingZoomAnimator.h"
#include "ui/UiHooks.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

// Every window test: its own HOME and registry, a fake window manager, a recording
// animator and the framework's hooks at their defaults.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto wm = std::make_unique<FakeWindowManager>();
        m_wm = wm.get();
        WindowManager::set(std::move(wm));
        auto anim = std::make_unique<RecordingZoomAnimator>();
        m_anim = anim.get();
        ZoomAnimator::set(std::move(anim));
        UiHooks::reset();
    }
    void TearDown() override
    {
        for (QWidget *w : FormList::instance().forms())
            delete w;
        flushDeletes();
        UiHooks::reset();
        ZoomAnimator::reset();
        WindowManager::reset();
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
};
