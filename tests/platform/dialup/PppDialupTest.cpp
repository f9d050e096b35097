/*
 * Tests the dial-up service on top of pppd, mostly against a made-up tree of /proc, /sys, /etc/ppp
 * and run files. Peer files supply the entries, pid files joined with process folders supply the
 * connections, and the interface and route tables supply statistics and online state. Signals and
 * opened files are recorded by the tree, so a hang-up there reaches no process. Dialling runs a
 * shell script in place of pppd, and the last test signals a real child process. Callers set a
 * record's size before passing it in, and arrays carry it in their first element.
 */
#include "PppFixture.h"
#include "platform/dialup/DialupErrors.h"
#include "platform/dialup/DialupService.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

namespace {
class Ppp : public ::testing::Test {
protected:
    // Built on first use and then kept for the whole test, so a test can alter the tree
    // beforehand, and what the service remembers between calls is tested too.
    DialupService &service()
    {
        if (!m_service)
            m_service =
                std::make_unique<DialupService>(std::make_unique<PppDialup>(tree.options()));
        return *m_service;
    }
    // Asks twice, as a caller must: the first call offers 4 bytes and learns the count, the second
    // brings the full room. For three links that is 3 * 692 = 2076 bytes. With no links the first
    // call already succeeds and the list is empty.
    QList<ConnectionRecord> enumerate()
    {
        QList<ConnectionRecord> probe(1);
        probe[0].size = 692;
        uint32_t bytes = 4, n = 0;
        const uint32_t r = service().enumConnections(probe, bytes, n);
        EXPECT_EQ(r, n ? DialupError::kBufferTooSmall : 0u);
        // At least one element, because the size is written to all[0] even when nothing was found.
        QList<ConnectionRecord> all(qsizetype(std::max<uint32_t>(n, 1)));
        all[0].size = 692;
        bytes = n * 692;
        if (n) {
            EXPECT_EQ(service().enumConnections(all, bytes, n), 0u);
        }
        return n ? all : QList<ConnectionRecord>{};
    }
    // The result code is not checked here; a test that expects a failure passes a pointer to get
    // it.
    ConnectionStatusRecord status(uint32_t handle, uint32_t *result = nullptr)
    {
        ConnectionStatusRecord s;
        s.size = 288;
        const uint32_t r = service().getConnectStatus(handle, s);
        if (result)
            *result = r;
        return s;
    }

