/*
 * Checks which logind call each session end mode leads to, and that a test process gets a backend
 * that only records requests.
 */
#include "platform/desktop/SessionEnd.h"
#include "platform/system/ProcessInstance.h"

#include <gtest/gtest.h>

TEST(SessionEnd, LogindCallOfEachMode)
{
    // Adding 4 to a mode does not change its call: 1 and 5 both halt. Adding 8 to 1 turns Halt
    // into PowerOff, as 9 shows.
    struct Case {
        int32_t mode;
        LogindCall::Target target;
        const char *method;
    } cases[] = {
        {0, LogindCall::Session, "Terminate"}, {4, LogindCall::Session, "Terminate"},
        {1, LogindCall::Manager, "Halt"},      {5, LogindCall::Manager, "Halt"},
        {9, LogindCall::Manager, "PowerOff"},  {13, LogindCall::Manager, "PowerOff"},
        {2, LogindCall::Manager, "Reboot"},    {6, LogindCall::Manager, "Reboot"},
    };
    for (const Case &c : cases) {
        const LogindCall call = logindCallFor(c.mode);
        EXPECT_EQ(call.target, c.target) << c.mode;
        EXPECT_EQ(call.method, c.method) << c.mode;
    }
}

TEST(SessionEnd, WithoutTheProgramsStartUpOnlyTheRecorderAnswers)
{
    ProcessInstance<SessionEnd>::reset();
    SessionEnd &backend = ProcessInstance<SessionEnd>::get();
    auto *recorder = dynamic_cast<RecordingSessionEnd *>(&backend);
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(backend.request(9), 1);
    EXPECT_EQ(recorder->requests, QList<int32_t>{9});
    // Drops the instance with its recorded request, so that later tests start afresh; recorder
    // must not be used after this.
    ProcessInstance<SessionEnd>::reset();
}
