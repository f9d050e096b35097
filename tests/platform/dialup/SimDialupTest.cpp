/*
 * Drives the scenario parser and the simulated dial-up layer with short scenario texts and a clock
 * set by hand. The SimScenario tests look at parsing and loading alone; most SimDialup tests go
 * through `Line`, which puts a parsed scenario and the clock under a DialupService. Simulated time
 * moves when a test sets the clock or a dial uses some up, so states, counters and failures can be
 * checked at exact milliseconds. Handles come from a listing or a dial and are then passed to the
 * service.
 */
#include "platform/dialup/SimDialup.h"
#include "platform/dialup/DialupErrors.h"
#include "platform/dialup/DialupService.h"

#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One simulated line with everything a test needs to run it. The service owns the layer; `sim` is
// a plain pointer to that same object for listing past the service, and is valid only as long as
// `service` lives.
struct Line {
    explicit Line(const QString &text, const QString &sysRoot = "/sys")
    {
        QString error;
        auto s = SimScenario::parse(text, &error);
        EXPECT_TRUE(s) << error.toStdString();
        clock = std::make_shared<ManualClock>();
        // A text that does not parse has already failed the expectation above; the empty scenario
        // just lets the constructor finish.
        auto b = std::make_unique<SimDialup>(s ? *s : SimScenario{}, clock, sysRoot);
        // Taken before the move below, which leaves `b` empty.
        sim = b.get();
        service = std::make_unique<DialupService>(std::move(b));
    }
    QList<DialupConnectionInfo> list()
    {
        QList<DialupConnectionInfo> out;
        sim->connections(out, true);
        return out;
    }
    StatisticsRecord stats(uint32_t handle)
    {
        StatisticsRecord r;
        // The caller has to state the record's size before the call; the service refuses sizes it
        // does not know.
        r.size = 60;
        EXPECT_EQ(service->connectionStatistics(handle, r), 0u);
        return r;
    }
    // Returns the error code of the dial, 0 when it connected. The call uses up simulated time:
    // the clock stands later when it returns. `handle` may be null when only the code matters.
    uint32_t dial(const QString &entry, uint32_t *handle = nullptr)
    {
        DialParamsRecord p;
        p.size = 1060;
        p.entryName = entry;
        uint32_t h = 0;
        const uint32_t r = service->dial({}, p, h);
        if (handle)
            *handle = h;
        return r;
    }
    std::shared_ptr<ManualClock> clock;
    SimDialup *sim = nullptr;
    std::unique_ptr<DialupService> service;
};