    // The order matters: the tree is built from env, and the service, which holds the tree's
    // options, is destroyed before both.
    TestEnv env;
    PppTree tree{env};
    std::unique_ptr<DialupService> m_service;
};

TEST_F(Ppp, PeerFilesAreThePhonebook)
{
    QList<EntryNameRecord> probe(1);
    probe[0].size = 532;
    uint32_t bytes = 0, n = 0;
    ASSERT_EQ(service().enumEntries({}, probe, bytes, n), DialupError::kBufferTooSmall);
    ASSERT_EQ(n, 4u); // the backup copy and the option-like name are no entries
    QList<EntryNameRecord> all(4);
    all[0].size = 532;
    ASSERT_EQ(service().enumEntries({}, all, bytes, n), 0u);
    QStringList names;
    for (const auto &r : all) {
        names << r.entryName;
        EXPECT_EQ(r.flags, 1u);
        EXPECT_EQ(r.phonebookPath, tree.root + "/etc/ppp/peers");
    }
    EXPECT_EQ(names, QStringList({"dsl-provider", "inline", "provider", "telephone"}));

    struct Case {
        const char *name, *number, *user, *callback;
    } cases[] = {{"provider", "0191011", "myname@isp.example", ""},
                 {"inline", "5551234", "inline-user", "4711"},
                 {"telephone", "0800123", "", ""},
                 {"dsl-provider", "", "dsl@isp.example", ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DialParamsRecord p;
        p.size = 1060;
        p.entryName = c.name;
        // Starts as true so that the call has to clear it; the loop over bad names starts it as
        // false.
        bool saved = true;
        ASSERT_EQ(service().getEntryDialParams({}, p, saved), 0u);
        EXPECT_EQ(p.phoneNumber, c.number);
        EXPECT_EQ(p.userName, c.user);
        EXPECT_EQ(p.callbackNumber, c.callback);
        EXPECT_EQ(p.password, ""); // never read
        EXPECT_FALSE(saved);
    }
    // An option-like name, a backup copy, a path out of the peers folder and an absent file all
    // give the same code.
    for (const char *bad : {"-evil", "provider~", "../chatscripts/provider", "missing"}) {
        DialParamsRecord p;
        p.size = 1060;
        p.entryName = bad;
        bool saved = false;
        EXPECT_EQ(service().getEntryDialParams({}, p, saved), DialupError::kEntryNotFound) << bad;
    }
}

TEST_F(Ppp, RunningPppdLinksAreTheConnections)
{
    const QList<ConnectionRecord> list = enumerate();
    // 4103 is a stale pid file: that pid runs another program now.
    ASSERT_EQ(list.size(), 3);
    struct Case {
        uint32_t handle;
        const char *entry;
        uint32_t state;
        const char *type, *device;
    } cases[] = {{4101, "provider", 8192, "modem", "/dev/ttyS0"},
                 {4102, "inline", 2, "modem", "/dev/ttyUSB0"},
                 {4104, "dsl-provider", 2, "PPPoE", "eth0"}};
    // A handle is the pid of the link's pppd, which is why the hang-up tests expect a signal to
    // 4101 for handle 4101.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].entry);
        EXPECT_EQ(list[i].handle, cases[i].handle);
        EXPECT_EQ(list[i].entryName, cases[i].entry);
        const ConnectionStatusRecord s = status(cases[i].handle);
        EXPECT_EQ(s.state, cases[i].state);
        EXPECT_EQ(s.deviceType, cases[i].type);
        EXPECT_EQ(s.deviceName, cases[i].device);
    }
    ProjectionRecord ip;
    ip.size = 40;
    ASSERT_EQ(service().getProjectionInfo(4101, ProjectionKind::PppIp, ip), 0u);
    EXPECT_EQ(ip.ipAddress, "192.0.2.55");
    EXPECT_EQ(ip.serverIpAddress, "192.0.2.1");
    ProjectionRecord pending;
    pending.size = 40;
    // Link 4102 is listed but has no addresses yet, which is told apart from a protocol that is
    // not set up at all, as for IPX below.
    EXPECT_EQ(service().getProjectionInfo(4102, ProjectionKind::PppIp, pending),
              DialupError::kProjectionNotComplete);
    ProjectionRecord ipx;
    ipx.size = 32;
    EXPECT_EQ(service().getProjectionInfo(4101, ProjectionKind::PppIpx, ipx),
              DialupError::kProtocolNotConfigured);
    uint32_t r = 0;
    status(4103, &r);
    EXPECT_EQ(r, DialupError::kInvalidHandle);

    // The interface goes away while pppd still runs: the link is ending.
    tree.interfaces.removeFirst();
    EXPECT_EQ(status(4101).state, 8193u);
    // An end that nobody here asked for carries an error; after hangUp the same state comes with
    // error 0.
    EXPECT_EQ(status(4101).error, DialupError::kRemoteDisconnected);
}

// The run folder and its pid files are read again only when their stamps change; here all
// of them count as long settled, so each change below must show through its stamp alone.
TEST(PppRunFolder, ChangesToKeptPidFilesShow)
{
    TestEnv env;
    PppTree tree(env);
    PppDialup::Options o = tree.options();
    // The computer's clock an hour on.
    struct Later : Clock {
        int64_t msecsSinceEpoch() const override { return Clock::msecsSinceEpoch() + 3600 * 1000; }
    };
    o.clock = std::make_shared<Later>();
    // The stamps go back 60 seconds so that a rewrite made during the test is bound to get a
    // different one.
    const timespec old[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
    const QDir run(tree.root + "/run");
    for (const QString &n : run.entryList(QDir::Files))
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(run.filePath(n)), old, 0), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(run.path()), old, 0), 0);
    tree.write("proc/4105/comm", "pppd\n");
    // The length is given because the arguments are separated by NUL bytes, at which a plain C
    // string would end: 14 + 4 + 8 characters and three NULs make 29. Process 4105 is not listed
    // until a pid file names it.
    tree.write("proc/4105/cmdline", QByteArray("/usr/sbin/pppd\0call\0provider\0", 29));
    DialupService service(std::make_unique<PppDialup>(o));
    auto listed = [&] {
        QMap<uint32_t, uint32_t> states;
        // Eight records are more than the tree ever lists, so one call is enough here.
        QList<ConnectionRecord> all(8);
        all[0].size = 692;
        uint32_t bytes = 8 * 692, n = 0;
        EXPECT_EQ(service.enumConnections(all, bytes, n), 0u);
        for (uint32_t i = 0; i < n; ++i) {
            ConnectionStatusRecord s;
            s.size = 288;
            EXPECT_EQ(service.getConnectStatus(all[int(i)].handle, s), 0u);
            states[all[int(i)].handle] = s.state;
        }
        return states;
    };
    using States = QMap<uint32_t, uint32_t>;
    const States first{{4101, 8192}, {4102, 2}, {4104, 2}};
    // Repeated so that answers from kept data are compared as well as the first reading.
    for (int again = 0; again < 3; ++again)
        EXPECT_EQ(listed(), first);
    // Rewritten in place (the folder keeps its stamp), each with the size it had.
    tree.write("run/ppp2.pid", "4105\n");
    EXPECT_EQ(listed(), (States{{4101, 8192}, {4102, 2}, {4104, 2}, {4105, 2}}));
    // The second line of the pid file names the interface. Once ppp4 is up with an address, 4104
    // goes from state 2 to 8192.
    tree.interfaces.append({"ppp4", true, true, "192.0.2.77", "192.0.2.1", false});
    tree.write("run/ppp-dsl.pid", "4104\nppp4\n");
    EXPECT_EQ(listed(), (States{{4101, 8192}, {4102, 2}, {4104, 8192}, {4105, 2}}));
    // Removing a file, and creating it again below, changes the folder's own stamp, unlike the
    // rewrites in place above.
    ASSERT_TRUE(QFile::remove(tree.root + "/run/ppp1.pid"));
    EXPECT_EQ(listed(), (States{{4101, 8192}, {4104, 8192}, {4105, 2}}));
    tree.write("run/ppp1.pid", "4102\n");
    EXPECT_EQ(listed(), (States{{4101, 8192}, {4102, 2}, {4104, 8192}, {4105, 2}}));
}

