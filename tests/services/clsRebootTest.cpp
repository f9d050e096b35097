/*
 * Checks that clsReboot passes its mode to the SessionEnd backend and returns the backend's
 * answer, with a recorder in that slot so that no session ends.
 */
#include "services/clsReboot.h"
#include "platform/desktop/SessionEnd.h"
#include "platform/system/ProcessInstance.h"

#include <gtest/gtest.h>

TEST(clsReboot, RequestsTheModeAndReturnsTheAnswer)
{
    ScopedInstance<SessionEnd> scoped(std::make_unique<RecordingSessionEnd>());
    auto *rec = static_cast<RecordingSessionEnd *>(scoped.get());
    clsReboot reboot;
    EXPECT_EQ(reboot.ShutdownMode(), 0);
    // Shut-down and its forced second call, restart, log off.
    for (int32_t mode : {9, 13, 2, 6, 4}) {
        reboot.ShutdownMode(mode);
        EXPECT_EQ(reboot.ShutdownMode(), mode);
        EXPECT_NE(reboot.RebootNow(), 0);
    }
    // One request per RebootNow, in call order; setting the mode alone requests nothing.
    EXPECT_EQ(rec->requests, (QList<int32_t>{9, 13, 2, 6, 4}));
    rec->result = 0;
    EXPECT_EQ(reboot.RebootNow(), 0);
}

TEST(clsReboot, ATestCanNeverReachTheRealSession)
{
    // Nothing installed: the default backend is the recorder, whatever the environment.
    ProcessInstance<SessionEnd>::reset();
    clsReboot reboot;
    reboot.ShutdownMode(13);
    reboot.RebootNow();
    // The cast gives null for any other backend, and the assert then stops the test before rec is
    // used.
    auto *rec = dynamic_cast<RecordingSessionEnd *>(&ProcessInstance<SessionEnd>::get());
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->requests, QList<int32_t>{13});
    ProcessInstance<SessionEnd>::reset();
}