// Each text holds one fault, and the whole message is compared, so a changed wording or a line
// counted wrongly fails here.
TEST(SimScenario, FaultsNameTheirLine)
{
    struct Case {
        const char *text;
        const char *error;
    } cases[] = {
        {"entry A\nbogus 1\n", "line 2: \"bogus\" is not a statement"},
        {"dial A maybe\n", "line 1: dial: \"maybe\" is not ok, fail or hang"},
        {"dial A fail 0\n", "line 1: dial: a failure needs a code other than 0"},
        {"external A\n", "line 1: external: \"at\" is missing"},
        {"traffic A rx 10 follow eth0\n", "line 1: traffic: rates and follow exclude each other"},
        {"traffic A follow ../x\n", "line 1: traffic: \"../x\" is no interface name"},
        {"line A states 8192:1s\n", "line 1: states: list only the states before connected"},
        {"entry \"open\n", "line 1: a quote is not closed"},
        {"dial-limit soon\n", "line 1: \"soon\" is not a duration"},
        {"fail dial 5 times x\n", "line 1: \"x\" is not a number in range"},
        {"refuse connection\n", "line 1: refuse: no size given"},
        {"online maybe\n", "line 1: online: \"maybe\" is not known"},
        // Times and rates that would overflow the counters are refused.
        {"entry A\nexternal A at 1s for 1e16s\n", "line 2: \"1e16s\" is longer than ten years"},
        {"dial-limit 9e30s\n", "line 1: \"9e30s\" is longer than ten years"},
        {"drop A after 87601h\n", "line 1: \"87601h\" is longer than ten years"},
        {"traffic A rx 4294967296 tx 0\n", "line 1: \"4294967296\" is not a number in range"},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(SimScenario::parse(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
    QString error;
    const auto s = SimScenario::parse("# comment only\n\n  entry \"A b\" number 1 # trailing\n"
                                      "dial-limit 1.5m\nexternal \"A b\" at 500ms for 2h\n",
                                      &error);
    ASSERT_TRUE(s) << error.toStdString();
    // Durations are kept in milliseconds whatever their unit: 1.5m is 1.5 * 60000 = 90000, and 2h
    // is 7200000.
    EXPECT_EQ(s->dialLimitMs, 90000);
    ASSERT_EQ(s->externals.size(), 1);
    EXPECT_EQ(s->externals[0].atMs, 500);
    EXPECT_EQ(*s->externals[0].forMs, 7200000);
    EXPECT_TRUE(s->find("A b")->inPhonebook);
}

TEST(SimScenario, ManyEntriesAndTheSizeBound)
{
    QString text;
    // Each traffic line has to find its entry by name. Walking the list from the front every time
    // would take about 100000 * 50000 = five billion comparisons.
    const int count = 100000;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("entry E%1 number %1\ntraffic E%1 rx 10 tx 1\n").arg(i);
    QString error;
    auto s = SimScenario::parse(text, &error);
    ASSERT_TRUE(s) << error.toStdString();
    ASSERT_EQ(s->entries.size(), count);
    EXPECT_EQ(s->find("E0")->info.phoneNumber, "0");
    EXPECT_EQ(s->find(QStringLiteral("E%1").arg(count - 1))->traffic.size(), 1);
    EXPECT_EQ(s->find("E-1"), nullptr);
    // Entries added by hand are found too.
    s->entries.append(SimScenario::Entry{});
    // The name is set after the append, so an index made while parsing cannot contain it, and
    // `find` has to notice entries it has not seen.
    s->entries.last().info.name = "late";
    EXPECT_EQ(s->find("late"), &s->entries.last());

    QTemporaryDir dir;
    QFile big(dir.filePath("big.scenario"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte above the bound. The content is a single long comment, so nothing but its size can
    // be the ground for refusing it.
    big.write(QByteArray(SimScenario::kMaxFileSize + 1, '#'));
    big.close();
    EXPECT_FALSE(SimScenario::load(big.fileName(), &error));
    EXPECT_EQ(error, big.fileName() + ": larger than 4194304 bytes");
}

TEST(SimScenario, TheShippedScenariosAreValid)
{
    for (const QString &path : {sourceDir() + "/resources/scenarios/demo.scenario",
                                fixturePath("scenarios/engine.scenario")}) {
        QString error;
        EXPECT_TRUE(SimScenario::load(path, &error)) << error.toStdString();
    }
}

TEST(SimDialup, ExternalDialsFollowTheirStatesAndEnd)
{
    // X shows up at 5 s, has state 0 until 6 s and state 2 until 8 s, is connected (8192) until 18
    // s and lingers as 8193 until 20 s. The 10 s count from the connection, not from the start of
    // the dial. Y has a drop rule but never dials, so it must not be listed.
    Line l(
        "external X at 5s for 10s\nline X states 0:1s,2:2s linger 2s\ndrop Y after 1s error 629\n");
    EXPECT_TRUE(l.list().isEmpty());
    struct Step {
        int64_t at;
        int count;
        uint32_t state;
    } steps[] = {{5000, 1, 0},     {6000, 1, 2},     {7999, 1, 2},     {8000, 1, 8192},
                 {17999, 1, 8192}, {18000, 1, 8193}, {19999, 1, 8193}, {20000, 0, 0}};
    for (const Step &s : steps) {
        l.clock->set(s.at);
        const auto list = l.list();
        ASSERT_EQ(list.size(), s.count) << s.at;
        // The last step expects an empty list, where list[0] does not exist; its state is a
        // filler.
        if (s.count) {
            EXPECT_EQ(list[0].state, s.state) << s.at;
        }
    }
}

TEST(SimDialup, AListingAsBeforeGivesTheListItGaveAndAChangeANewOne)
{
    // X dials at 1 s, is connected from 2 s to 12 s and is listed until 14 s. Y dials at 3 s, is
    // connected from 4 s, drops 7 s later at 11 s and is listed until 16 s.
    Line l("external X at 1s for 10s\nline X states 2:1s linger 2s\n"
           "external Y at 3s connect 1s for 20s\ndrop Y after 7s error 629\nline Y linger 5s\n");
    l.clock->set(1500);
    const auto connecting = l.list();
    ASSERT_EQ(connecting.size(), 1);
    EXPECT_EQ(connecting[0].state, 2u);
    l.clock->set(1900);
    const auto again = l.list();
    // Shared means both lists use the same data block, so a listing between two changes builds
    // nothing new. 1500 and 1900 both lie within X's state 2.
    EXPECT_TRUE(again.isSharedWith(connecting));
    l.clock->set(2500);
    const auto connected = l.list();
    ASSERT_EQ(connected.size(), 1);
    EXPECT_EQ(connected[0].state, 8192u);
    EXPECT_EQ(connecting[0].state, 2u); // an earlier list stays as it was
    l.clock->set(3000);
    const auto two = l.list();
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two[1].entryName, "Y");
    EXPECT_EQ(two[1].state, 2u);
    EXPECT_EQ(two[0].state, 8192u);
    l.clock->set(12000); // Y dropped with its error at 11 s, X ends
    const auto ended = l.list();
    ASSERT_EQ(ended.size(), 2);
    EXPECT_EQ(ended[0].state, 8193u);
    EXPECT_EQ(ended[0].error, 0u);
    EXPECT_EQ(ended[1].state, 8193u);
    EXPECT_EQ(ended[1].error, 629u);
    EXPECT_TRUE(l.list().isSharedWith(ended));
    l.clock->set(14000);
    EXPECT_EQ(l.list().size(), 1);
    l.clock->set(16000);
    EXPECT_TRUE(l.list().isEmpty());
}

TEST(SimDialup, DialsTakeTheirTimeWithinTheLimit)
{
    // The two rules for A are used up in order, one per dial: first the failure after 2 s, then
    // the connection after 4 s.
    Line l("entry A\nentry B\nentry C\ndial A fail 676 after 2s\ndial A ok connect 4s\n"
           "dial B hang\ndial C ok connect 2m\ndial-limit 30s\n");
    EXPECT_EQ(l.dial("A"), DialupError::kLineBusy);
    EXPECT_EQ(l.clock->steadyMs(), 2000);
    uint32_t h = 0;
    EXPECT_EQ(l.dial("A", &h), 0u);
    EXPECT_EQ(l.clock->steadyMs(), 6000);
    EXPECT_NE(h, 0u);
    // A refused second dial must leave the open connection alone, which the count of one further
    // down confirms.
    EXPECT_EQ(l.dial("A"), DialupError::kPortAlreadyOpen);
    EXPECT_EQ(l.dial("B"), DialupError::kTimedOut);
    // B never answers, so the limit ends it: 6000 + 30000 = 36000.
    EXPECT_EQ(l.clock->steadyMs(), 36000);
    EXPECT_EQ(l.dial("C"), DialupError::kTimedOut); // nothing of it stays listed
    EXPECT_EQ(l.list().size(), 1);
    EXPECT_EQ(l.dial("Nobody"), DialupError::kEntryNotFound);
}

TEST(SimDialup, TrafficIsCountedWhileConnected)
{
    // X is connected from 1 s to 11 s and lingers until 16 s. The times in the traffic and errors
    // lines count from the connection: "from 4s" takes effect at 5 s on the clock, "after 2s" at 3
    // s.
    Line l("external X at 0s connect 1s for 10s\nline X compression 0 20 linger 5s\n"
           "traffic X rx 1000 tx 100 frame 100\ntraffic X from 4s rx 0 tx 0\n"
           "errors X after 2s crc 3 framing 1\n");
    l.clock->set(500);
    const uint32_t h = l.list()[0].handle;
    EXPECT_EQ(l.stats(h).bytesReceived, 0u);
    l.clock->set(3500); // 2.5 s connected
    StatisticsRecord s = l.stats(h);
    // 2.5 s at 1000 and 100 bytes per second give 2500 and 250 bytes; with frames of 100 bytes,
    // 2500 bytes make 25 frames.
    EXPECT_EQ(s.bytesReceived, 2500u);
    EXPECT_EQ(s.bytesTransmitted, 250u);
    EXPECT_EQ(s.framesReceived, 25u);
    EXPECT_EQ(s.crcErrors, 3u);
    EXPECT_EQ(s.framingErrors, 1u);
    EXPECT_EQ(s.connectDurationMs, 2500u);
    EXPECT_EQ(s.compressionRatioOut, 20u);
    l.clock->set(9000); // idle from 4 s connected on
    // Four seconds at 1000 bytes, then a rate of 0 for the rest of the connection.
    EXPECT_EQ(l.stats(h).bytesReceived, 4000u);
    LineStatistics line;
    ASSERT_EQ(l.service->lineStatistics(line), 0u);
    EXPECT_EQ(line.bytesReceivedPerSec, 0u);
    EXPECT_EQ(line.activeConnections, 1u);
    l.clock->set(30000); // gone: its counters stay in the line totals
    ASSERT_EQ(l.service->lineStatistics(line), 0u);
    EXPECT_EQ(line.bytesReceived, 4000u);
    // The 400 bytes sent are what a saving of 20 percent left over, so the total is 400 * 100 / 80
    // = 500.
    EXPECT_EQ(line.totalBytesTransmitted, 400u * 100 / 80);
    EXPECT_EQ(line.activeConnections, 0u);
}

TEST(SimDialup, RereadingOneSecondBackGivesTheSameCounts)
{
    // Jitter makes every second different, so a wrong step back shows in the totals.
    const char *scenario = "external X at 0s connect 1s for 1h\n"
                           "traffic X rx 5000 tx 700 jitter 40 frame 300\n";
    // `walked` is one object whose clock goes back and forth, while `fresh` works out each moment
    // from nothing. Equal counts show that the result depends on the time alone, and not on
    // earlier readings or on the object that drew the jitter.
    Line walked(scenario);
    const uint32_t h = walked.list()[0].handle;
    // Steps of one second either way, then long jumps to 3 s and to 900.25 s. All of these times
    // lie within the connected hour.
    for (const int64_t t : {600500, 599500, 600500, 601500, 600500, 3000, 900250, 899250}) {
        Line fresh(scenario);
        fresh.clock->set(t);
        walked.clock->set(t);
        const StatisticsRecord a = walked.stats(h);
        // The handle is asked of `fresh` itself, as two separate objects need not give the same
        // number.
        const StatisticsRecord b = fresh.stats(fresh.list()[0].handle);
        EXPECT_EQ(a.bytesReceived, b.bytesReceived) << t;
        EXPECT_EQ(a.bytesTransmitted, b.bytesTransmitted) << t;
        EXPECT_EQ(a.framesReceived, b.framesReceived) << t;
        EXPECT_EQ(a.framesTransmitted, b.framesTransmitted) << t;
    }
}

TEST(SimDialup, TrafficCanFollowARealInterface)
{
    TestEnv env;
    const QString sys = env.path("sys");
    // Writes one counter file of eth7 below a folder of the test, laid out like /sys, so no real
    // interface is needed.
    auto write = [&](const char *file, int v) {
        QDir().mkpath(sys + "/class/net/eth7/statistics");
        QFile f(sys + "/class/net/eth7/statistics/" + file);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(QByteArray::number(v));
    };
    for (const char *f : {"rx_bytes", "tx_bytes", "rx_packets", "tx_packets"})
        write(f, 1000);
    Line l("external X at 0s connect 0s\ntraffic X follow eth7\n", sys);
    // Listed while the files still hold 1000, which makes that the starting value. Only the growth
    // counts: 4500 - 1000 = 3500 bytes received, 1010 - 1000 = 10 frames sent, and 0 for the
    // untouched file.
    const uint32_t h = l.list()[0].handle;
    write("rx_bytes", 4500);
    write("tx_packets", 1010);
    l.clock->set(1000);
    const StatisticsRecord s = l.stats(h);
    EXPECT_EQ(s.bytesReceived, 3500u);
    EXPECT_EQ(s.framesTransmitted, 10u);
    EXPECT_EQ(s.bytesTransmitted, 0u);
}

TEST(SimDialup, FailuresAndRefusalsFollowTheirRules)
{
    Line l("fail hang-up 5 at 10s until 20s skip 1 times 2\nrefuse status 288 code 610\n");
    // No connection has the handle 99, so kInvalidHandle means that the rule did not step in and
    // the call took its normal way.
    auto hangUp = [&] { return l.service->hangUp(99); };
    EXPECT_EQ(hangUp(), DialupError::kInvalidHandle); // before 10 s
    l.clock->set(10000);
    EXPECT_EQ(hangUp(), DialupError::kInvalidHandle); // skipped
    EXPECT_EQ(hangUp(), 5u);
    EXPECT_EQ(hangUp(), 5u);
    EXPECT_EQ(hangUp(), DialupError::kInvalidHandle); // twice only
    ConnectionStatusRecord st;
    st.size = 288;
    // The refusal is tied to the size 288 and comes before the handle is looked at, as there is no
    // connection 1. Size 100 does not match the rule and gets the normal answer for a wrong size.
    EXPECT_EQ(l.service->getConnectStatus(1, st), 610u);
    st.size = 100;
    EXPECT_EQ(l.service->getConnectStatus(1, st), DialupError::kInvalidSize);
}

TEST(SimDialup, ABrokenScenarioRefusesToOpen)
{
    TestEnv env;
    QFile f(env.path("bad.scenario"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A statement without its name. fromScenarioFile still returns an object, and the failure is
    // reported by open().
    f.write("entry\n");
    f.close();
    auto b = SimDialup::fromScenarioFile(env.path("bad.scenario"));
    EXPECT_EQ(b->open(), 13u);
}
} // namespace