// A run folder that is replaced is listed and watched anew; the one it replaced no longer
// counts. With the watch and without it, every stamp counting as long settled.
TEST(PppRunFolder, AReplacedFolderIsReadAnew)
{
    // Both ways of noticing changes must give the same lists; only the last step needs the watch.
    for (const bool watch : {true, false}) {
        SCOPED_TRACE(watch ? "watched" : "stamps only");
        TestEnv env;
        PppTree tree(env);
        PppDialup::Options o = tree.options();
        o.watchRunFolder = watch;
        struct Later : Clock {
            int64_t msecsSinceEpoch() const override
            {
                return Clock::msecsSinceEpoch() + 3600 * 1000;
            }
        };
        o.clock = std::make_shared<Later>();
        tree.write("proc/4105/comm", "pppd\n");
        tree.write("proc/4105/cmdline", QByteArray("/usr/sbin/pppd\0call\0telephone\0", 30));
        DialupService service(std::make_unique<PppDialup>(o));
        auto listed = [&] {
            QList<uint32_t> handles;
            QList<ConnectionRecord> all(8);
            all[0].size = 692;
            uint32_t bytes = 8 * 692, n = 0;
            EXPECT_EQ(service.enumConnections(all, bytes, n), 0u);
            for (uint32_t i = 0; i < n; ++i)
                handles << all[int(i)].handle;
            return handles;
        };
        EXPECT_EQ(listed(), (QList<uint32_t>{4101, 4102, 4104}));
        const QString run = tree.root + "/run";
        // The new folder uses a file name that the old one has too, so what was kept for ppp0.pid
        // must not be carried over by name.
        tree.write("run.new/ppp0.pid", "4105\n");
        // Written a while ago: a rewrite gets another stamp.
        const timespec old[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(run + ".new/ppp0.pid"), old, 0), 0);
        ASSERT_TRUE(QDir().rename(run, run + ".old"));
        ASSERT_TRUE(QDir().rename(run + ".new", run));
        // The links of the old folder are gone at once, although their processes still stand in
        // the tree.
        EXPECT_EQ(listed(), (QList<uint32_t>{4105}));
        // This write goes to the folder that was moved away and must not show; the next one, under
        // the same file name, must.
        tree.write("run.old/ppp0.pid", "4102\n");
        tree.write("run/ppp0.pid", "4101\n");
        EXPECT_EQ(listed(), (QList<uint32_t>{4101}));
        ASSERT_TRUE(QDir(run).removeRecursively());
        // A missing run folder means no links, not an error.
        EXPECT_EQ(listed(), (QList<uint32_t>{}));
        // Back, with what was written to it meanwhile.
        ASSERT_TRUE(QDir().rename(run + ".old", run));
        // The returned ppp0.pid now says 4102, as ppp1.pid does. The link is listed once, and 4101
        // has no pid file left.
        EXPECT_EQ(listed(), (QList<uint32_t>{4102, 4104}));
        if (watch) {
            // Rewritten in place twice in a moment, in the same size: where file times are
            // coarse, only the watch tells.
            tree.write("run/ppp2.pid", "4101\n");
            EXPECT_EQ(listed(), (QList<uint32_t>{4101, 4102, 4104}));
            tree.write("run/ppp2.pid", "4103\n");
            // 4103 is not a pppd, so the second rewrite takes away what the first one added.
            EXPECT_EQ(listed(), (QList<uint32_t>{4102, 4104}));
        }
    }
}

