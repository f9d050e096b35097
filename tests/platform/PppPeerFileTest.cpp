#include "platform/PppPeerFile.h"
#include "PppFixture.h"

#include <gtest/gtest.h>

namespace {
TEST(PppPeerFile, ReadsUserNumberDeviceAndSpeed)
{
    const QHash<QString, QString> files = {
        {"/etc/chatscripts/provider", "ABORT BUSY\n'' ATZ\nOK \"ATDT0191011\"\nCONNECT ''\n"},
        {"/etc/chatscripts/tel", "OK ATDT\\T\n"},
    };
    auto read = [&](const QString &p) { return files.value(p); };
    struct Case {
        const char *text;
        const char *user, *number, *callback, *device, *type;
        uint32_t speed;
    } cases[] = {
        {"user \"me@isp\"\npassword \"secret\"\nconnect \"/usr/sbin/chat -v -f "
         "/etc/chatscripts/provider\"\n/dev/ttyS0\n115200\n",
         "me@isp", "0191011", "", "/dev/ttyS0", "modem", 115200},
        {"connect 'chat -v ABORT BUSY \"\" ATZ OK ATDP5551234 CONNECT \"\"'\nttyUSB0\ncallback "
         "4711\n",
         "", "5551234", "4711", "/dev/ttyUSB0", "modem", 0},
        {"connect \"chat -T 0800123 -f /etc/chatscripts/tel\"\n", "", "0800123", "", "", "ppp", 0},
        {"connect \"chat -t15 -T *99# ''\"\n", "", "*99#", "", "", "ppp", 0},
        {"plugin rp-pppoe.so\nnic-eth0\nuser dsl # the account\n", "dsl", "", "", "eth0", "PPPoE",
         0},
        {"# only comments\n\n", "", "", "", "", "ppp", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const PppPeerFile p = PppPeerFile::parse(QString::fromUtf8(c.text), read);
        EXPECT_EQ(p.userName, c.user);
        EXPECT_EQ(p.phoneNumber, c.number);
        EXPECT_EQ(p.callbackNumber, c.callback);
        EXPECT_EQ(p.device, c.device);
        EXPECT_EQ(p.deviceType, c.type);
        EXPECT_EQ(p.speed, c.speed);
    }
}

TEST(PppPeerFile, PeerNamesThatMayReachPppd)
{
    for (const char *ok : {"provider", "dsl-provider", "my isp", "T-Online_2"})
        EXPECT_TRUE(PppValidPeerName(ok)) << ok;
    for (const char *bad : {"", "-evil", "--option", "../passwd", "a/b", "/etc/passwd", ".", "..",
                            ".hidden", "new\nline"})
        EXPECT_FALSE(PppValidPeerName(bad)) << bad;
}
} // namespace
