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

namespace {
// The option set on a file reads back as set, after the words the file had, whatever state
// the file's end leaves the reading in.
TEST(PppPeerFile, AnOptionSetReadsBackAfterTheFilesWords)
{
    const struct {
        const char *text, *expected;
    } cases[] = {
        {"", "mtu 1000\n"},
        {"noauth", "noauth\nmtu 1000\n"},
        {"noauth\n", "noauth\nmtu 1000\n"},
        {"noauth ", "noauth \nmtu 1000\n"},
        {"# only a comment", "# only a comment\nmtu 1000\n"},
        {"mtu 1492 # the provider's\nnoauth\n", "mtu 1000 # the provider's\nnoauth\n"},
        // A quote left open: closed where the reading ended it.
        {"connect \"chat -v", "connect \"chat -v\"\nmtu 1000\n"},
        {"connect \"chat -v\n", "connect \"chat -v\n\"\nmtu 1000\n"},
        {"user 'me", "user 'me'\nmtu 1000\n"},
        // A backslash before the line end takes the line end into the word.
        {"name a\\\n", "name a\\\n\nmtu 1000\n"},
        // A backslash with nothing after it stays one backslash.
        {"name a\\", "name a\\\\\nmtu 1000\n"},
        {"connect \"a\\", "connect \"a\\\\\"\nmtu 1000\n"},
        // The option without its value at the end takes the value.
        {"noauth\nmtu", "noauth\nmtu\n1000\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        const QString out = PppPeerFile::withOption(text, "mtu", "1000");
        EXPECT_EQ(out, QString::fromUtf8(c.expected));
        EXPECT_EQ(PppPeerFile::optionValue(out, "mtu"), "1000");
        // Added: the words the file had come first, as they were.
        const QStringList before = PppPeerFile::words(text);
        if (PppPeerFile::optionValue(text, "mtu").isEmpty()) {
            EXPECT_EQ(PppPeerFile::words(out).mid(0, before.size()), before);
        }
    }
}
} // namespace