// What was read of a pppd is kept while its /proc folder stands; a pid that another process
// takes comes with a new folder and is looked at anew. Hanging up checks the process itself.
TEST_F(Ppp, APidTakenByAnotherProcessIsLookedAtAnew)
{
    // The process folders are dated back so that one made anew during the test differs in its
    // stamp.
    const timespec old[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
    for (const char *pid : {"4101", "4102", "4104"})
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(tree.root + "/proc/" + pid), old, 0), 0);
    using Entries = QMap<uint32_t, QString>;
    auto listed = [&] {
        Entries entries;
        for (const ConnectionRecord &r : enumerate())
            entries[r.handle] = r.entryName;
        return entries;
    };
    EXPECT_EQ(listed(), (Entries{{4101, "provider"}, {4102, "inline"}, {4104, "dsl-provider"}}));

    // The process of 4101 is no pppd any more although its folder stands: not signalled.
    tree.write("proc/4101/comm", "bash\n");
    // A rewrite of comm leaves the folder's stamp alone, so kept data would still call this a
    // pppd. The name has to be read again before a signal is sent.
    EXPECT_EQ(service().hangUp(4101), DialupError::kInvalidHandle);
    EXPECT_TRUE(tree.sent.isEmpty());
    tree.write("proc/4101/comm", "pppd\n");

    // Replaces the whole folder, as happens when a pid is used again, while the pid file in the
    // run folder stays as it was.
    auto newProcess = [&](const QByteArray &comm, const QByteArray &cmdline) {
        ASSERT_TRUE(QDir(tree.root + "/proc/4101").removeRecursively());
        tree.write("proc/4101/comm", comm);
        tree.write("proc/4101/cmdline", cmdline);
    };
    // pppd 4101 ends and its pid goes to another program.
    newProcess("bash\n", QByteArray("bash\0", 5));
    EXPECT_EQ(listed(), (Entries{{4102, "inline"}, {4104, "dsl-provider"}}));
    uint32_t r = 0;
    status(4101, &r);
    EXPECT_EQ(r, DialupError::kInvalidHandle);
    EXPECT_EQ(service().hangUp(4101), DialupError::kInvalidHandle);
    EXPECT_TRUE(tree.sent.isEmpty());
    // Then to a pppd calling another peer.
    newProcess("pppd\n", QByteArray("/usr/sbin/pppd\0call\0telephone\0", 30));
    EXPECT_EQ(listed(), (Entries{{4101, "telephone"}, {4102, "inline"}, {4104, "dsl-provider"}}));
    const ConnectionStatusRecord s = status(4101);
    // The state is 8192 because ppp0 is still up in the tree; the device now comes from the
    // telephone peer file.
    EXPECT_EQ(s.state, 8192u);
    EXPECT_EQ(s.deviceName, "/dev/ttyACM0");
    ASSERT_EQ(service().hangUp(4101), 0u);
    // One signal in all: the two refused hang-ups before it sent none.
    EXPECT_EQ(tree.sent, (QList<QPair<int, int>>{{4101, SIGTERM}}));
}

