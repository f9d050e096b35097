/*
 * Checks how texts become addresses and back, how the socket layer is started and ended, and how
 * names are looked up in both directions. The address tests are plain tables. The start-up and
 * lookup fixtures hand a fake to ProcessInstance in SetUp and keep a raw pointer to it, so a test
 * can script the fake's answers and then compare what it was asked. The base fixture clears the
 * started flag and drops the fakes around each test, so no state passes from one to the next. The
 * last test uses the system's resolver instead of a fake.
 */
#include "NetToolsSupport.h"

#include "nettools/Internet.h"
#include "platform/net/InetAddress.h"

namespace {

using Sockets::addressFromBytes;
using Sockets::inet_addr;
using Sockets::kNoAddress;

// Each part before the last gives one byte and the last fills the bytes that remain: in "1.2.772"
// the 772 is 3 * 256 + 4, so the address is 1.2.3.4. The limit of the last part follows from this:
// 255 with four parts, 65535 with three, 16777215 with two and 4294967295 alone, though that last
// value is itself the no-address value.
TEST(InetAddr, ReadsAddressesTheClassicWay)
{
    struct Case {
        const char *text;
        bool isAddress;
        // The bytes in written order, read only when isAddress is true; refused rows leave them
        // empty.
        uint8_t b[4];
    };
    const Case cases[] = {
        {"127.0.0.1", true, {127, 0, 0, 1}},
        {"10.0.0.1", true, {10, 0, 0, 1}},
        {"0.0.0.0", true, {0, 0, 0, 0}},
        {"010.0.0.1", true, {8, 0, 0, 1}}, // leading 0: octal
        {"0x7f.1", true, {127, 0, 0, 1}},  // hex, two parts: 8.24
        {"0X7F.0.0.0X1", true, {127, 0, 0, 1}},
        {"127.1", true, {127, 0, 0, 1}},
        {"1.2.3", true, {1, 2, 0, 3}}, // three parts: 8.8.16
        {"1.2.772", true, {1, 2, 3, 4}},
        {"16909060", true, {1, 2, 3, 4}}, // one part: all 32 bits
        {"0x01020304", true, {1, 2, 3, 4}},
        {"037777777777", false, {}},          // all ones in octal: the no-address value
        {"1.2.3.4 rest", true, {1, 2, 3, 4}}, // a blank ends the text
        {"1.2.3.4\tx", true, {1, 2, 3, 4}},
        {"255.255.255.255", false, {}}, // equals the no-address value
        {"255.255.255.254", true, {255, 255, 255, 254}},
        {"", false, {}},
        {" 1.2.3.4", false, {}},
        {"1.2.3.4.", false, {}},
        {"1..2.3", false, {}},
        {".1.2.3", false, {}},
        {"1.2.3.4.5", false, {}},
        {"256.1.1.1", false, {}},
        {"1.2.3.256", false, {}},
        {"1.2.65536", false, {}},
        {"1.16777216", false, {}},
        {"4294967296", false, {}},
        {"08.1.1.1", false, {}}, // 8 is no octal digit
        {"0x", false, {}},
        {"0xg", false, {}},
        {"1.2.3.4x", false, {}},
        {"-1.2.3.4", false, {}},
        {"example.org", false, {}},
        {"１.2.3.4", false, {}}, // a digit outside ASCII
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Decoded as UTF-8 so that the wide digit of the last row arrives as one character that is
        // a digit in Unicode but not in ASCII.
        const uint32_t v = inet_addr(QString::fromUtf8(c.text));
        if (c.isAddress)
            EXPECT_EQ(v, addressFromBytes(c.b[0], c.b[1], c.b[2], c.b[3]));
        else
            EXPECT_EQ(v, kNoAddress);
    }
}

TEST(InetAddr, TextOfAnAddress)
{
    EXPECT_EQ(IpToString(addressFromBytes(127, 0, 0, 1)), "127.0.0.1");
    // All ones has a text, although inet_addr cannot tell this address from its no-address value.
    EXPECT_EQ(IpToString(addressFromBytes(255, 255, 255, 255)), "255.255.255.255");
    EXPECT_EQ(IpToString(addressFromBytes(10, 200, 0, 9)), "10.200.0.9");
    EXPECT_EQ(IpToString(addressFromBytes(0, 99, 100, 250)), "0.99.100.250");
    EXPECT_EQ(HiByte(0x0201), 2);
    EXPECT_EQ(LoByte(0x0201), 1);
    // The byte comes out unsigned: 255, not -1.
    EXPECT_EQ(HiByte(0xffff), 255);
}

class SocketsStartup : public NetToolsTest {
protected:
    void SetUp() override
    {
        NetToolsTest::SetUp();
        auto lib = std::make_unique<FakeSocketLibrary>();
        // Taken before the move: ProcessInstance owns the fake from then on, and the pointer holds
        // until the base TearDown resets it.
        m_lib = lib.get();
        ProcessInstance<SocketLibrary>::set(std::move(lib));
    }
    FakeSocketLibrary *m_lib = nullptr;
    // Installs itself as the message box sink when the fixture is built, so it is in place before
    // SetUp runs.
    RecordedBoxes m_boxes;
};

TEST_F(SocketsStartup, OneFlagForEveryUser)
{
    EXPECT_FALSE(SocketsCleanup()) << "nothing to end";
    EXPECT_EQ(m_lib->cleanups, 0);
    EXPECT_TRUE(SocketsInitialize());
    // The start is a flag, not a count: a second start returns false without reaching the library,
    // and a single cleanup ends it for everyone.
    EXPECT_FALSE(SocketsInitialize()) << "started already";
    EXPECT_EQ(m_lib->startups, 1);
    EXPECT_TRUE(SocketsCleanup());
    EXPECT_FALSE(SocketsStarted());
    EXPECT_FALSE(SocketsCleanup());
    EXPECT_EQ(m_lib->cleanups, 1);
    EXPECT_TRUE(m_boxes.boxes.isEmpty());
}

// The low byte of the version is the number before the point: 0x0001 is reported as 1.0 and 0x0100
// as 0.1, while 0x0101 (1.1) and 0x0002 (2.0) pass. The socket count is signed, so -5 is refused
// like 0.
TEST_F(SocketsStartup, VersionAndSocketChecks)
{
    struct Case {
        uint16_t version;
        int16_t sockets;
        bool started;
        const char *message;
    };
    const Case cases[] = {
        {0x0101, 1, true, ""},
        {0x0002, 100, true, ""},
        {0x0001, 100, false,
         "Windows Sockets Version 1.0 is not supported by Windows Sockets for 32 bit Windows "
         "environments."},
        {0x0100, 100, false,
         "Windows Sockets Version 0.1 is not supported by Windows Sockets for 32 bit Windows "
         "environments."},
        {0x0101, 0, false, "This application requires a minimum of 1 supported sockets."},
        {0x0101, -5, false, "This application requires a minimum of 1 supported sockets."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        // SocketsStarted() returns a reference to the flag. Without this reset, a row after a
        // successful one would get false for "started already" and never look at its own version.
        SocketsStarted() = false;
        m_boxes.boxes.clear();
        m_lib->grant = {c.version, c.sockets};
        EXPECT_EQ(SocketsInitialize(), c.started);
        EXPECT_EQ(SocketsStarted(), c.started);
        if (c.started) {
            EXPECT_TRUE(m_boxes.boxes.isEmpty());
        } else {
            // ASSERT rather than EXPECT, because the lines below index the first box.
            ASSERT_EQ(m_boxes.boxes.size(), 1);
            EXPECT_EQ(m_boxes.boxes[0].text, QString::fromUtf8(c.message));
            EXPECT_EQ(m_boxes.boxes[0].style, 48);
            EXPECT_EQ(m_boxes.boxes[0].title, "BRONTEL");
            EXPECT_EQ(m_boxes.boxes[0].timeout, 0);
        }
    }
}

TEST_F(SocketsStartup, FailedStartAndEndAreToldAndKeepTheFlag)
{
    m_lib->startupResult = 10091;
    m_lib->error = 10091;
    EXPECT_FALSE(SocketsInitialize());
    EXPECT_FALSE(SocketsStarted());
    ASSERT_EQ(m_boxes.boxes.size(), 1);
    // A reference into the list of boxes, so it is read only before the second box is added below,
    // which may move the elements.
    const QString &a = m_boxes.boxes[0].text;
    EXPECT_TRUE(a.startsWith("Windows Sockets error \r\n\r\n\"")) << a.toStdString();
    EXPECT_TRUE(a.endsWith("\"\r\n\r\n occurred in Startup.")) << a.toStdString();
    EXPECT_TRUE(a.contains("(Internet-SocketsInitialize)")) << a.toStdString();

    // The failed start left the flag clear, so the same call can simply be made again.
    m_lib->startupResult = 0;
    EXPECT_TRUE(SocketsInitialize());
    m_lib->cleanupResult = 10093;
    m_lib->blocking = true;
    EXPECT_FALSE(SocketsCleanup());
    EXPECT_TRUE(SocketsStarted()) << "a failed end leaves the start-up in force";
    EXPECT_EQ(m_lib->cancels, 1) << "a blocking call is cancelled first";
    // The box of the failed start is still in the list, so the one from the cleanup is at index 1.
    ASSERT_EQ(m_boxes.boxes.size(), 2);
    EXPECT_TRUE(m_boxes.boxes[1].text.endsWith(" occurred in Cleanup."));
    EXPECT_TRUE(m_boxes.boxes[1].text.contains("(Internet-SocketsCleanup)"));
    EXPECT_FALSE(SocketsInitialize()) << "still started: nothing is done";
    m_lib->cleanupResult = 0;
    EXPECT_TRUE(SocketsCleanup()) << "the next end tries again";
}

class NameLookups : public NetToolsTest {
protected:
    void SetUp() override
    {
        NetToolsTest::SetUp();
        auto r = std::make_unique<FakeNameResolver>();
        m_names = r.get();
        ProcessInstance<NameResolver>::set(std::move(r));
    }
    FakeNameResolver *m_names = nullptr;
};

TEST_F(NameLookups, ForwardLookUp)
{
    m_names->addHost("multi.example",
                     {addressFromBytes(192, 0, 2, 7), addressFromBytes(192, 0, 2, 8)});
    // This text parses to the no-address value, so the look-up cannot see that it is an address
    // and asks the name service. The fake must know it as a host name for the answer to come back.
    m_names->addHost("255.255.255.255", {addressFromBytes(255, 255, 255, 255)});
    EXPECT_EQ(IpFromHostName("10.0.0.1"), "10.0.0.1");
    EXPECT_EQ(IpFromHostName("010.0.0.1"), "010.0.0.1") << "returned as typed, not normalised";
    EXPECT_TRUE(m_names->asked.isEmpty()) << "an address asks no name service";
    EXPECT_EQ(IpFromHostName("multi.example"), "192.0.2.7") << "the first address only";
    EXPECT_EQ(IpFromHostName("unknown.example"), "");
    EXPECT_EQ(IpFromHostName("255.255.255.255"), "255.255.255.255");
    // The whole list in order: the two dotted texts at the top are absent, and each name was asked
    // once.
    EXPECT_EQ(m_names->asked, QStringList({"multi.example", "unknown.example", "255.255.255.255"}));
}

TEST_F(NameLookups, ReverseLookUp)
{
    m_names->addName(addressFromBytes(192, 0, 2, 1), "gw.example");
    m_names->addName(addressFromBytes(1, 2, 3, 4), "four.example");
    struct Case {
        const char *dotted;
        const char *name;
        bool asks;
        uint8_t asked[4];
    };
    const Case cases[] = {
        {"192.0.2.1", "gw.example", true, {192, 0, 2, 1}},
        {"192.0.2.9", "", true, {192, 0, 2, 9}},           // no reverse entry
        {"1.2.3", "", true, {1, 2, 3, 0}},                 // a missing part is 0
        {"1.2.3.4.5", "four.example", true, {1, 2, 3, 4}}, // 4.5 rounds to even
        {"1.2.3.5.5", "", true, {1, 2, 3, 6}},             // 5.5 rounds to even: 6
        {"1.2.3.4abc", "four.example", true, {1, 2, 3, 4}},
        {"x.2.3.4", "", true, {0, 2, 3, 4}},
        {"1.2.3.256", "", false, {}}, // outside a byte: no name, no failure
        {"1.2.3.999999999999", "", false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dotted);
        // The fake gathers questions across rows; cleared here so the check below sees this row's
        // alone.
        m_names->askedReverse.clear();
        EXPECT_EQ(HostNameFromIp(QString::fromUtf8(c.dotted)), QString::fromUtf8(c.name));
        if (c.asks)
            EXPECT_EQ(m_names->askedReverse, QList<uint32_t>({addressFromBytes(
                                                 c.asked[0], c.asked[1], c.asked[2], c.asked[3])}));
        else
            EXPECT_TRUE(m_names->askedReverse.isEmpty());
    }
}

TEST_F(NetToolsTest, SystemResolverKnowsLoopback)
{
    SystemNameResolver r;
    // value(0) gives 0 for an empty list, so a machine without the entry fails the comparison
    // instead of reading past the end.
    EXPECT_EQ(r.addressesOf("localhost").value(0), addressFromBytes(127, 0, 0, 1));
    EXPECT_FALSE(r.nameOf(addressFromBytes(127, 0, 0, 1)).isEmpty());
    // The .invalid domain is reserved and never resolves.
    EXPECT_TRUE(r.addressesOf("no-such-host.invalid").isEmpty());
    // A name with a NUL inside must not be looked up as the part before it.
    EXPECT_TRUE(r.addressesOf(QString("local") + QChar(0) + "host").isEmpty());
    EXPECT_TRUE(r.addressesOf("").isEmpty());
    // This fixture installs no fake resolver, so both functions must give the system's answers.
    EXPECT_EQ(HostNameFromIp("127.0.0.1"), r.nameOf(addressFromBytes(127, 0, 0, 1)));
    EXPECT_EQ(IpFromHostName("localhost"), "127.0.0.1");
}

} // namespace
