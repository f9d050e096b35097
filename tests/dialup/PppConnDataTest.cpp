/*
 * Follows one dial-up link from a simulated pppd file tree through the data collector into the
 * monthly log file. The process-wide version, service and engine are set up before the collector
 * is created, since it works through them. Two collections with a changed interface counter
 * between them show that the newer total is what gets logged.
 */
#include "../platform/dialup/PppFixture.h"

#include "dialup/RASEngine.h"
#include "dialup/cRAS_Data.h"
#include "dialup/modPerformanceAPI.h"
#include "platform/dialup/DialupService.h"
#include "platform/store/PerformanceData.h"
#include "platform/system/ProcessInstance.h"
#include "platform/system/WindowsVersion.h"
#include "services/DateValue.h"
#include "ui/MsgBox.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// Answers a box with 1 at once, so nothing waits for a user, and counts it; the test ends by
// expecting none.
struct NoBoxes : MsgBoxSink {
    int boxes = 0;
    int16_t answer(const QString &, int32_t, const QString &, int32_t) override
    {
        ++boxes;
        return 1;
    }
};

} // namespace

// Windows 2000 counting over pppd: the link's interface counters reach the save record and
// the monthly log.
TEST(PppConnData, Win2000CountsAPppdLinkAndLogsIt)
{
    TestEnv env;
    PppTree tree(env);
    NoBoxes boxes;
    setMsgBoxSink(&boxes);
    ProcessInstance<WindowsVersion>::set(WindowsVersion::configured(5));
    ProcessInstance<DialupService>::set(
        std::make_unique<DialupService>(std::make_unique<PppDialup>(tree.options())));
    // Drops an engine and counter state left by an earlier test, so that new ones start with the
    // service set above.
    ProcessInstance<RASEngine>::reset();
    ProcessInstance<modPerformanceAPI::State>::reset();
    {
        // The inner block destroys the collector before the engine and service are reset below.
        cRAS_Data d;
        d.setRegSaveIntervall(3);
        d.setLogDirectory([&env] { return env.path(""); });
        d.setConnectionName("provider");
        d.setZeit_Start(DateValue::fromDateTime(QDateTime::currentDateTime()));
        EXPECT_EQ(d.CollectData(), 0);
        EXPECT_EQ(d.hRasConn(), 4101u);
        EXPECT_EQ(d.ConnectionName(), "provider");
        EXPECT_EQ(d.zIPAdress(), "192.0.2.55");
        EXPECT_EQ(d.zDeviceName(), "/dev/ttyS0");
        EXPECT_EQ(d.zUserName(), "myname@isp.example");
        EXPECT_EQ(d.BytesReceived(), 5000);
        EXPECT_EQ(d.bps(), 115200);
        // The counter is a running total: after this change the collector must report 9000, not
        // 5000 + 9000.
        tree.replace("proc/net/dev", "ppp0:    5000", "ppp0:    9000");
        EXPECT_EQ(d.CollectData(), 0);
        EXPECT_EQ(d.BytesReceived(), 9000);
        EXPECT_EQ(d.LogSave(), 0);
        const QDate today = QDate::currentDate();
        // The month is padded to two digits, so March 2024 gives ZLLog202403.kws.
        QFile log(env.path(QStringLiteral("ZLLog%1%2.kws")
                               .arg(today.year())
                               .arg(today.month(), 2, 10, QLatin1Char('0'))));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        // Only the end is compared, because the times before the name depend on the clock.
        EXPECT_TRUE(
            log.readAll().endsWith(",\"provider\",9000,1000,6,5,4,3,2,1,4,10,20,0,0,115200\r\n"));
    }
    EXPECT_EQ(boxes.boxes, 0);
    ProcessInstance<RASEngine>::reset();
    ProcessInstance<DialupService>::reset();
    ProcessInstance<modPerformanceAPI::State>::reset();
    ProcessInstance<PerformanceData>::reset();
    // The sink is a local object, so the pointer to it must be cleared before the test returns.
    setMsgBoxSink(nullptr);
}