TEST_F(Ppp, InterfaceCountersAreTheStatistics)
{
    StatisticsRecord s;
    s.size = 60;
    ASSERT_EQ(service().connectionStatistics(4101, s), 0u);
    EXPECT_EQ(s.bytesTransmitted, 1000u);
    EXPECT_EQ(s.bytesReceived, 5000u);
    EXPECT_EQ(s.framesTransmitted, 10u);
    EXPECT_EQ(s.framesReceived, 20u);
    // The six error counters hold 1 to 6, so two that were swapped would show.
    EXPECT_EQ(s.crcErrors, 1u);
    EXPECT_EQ(s.timeoutErrors, 2u);
    EXPECT_EQ(s.alignmentErrors, 3u);
    EXPECT_EQ(s.hardwareOverrunErrors, 4u);
    EXPECT_EQ(s.framingErrors, 5u);
    EXPECT_EQ(s.bufferOverrunErrors, 6u);
    EXPECT_EQ(s.bps, 115200u);
    StatisticsRecord wrong;
    // Any size other than the expected 60 is refused, even a larger one.
    wrong.size = 64;
    EXPECT_EQ(service().connectionStatistics(4101, wrong), DialupError::kInvalidSize);

    LineStatistics line;
    ASSERT_EQ(service().lineStatistics(line), 0u);
    EXPECT_EQ(line.bytesReceived, 5000u);
    // Three links are listed but only 4101 is connected, so it alone counts as active.
    EXPECT_EQ(line.activeConnections, 1u);
    EXPECT_EQ(line.connectSpeed, 115200u);
    // A link that has gone keeps its share of the adapter totals (the totals follow the
    // links the last enumeration found).
    QFile::remove(tree.root + "/run/ppp0.pid");
    enumerate();
    ASSERT_EQ(service().lineStatistics(line), 0u);
    EXPECT_EQ(line.bytesReceived, 5000u);
    EXPECT_EQ(line.activeConnections, 0u);
}

