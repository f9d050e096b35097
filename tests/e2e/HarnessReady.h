#pragma once

#include <QtGlobal>

#include <gtest/gtest.h>

// A desktop harness that cannot start: skipped on a developer's machine without the tools,
// a failure under CI=true, where every tool is installed.
#define HARNESS_READY(ok, reason)                                                              \
    do {                                                                                       \
        if (!(ok)) {                                                                           \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                           \
                FAIL() << "the harness did not start: " << (reason);                           \
            GTEST_SKIP() << (reason);                                                          \
        }                                                                                      \
    } while (false)
