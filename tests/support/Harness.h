#pragma once

#include <QByteArray>

#include <gtest/gtest.h>

// Under CI=true scripts/setup has installed every part of a test's harness: one that does
// not start is a broken test, not a reason to skip it.
inline bool harnessMustStart()
{
    return qgetenv("CI") == "true";
}

// In a test or its SetUp: when the harness (a display server, the window manager, the tray,
// a private bus) did not start, the test is skipped with why, and fails under CI=true.
#define REQUIRE_HARNESS(started, why)                                                          \
    if (started) {                                                                             \
    } else if (harnessMustStart())                                                             \
        GTEST_FAIL() << "the test's harness did not start: " << (why);                         \
    else                                                                                       \
        GTEST_SKIP() << (why)