// The counters come from one read of the interface table; the files of the interface are
// read for the receive errors that the table adds up, and serve alone where the table
// does not list the interface or its line is broken.
TEST(PppStatistics, TableFirstFilesWhereItFails)
{
    // Bytes and frames exceed 32 bits: 4294967297 would be cut to 1. The receive error columns to
    // be split are 0, so the empty statistics folder does no harm; 7 and 8 come straight from the
    // table.
    const QByteArray big = "  ppp0: 5000000000 4294967297 0 0 7 0 0 0 6000000000 10 8 0 0 0 0 0\n";
    // The eight receive columns come first, then the eight for sending. The sixth, 3, is a sum of
    // several kinds of error, so only the files can tell that all three are length errors. In the
    // usual line it is 15, made up of 1 + 3 + 5 + 6.
    const QByteArray split = "  ppp0: 5100 21 3 0 0 3 0 0 1100 11 0 0 0 0 0 0\n";
    // Chooses what is left under /sys: all counter files, rx_length_errors alone, an empty
    // statistics folder, or no interface folder.
    enum Sys { Files, OnlyLength, NoFiles, NoInterface };
    struct Case {
        const char *what;
        QByteArray line; // replaces the ppp0 line of the table; "-" removes the table
        Sys sys;
        uint32_t result;
        uint64_t rx, tx, rxFrames, timeouts, overruns, crc, alignment;
    } cases[] = {
        {"64-bit counters of the table alone", big, NoFiles, 0, 5000000000, 6000000000, 4294967297,
         8, 7, 0, 0},
        {"summed errors read from their files", split, OnlyLength, 0, 5100, 1100, 21, 0, 0, 0, 3},
        {"interface not in the table", "", Files, 0, 5000, 1000, 20, 2, 4, 1, 3},
        {"line with a counter missing", "  ppp0: 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15\n", Files, 0,
         5000, 1000, 20, 2, 4, 1, 3},
        {"line with a word", "  ppp0: 1 2 3 4 5 6 7 8 9 10 11 12 13 14 x 16\n", Files, 0, 5000,
         1000, 20, 2, 4, 1, 3},
        {"counter beyond 64 bits",
         "  ppp0: 18446744073709551616 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n", Files, 0, 5000,
         1000, 20, 2, 4, 1, 3},
        {"no table", "-", Files, 0, 5000, 1000, 20, 2, 4, 1, 3},
        {"interface gone", "", NoInterface, 0, 0, 0, 0, 0, 0, 0, 0},
        {"counters unreadable", "", NoFiles, DialupError::kInvalidHandle, 0, 0, 0, 0, 0, 0, 0},
    };
    // Each case gets its own tree, since the steps below remove parts of it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestEnv env;
        PppTree tree(env);
        const QString stats = tree.root + "/sys/class/net/ppp0/statistics";
        // An empty line differs from "-": the table stays but no longer lists ppp0.
        if (c.line == "-")
            QFile::remove(tree.root + "/proc/net/dev");
        else
            tree.replace("proc/net/dev",
                         "  ppp0:    5000      20   19    0    4    15          0         0     "
                         "1000      10    2    0    0     0       0          0\n",
                         c.line);
        // Comes before the two writes below, which put back a single file or the bare folder.
        if (c.sys == NoFiles || c.sys == OnlyLength)
            QDir(stats).removeRecursively();
        if (c.sys == OnlyLength)
            tree.write("sys/class/net/ppp0/statistics/rx_length_errors", "3\n");
        if (c.sys == NoInterface)
            QDir(tree.root + "/sys/class/net/ppp0").removeRecursively();
        // An interface that exists but has no readable counters is an error, whereas one that is
        // gone altogether reads as zeros.
        if (c.sys == NoFiles)
            QDir().mkpath(stats);
        DialupService service(std::make_unique<PppDialup>(tree.options()));
        StatisticsRecord s;
        s.size = 60;
        ASSERT_EQ(service.connectionStatistics(4101, s), c.result);
        // On failure the record's numbers are not compared.
        if (c.result)
            continue;
        EXPECT_EQ(s.bytesReceived, c.rx);
        EXPECT_EQ(s.bytesTransmitted, c.tx);
        EXPECT_EQ(s.framesReceived, c.rxFrames);
        EXPECT_EQ(s.timeoutErrors, c.timeouts);
        EXPECT_EQ(s.hardwareOverrunErrors, c.overruns);
        EXPECT_EQ(s.crcErrors, c.crc);
        EXPECT_EQ(s.alignmentErrors, c.alignment);
        // The speed does not depend on the counters, so it holds even for the interface that is
        // gone.
        EXPECT_EQ(s.bps, 115200u);
    }
}

TEST_F(Ppp, HangUpSignalsOnlyALiveListedPppd)
{
    // No value reaches the signal call unless it is listed. That matters most for 0 and
    // 0xFFFFFFFF: as a pid they would be 0 and -1, which kill() takes as a process group and as
    // every process it may signal.
    for (const uint32_t h : {0u, 1u, 4103u, 9999u, 0xFFFFFFFFu})
        EXPECT_EQ(service().hangUp(h), DialupError::kInvalidHandle) << h;
    EXPECT_TRUE(tree.sent.isEmpty());
    ASSERT_EQ(service().hangUp(4101), 0u);
    ASSERT_EQ(tree.sent.size(), 1);
    EXPECT_EQ(tree.sent[0], qMakePair(4101, int(SIGTERM)));
    // Listed while it ends.
    EXPECT_EQ(status(4101).state, 8193u);
    EXPECT_EQ(status(4101).error, 0u);
}

