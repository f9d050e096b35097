/*
 * Runs dial-up tests on a scripted line instead of a modem. install() parses the scenario, hands
 * the line over to the process-wide DialupService and keeps a plain pointer to it, which is good
 * only until the next install() or TearDown(). Each install() also makes a new ManualClock, so a
 * test has to install before it calls advance() or now(); until then m_clock is null.
 */
#pragma once

#include "TestEnv.h"
#include "dialup/RASEngine.h"
#include "platform/dialup/DialupService.h"
#include "platform/dialup/SimDialup.h"
#include "ui/MsgBox.h"

#include <QFile>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Records every message box and answers OK.
struct BoxRecorder : MsgBoxSink {
    struct Box {
        QString text;
        int32_t style;
        QString title;
        int32_t timeout;
    };
    QList<Box> boxes;
    int16_t answer(const QString &text, int32_t style, const QString &title,
                   int32_t timeout) override
    {
        boxes.append({text, style, title, timeout});
        return 1;
    }
};

// The simulated line of a scenario on a manual clock, installed as the program's dial-up
// service, with a recording message box; everything is put back afterwards.
class SimLine : public ::testing::Test {
protected:
    void TearDown() override
    {
        ProcessInstance<RASEngine>::reset();
        ProcessInstance<DialupService>::reset();
        // The sink points into this fixture, so it must be taken out before m_boxes is destroyed.
        setMsgBoxSink(nullptr);
    }

    SimDialup &install(const QString &scenarioText)
    {
        QString error;
        auto s = SimScenario::parse(scenarioText, &error);
        EXPECT_TRUE(s.has_value()) << error.toStdString();
        m_clock = std::make_shared<ManualClock>();
        // A scenario that does not parse is reported as a failure without ending the test, so an
        // empty one stands in and the returned reference stays valid.
        auto line = std::make_unique<SimDialup>(s ? *s : SimScenario{}, m_clock);
        SimDialup *raw = line.get();
        ProcessInstance<RASEngine>::reset();
        ProcessInstance<DialupService>::set(std::make_unique<DialupService>(std::move(line)));
        m_boxes.boxes.clear();
        setMsgBoxSink(&m_boxes);
        m_line = raw;
        return *raw;
    }

    SimDialup &installFile(const QString &name)
    {
        QFile f(fixturePath("scenarios/" + name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        return install(QString::fromUtf8(f.readAll()));
    }

    void advance(int64_t ms) { m_clock->advance(ms); }
    int64_t now() const { return m_clock->steadyMs(); }

    TestEnv m_env;
    BoxRecorder m_boxes;
    std::shared_ptr<ManualClock> m_clock;
    SimDialup *m_line = nullptr;
};
