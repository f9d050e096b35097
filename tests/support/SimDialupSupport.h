#pragma once

#include "platform/dialup/DialupService.h"
#include "platform/dialup/SimDialup.h"
#include "platform/dialup/SimScenario.h"
#include "platform/system/Clock.h"
#include "platform/system/ProcessInstance.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>

// Makes the scenario's simulated dial-up, on a clock that stands still, the program's.
inline void useSimDialup(const QString &scenario)
{
    QString error;
    auto s = SimScenario::parse(scenario, &error);
    ASSERT_TRUE(s.has_value()) << error.toStdString();
    ProcessInstance<DialupService>::set(std::make_unique<DialupService>(
        std::make_unique<SimDialup>(*s, std::make_shared<ManualClock>())));
}