TEST_F(Ppp, ConnectedStateComesFromTheDefaultRoute)
{
    // A default route has destination and mask 0. The lowest metric wins, so in the second case
    // eth0 with 100 beats ppp0 with 900. A ppp interface is reported by its entry name and any
    // other by its own. The flags are 16 + 1 for ppp0, 16 + 2 for eth0 and 16 alone when offline.
    struct Case {
        QByteArray route;
        ConnectedState state;
        uint32_t flags;
        const char *name;
    } cases[] = {
        {"Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\n"
         "ppp0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\n",
         ConnectedState::Online, 17, "provider"},
        {"Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\n"
         "eth0\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\n"
         "ppp0\t00000000\t00000000\t0001\t0\t0\t900\t00000000\n",
         ConnectedState::Online, 18, "eth0"},
        {"Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\n"
         "eth0\t0000A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\n",
         ConnectedState::Offline, 16, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tree.write("proc/net/route", c.route);
        uint32_t flags = 0;
        QString name;
        EXPECT_EQ(service().connectedState(flags, name, 512), c.state);
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(name, c.name);
    }
    // The last table above has no IPv4 default route, so this IPv6 one alone must bring the state
    // back to online.
    tree.write("proc/net/ipv6_route",
               "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
               "fe800000000000000000000000000001 00000400 00000001 00000000 00000003 eth0\n");
    uint32_t flags = 0;
    QString name;
    EXPECT_EQ(service().connectedState(flags, name, 512), ConnectedState::Online);
    EXPECT_EQ(name, "eth0");
    QFile::remove(tree.root + "/proc/net/route");
    // Without the IPv4 table the state is unknown, even though the IPv6 default route is still
    // there.
    EXPECT_EQ(service().connectedState(flags, name, 512), ConnectedState::Unavailable);
}

TEST_F(Ppp, EntryDialogsOpenThePeerFile)
{
    EXPECT_EQ(service().editEntry({}, "provider"), 0u);
    // The tree records the path instead of starting an editor.
    EXPECT_EQ(tree.opened, QStringList{tree.root + "/etc/ppp/peers/provider"});
    EXPECT_EQ(service().editEntry({}, "-evil"), DialupError::kEntryNotFound);
    EXPECT_EQ(service().createEntry({}), DialupError::kEntryEditUnavailable);
}

// A stand-in for pppd that records its arguments and acts by the peer's name.
class PppDial : public Ppp {
protected:
    void SetUp() override
    {
        for (const char *peer : {"good", "busy", "slow"})
            tree.write(QStringLiteral("etc/ppp/peers/%1").arg(peer), "# test peer\n");
        script = env.path("bin/pppd");
        // pppd is run as "call <peer> updetach", so $2 is the peer. The script leaves its
        // arguments and pid beside itself for read(). For slow, exec keeps the recorded pid on the
        // sleeping process, so killing that pid ends it. The path climbs out of the tree to reach
        // the environment's bin folder, and the file must be made executable below.
        tree.write("../bin/pppd", "#!/bin/sh\n"
                                  "echo \"$@\" > \"$(dirname \"$0\")/args\"\n"
                                  "echo $$ > \"$(dirname \"$0\")/pid\"\n"
                                  "case \"$2\" in\n"
                                  "  good) exit 0 ;;\n"
                                  "  busy) exit 8 ;;\n"
                                  "  slow) exec sleep 30 ;;\n"
                                  "esac\n"
                                  "exit 1\n");
        ::chmod(QFile::encodeName(script).constData(), 0755);
    }
    // Every call builds a new service, so no state passes from one dial to the next. The handle
    // starts as 77 so that a call which leaves it unset can be told from one that writes 0.
    uint32_t dial(const QString &entry, int64_t limitMs = 10000, uint32_t *handle = nullptr)
    {
        PppDialup::Options o = tree.options();
        o.pppd = script;
        o.dialLimitMs = limitMs;
        DialupService s(std::make_unique<PppDialup>(o));
        DialParamsRecord p;
        p.size = 1060;
        p.entryName = entry;
        uint32_t h = 77;
        const uint32_t r = s.dial({}, p, h);
        if (handle)
            *handle = h;
        return r;
    }
    // A missing file gives an empty string, which the tests use as proof that the script never
    // ran.
    QString read(const char *name)
    {
        QFile f(env.path(QStringLiteral("bin/%1").arg(name)));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    }
    QString script;
};

TEST_F(PppDial, RunsPppdWithAnArgumentListAndMapsItsExitStatus)
{
    uint32_t handle = 77;
    EXPECT_EQ(dial("good", 10000, &handle), 0u);
    EXPECT_EQ(read("args"), "call good updetach");
    EXPECT_EQ(handle, 0u); // the stand-in leaves no link behind
    EXPECT_EQ(dial("busy"), DialupError::kNoAnswer);
    // Exit codes without a mapping, such as 42, become kUnknown instead of passing through.
    EXPECT_EQ(PppDialup::dialCodeForExit(19), DialupError::kAuthenticationFailed);
    EXPECT_EQ(PppDialup::dialCodeForExit(42), DialupError::kUnknown);
}

TEST_F(PppDial, ATimedOutPppdIsGoneAfterwards)
{
    // The limit of 300 ms is far below the 30 seconds the script would sleep.
    EXPECT_EQ(dial("slow", 300), DialupError::kTimedOut);
    const QString pid = read("pid");
    // Without a pid the next check would look at /proc/ itself, which exists.
    ASSERT_FALSE(pid.isEmpty());
    // A killed child keeps its /proc folder until it is waited for, so this also shows that it was
    // reaped.
    EXPECT_FALSE(QFileInfo::exists("/proc/" + pid));
}

TEST_F(PppDial, EntryNamesAreCheckedBeforePppdRuns)
{
    // A leading dash could be read by pppd as an option and a slash could leave the peers folder,
    // so such names are refused as malformed. A plain name without a file, and the empty name, are
    // only not found.
    for (const char *bad : {"-evil", "--dump", "../../bin/pppd", "a/b"}) {
        EXPECT_EQ(dial(bad), DialupError::kInvalidEntryName) << bad;
    }
    EXPECT_EQ(dial("missing"), DialupError::kEntryNotFound);
    EXPECT_EQ(dial(""), DialupError::kEntryNotFound);
    // No arguments were recorded, so none of the names above got as far as starting the script.
    EXPECT_EQ(read("args"), "");
    // dial() takes the program path from this member; a valid entry then fails for want of the
    // program.
    script = env.path("bin/none");
    EXPECT_EQ(dial("good"), DialupError::kDialerMissing);
}

TEST(PppHangUp, SignalsARealPppdItStarted)
{
    TestEnv env;
    // A pppd of our own: a copy of sleep under that name.
    const QString bin = env.path("bin/pppd");
    QDir().mkpath(env.path("bin"));
    QDir().mkpath(env.path("run"));
    QDir().mkpath(env.path("peers"));
    // The kernel takes a process's name from its executable's file name, so the copy shows up as
    // pppd in /proc.
    ASSERT_TRUE(QFile::copy(QStandardPaths::findExecutable("sleep"), bin));
    QProcess pppd;
    pppd.start(bin, {"60"});
    ASSERT_TRUE(pppd.waitForStarted());
    QFile pidFile(env.path("run/ppp7.pid"));
    ASSERT_TRUE(pidFile.open(QIODevice::WriteOnly));
    pidFile.write(QByteArray::number(pppd.processId()) + "\n");
    // Closing flushes the buffered pid to disk before the service reads it.
    pidFile.close();

    // Only the run folder, the peers folder and the interface list are replaced; the rest keeps
    // its defaults, so the signal goes to the real process.
    PppDialup::Options o;
    o.roots.run = env.path("run");
    o.roots.peers = env.path("peers");
    o.interfaces = [] { return QList<PppInterface>{}; };
    DialupService s(std::make_unique<PppDialup>(o));
    ConnectionStatusRecord st;
    st.size = 288;
    ASSERT_EQ(s.getConnectStatus(uint32_t(pppd.processId()), st), 0u);
    EXPECT_EQ(st.state, 2u); // no interface yet
    ASSERT_EQ(s.hangUp(uint32_t(pppd.processId())), 0u);
    ASSERT_TRUE(pppd.waitForFinished(10000));
    // QProcess reports an end by signal as a crash; a sleep that ran out would be a normal exit,
    // and only after 60 seconds.
    EXPECT_EQ(pppd.exitStatus(), QProcess::CrashExit);
}
} // namespace
