/*
 * Checks the default clock setter, which records requests instead of moving the clock, and the
 * functions that turn D-Bus error names and errno values into outcomes. The tests share the
 * process-wide instance and the simulation record, so the first one clears both before it starts.
 */
#include "platform/system/SystemTime.h"
#include "platform/system/SimPlatform.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(SystemTime, TheDefaultOnlyRecords)
{
    clearSimRecord();
    // Without this the instance could be one that an earlier test left behind, and the cast below
    // checks the default kind.
    ProcessInstance<SystemTime>::reset();
    auto *recording = dynamic_cast<RecordingSystemTime *>(&SystemTime::instance());
    ASSERT_NE(recording, nullptr);
    int64_t moved = 0;
    recording->onSet = [&](int64_t ms) { moved = ms; };
    EXPECT_EQ(SystemTime::instance().setTime(1781539200000, false).outcome, SystemTime::Set);
    EXPECT_EQ(recording->settings, QList<int64_t>{1781539200000});
    EXPECT_EQ(moved, 1781539200000);
    EXPECT_EQ(simRecordLines().last(), "time: set 2026-06-15T16:00:00.000Z");
    // One the user asked for says so.
    SystemTime::instance().setTime(1781539200000, true);
    EXPECT_EQ(recording->interactive, (QList<bool>{false, true}));
    EXPECT_EQ(simRecordLines().last(), "time: set 2026-06-15T16:00:00.000Z interactive");
    // A refusing setter moves nothing.
    moved = 0;
    recording->result = {SystemTime::NoRight, {}};
    EXPECT_EQ(SystemTime::instance().setTime(5, false).outcome, SystemTime::NoRight);
    EXPECT_EQ(moved, 0);
    // The hook refers to a local of this test, so the instance must not be left in place for later
    // ones.
    ProcessInstance<SystemTime>::reset();
}

TEST(SystemTime, RefusalsByName)
{
    struct Case {
        const char *name;
        SystemTime::Outcome outcome;
    } cases[] = {
        {"org.freedesktop.timedate1.AutomaticTimeSyncEnabled", SystemTime::SelfSynchronised},
        {"org.freedesktop.DBus.Error.AccessDenied", SystemTime::NoRight},
        {"org.freedesktop.DBus.Error.InteractiveAuthorizationRequired", SystemTime::NoRight},
        {"org.freedesktop.DBus.Error.Failed", SystemTime::Failed},
        // No answer in time is no refusal.
        {"org.freedesktop.DBus.Error.NoReply", SystemTime::NoAnswer},
        {"org.freedesktop.DBus.Error.Timeout", SystemTime::NoAnswer},
        {"org.freedesktop.DBus.Error.TimedOut", SystemTime::NoAnswer},
    };
    for (const Case &c : cases)
        EXPECT_EQ(timedatedRefusal(c.name, "words").outcome, c.outcome) << c.name;
    // With no words to show, the error's name becomes the detail, so a failure is not left
    // unexplained.
    EXPECT_EQ(timedatedRefusal("org.x.Odd", "").detail, "org.x.Odd");
    EXPECT_EQ(clockSettimeRefusal(EPERM).outcome, SystemTime::NoRight);
    // An errno other than the permission one is a plain failure with some text of its own.
    const SystemTime::Result other = clockSettimeRefusal(EINVAL);
    EXPECT_EQ(other.outcome, SystemTime::Failed);
    EXPECT_FALSE(other.detail.isEmpty());
}

} // namespace
