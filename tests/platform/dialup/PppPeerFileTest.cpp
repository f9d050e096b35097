#include "platform/dialup/PppPeerFile.h"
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
// the file's end leaves the reading in; every other byte stays as it was.
TEST(PppPeerFile, AnOptionSetReadsBackAfterTheFilesWords)
{
    const struct {
        QByteArray text, expected;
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
        // A word that is another option's argument is no option.
        {"user mtu\nnoauth\n", "user mtu\nnoauth\nmtu 1000\n"},
        {"name mtu\nmtu 1500\n", "name mtu\nmtu 1000\n"},
        {"remotename mtu ipparam mtu mtu 1500", "remotename mtu ipparam mtu mtu 1000"},
        {"noauth mtu 1400\n", "noauth mtu 1000\n"},
        {"mtu user\n", "mtu 1000\n"},
        // Bytes that are no UTF-8, CR LF line ends and a missing last line end stay.
        {"# T\xe9l\xe9" "fonica\r\nmtu 1492\r\nnoauth", "# T\xe9l\xe9" "fonica\r\nmtu 1000\r\nnoauth"},
        {"user Jos\xe9\r\n", "user Jos\xe9\r\nmtu 1000\n"},
        // Only ASCII blanks separate: a no-break space (UTF-8 C2 A0, or A0 alone) is part of a word.
        {"name a\xc2\xa0mtu 1500\n", "name a\xc2\xa0mtu 1500\nmtu 1000\n"},
        {"name a\xa0mtu 1500\n", "name a\xa0mtu 1500\nmtu 1000\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const std::optional<QByteArray> out = PppPeerFile::withOption(c.text, "mtu", "1000");
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(*out, c.expected);
        EXPECT_EQ(PppPeerFile::optionValue(*out, "mtu"), "1000");
        // Added: the bytes the file had come first, as they were.
        if (PppPeerFile::optionValue(c.text, "mtu").isEmpty()) {
            EXPECT_TRUE(out->startsWith(c.text));
        }
    }
}

// A file that ends with another option lacking its argument takes no option: pppd refuses
// it, and an option added after it would be read as that argument.
TEST(PppPeerFile, AFileEndingWithAnOptionWithoutItsArgumentTakesNoOption)
{
    for (const QByteArray &text : {QByteArray("noauth\nuser"), QByteArray("mtu 1400 name"),
                                  QByteArray("connect \"chat\" remotename # x\n")}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(PppPeerFile::withOption(text, "mtu", "1000").has_value());
    }
    EXPECT_TRUE(PppPeerFile::takesArgument("ipparam"));
    EXPECT_FALSE(PppPeerFile::takesArgument("noauth"));
}
} // namespace
