#include "app/RunConfiguration.h"

#include "FakeNetworkStack.h"
#include "TcpipStandIns.h"
#include "TestEnv.h"

#include "platform/dialup/DialupService.h"
#include "platform/dialup/PppDialup.h"
#include "platform/dialup/SimDialup.h"
#include "platform/store/RegistryStore.h"
#include "platform/system/SimPlatform.h"
#include "platform/system/WindowsVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {
// Holds just the given pairs, so nothing of the environment the tests run in can change a result.
// Names and values are read as Latin-1; keep them ASCII.
QProcessEnvironment environment(std::initializer_list<std::pair<const char *, const char *>> vars)
{
    QProcessEnvironment env;
    for (const auto &[name, value] : vars)
        env.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    return env;
}
} // namespace

TEST(RunConfiguration, DialupBackendFromTheEnvironment)
{
    // A nullptr leaves the variable unset. The simulated platform brings the simulated dial-up
    // with it, even against an explicit ppp; an unknown name warns and falls back to ppp.
    struct Case {
        const char *platform, *dialup;
        bool sim;
        bool warned;
    } cases[] = {{nullptr, nullptr, false, false}, {nullptr, "ppp", false, false},
                 {nullptr, "sim", true, false},    {"sim", nullptr, true, false},
                 {"sim", "ppp", true, false},      {nullptr, "other", false, true}};
    for (const Case &c : cases) {
        QProcessEnvironment env;
        if (c.platform)
            env.insert("BRONTEL_PLATFORM", c.platform);
        if (c.dialup)
            env.insert("BRONTEL_DIALUP", c.dialup);
        const RunConfiguration config = RunConfiguration::fromEnvironment(env);
        EXPECT_EQ(config.dialup == RunConfiguration::Dialup::Sim, c.sim)
            << (c.platform ? c.platform : "-") << " " << (c.dialup ? c.dialup : "-");
        EXPECT_EQ(!config.warnings.isEmpty(), c.warned);

        TestEnv testEnv;
        installBackends(config);
        // The two casts look at the backend really installed, not at the configuration: for each
        // case exactly one of them may succeed.
        EXPECT_EQ(dynamic_cast<SimDialup *>(&dialupService().backend()) != nullptr, c.sim);
        EXPECT_EQ(dynamic_cast<PppDialup *>(&dialupService().backend()) != nullptr, !c.sim);
    }
}

TEST(RunConfiguration, WindowsFamilyFromTheEnvironment)
{
    // Only the digits 1 to 5 select a family; anything else, such as 0, 6, a letter or a variable
    // set to nothing, gives 5, the same as no variable.
    struct Case {
        const char *env;
        int family;
    } cases[] = {{nullptr, 5}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4},
                 {"5", 5},     {"0", 5}, {"6", 5}, {"x", 5}, {"", 5}};
    for (const Case &c : cases) {
        const RunConfiguration config = RunConfiguration::fromEnvironment(
            c.env ? environment({{"BRONTEL_WINVER", c.env}}) : QProcessEnvironment());
        EXPECT_EQ(config.windowsFamily, c.family) << (c.env ? c.env : "(unset)");
        TestEnv testEnv;
        installBackends(config);
        EXPECT_EQ(windowsFamily(), c.family);
        // The installed query gives a version of the same family.
        EXPECT_EQ(windowsFamilyOf(ProcessInstance<WindowsVersion>::get().query()), c.family);
    }
}

// The program's view of the TCP/IP values: a user without the right applies them through
// pkexec and the helper installed off the PATH, found from the program's folder; under sim
// the changes are only recorded.
TEST(RunConfiguration, TheTcpipValuesAreAppliedThroughPkexecAndTheHelper)
{
    // Both modes must name the same launcher and helper; of the values compared here, only
    // recordOnly follows the mode.
    for (bool sim : {false, true}) {
        SCOPED_TRACE(sim);
        const RunConfiguration config = RunConfiguration::fromEnvironment(
            sim ? environment({{"BRONTEL_PLATFORM", "sim"}}) : QProcessEnvironment());
        // Fatal, because the lines below dereference it.
        ASSERT_TRUE(config.tcpipStack);
        EXPECT_EQ(config.tcpipStack->recordOnly, sim);
        EXPECT_EQ(config.tcpipStack->launcher, "pkexec");
        EXPECT_TRUE(QDir::isRelativePath(config.tcpipStack->helper));
        // Only the tail is fixed here, which leaves the way up from the program's folder open.
        EXPECT_TRUE(config.tcpipStack->helper.endsWith("/libexec/brontel/brontel-tcpip"))
            << config.tcpipStack->helper.toStdString();
    }
    // A configuration for tests carries no TCP/IP set-up at all, so no test can reach pkexec by
    // way of it.
    EXPECT_FALSE(RunConfiguration::forTests("store.db").tcpipStack);
}

// Run from the build folder (this test runs beside the program the build made), a user
// without the right applies through the helper the build made: Apply is offered, and pkexec
// is asked to run that helper.
TEST(RunConfiguration, FromTheBuildFolderTheHelperTheBuildMadeIsUsed)
{
    TestEnv env;
    const RunConfiguration config = RunConfiguration::fromEnvironment(QProcessEnvironment());
    ASSERT_TRUE(config.tcpipStack);
    const QString built = QFileInfo(QStringLiteral(BRONTEL_TCPIP_HELPER_BUILT)).absoluteFilePath();
    ASSERT_EQ(QFileInfo(QCoreApplication::applicationDirPath() + "/brontel").absolutePath(),
              QCoreApplication::applicationDirPath());
    // The configured path is relative to the program's folder. cleanPath resolves its ".." parts
    // as text, which makes it comparable with the absolute path.
    EXPECT_EQ(QDir::cleanPath(QCoreApplication::applicationDirPath() + "/" +
                              config.tcpipStack->builtHelper),
              built);
    FakeNetworkStack net(env.path("net"));
    net.interface("eth0", 1, 0x1003, 2, 1500);
    auto o = net.options();
    // Without the right to change the values itself, the object has to go through the launcher,
    // which is the path under test.
    o.mayChange = [] { return false; };
    o.helper = config.tcpipStack->helper;
    o.builtHelper = config.tcpipStack->builtHelper;
    o.launcher = standin::pkexec(env.path("bin"), "exit 126");
    auto keys = std::make_unique<TcpipStackKeys>(o);
    // Taken before the move below hands the object to ScopedInstance; valid as long as `installed`
    // lives.
    TcpipStackKeys &view = *keys;
    ScopedInstance<LiveKeys> installed(std::move(keys));
    EXPECT_EQ(view.helperPath(), built);
    // No refusal although mayChange says no: the helper that was found is enough to offer the
    // change.
    EXPECT_EQ(view.changeRefusal().kind, LiveKeys::Refusal::None);
    // Declared outside the block because the callback holds a reference to it and may run after
    // the block has ended.
    bool answered = false;
    {
        // The write and the request share one transaction, which ends with this block, before the
        // wait for the answer begins.
        RegistryTransaction group;
        // The explicit length 4 keeps the zero bytes, at which the literal would otherwise end;
        // little-endian 0x63 is a TTL of 99.
        ASSERT_EQ(RegistryStore::instance().setValue(
                      RegRoot::LocalMachine,
                      "SYSTEM\\CurrentControlSet\\Services\\tcpip\\parameters", "DefaultTTL",
                      {RegType::Dword, QByteArray("\x63\0\0\0", 4)}),
                  RegistryStore::Status::Ok);
        QString error;
        ASSERT_TRUE(view.ask([&](const LiveKeys::Answer &) { answered = true; }, error))
            << error.toStdString();
    }
    // The answer's content is ignored; its arrival shows that the launcher has had its turn, so
    // the recorded arguments can be read.
    EXPECT_TRUE(standin::runUntil([&] { return answered; }, 10000));
    // Compares the whole file, one argument to a line, so an extra or reordered argument fails as
    // well.
    EXPECT_EQ(standin::fileText(env.path("bin/arguments")),
              "--disable-internal-agent\n" + built + "\n");
}

// Only a program in the build's own program folder takes the helper the build made: a link to
// that folder is that folder; an installed program's folder, <prefix>/lib/brontel, with a
// helper where the build's layout would put one, <prefix>/lib/libexec/brontel, is not.
TEST(RunConfiguration, OnlyTheBuildsOwnProgramFolderIsTheBuildFolder)
{
    TestEnv env;
    const QString own = QCoreApplication::applicationDirPath();
    const QString installed = env.path("prefix/lib/brontel");
    ASSERT_TRUE(QDir().mkpath(installed));
    // The helper really exists at the place the build's layout would give, so the installed folder
    // can be turned down only for not being the build's own.
    ASSERT_FALSE(standin::script(env.path("prefix/lib/libexec/brontel/brontel-tcpip"), "exit 0\n")
                     .isEmpty());
    ASSERT_TRUE(QFile::link(own, env.path("link")));
    // Different spellings of one folder must agree: a trailing slash, a link and a detour through
    // the parent. The entry with "/../bin" relies on the build's program folder being called bin.
    // The parent itself and a folder that does not exist are refused.
    const struct {
        QString folder;
        bool build;
    } cases[] = {
        {own, true},
        {own + "/", true},
        {env.path("link"), true},
        {own + "/../bin", true},
        {own + "/..", false},
        {installed, false},
        {env.path("none"), false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isBuildProgramFolder(c.folder), c.build) << c.folder.toStdString();
}

TEST(RunConfiguration, StoreSimAndUserFilesFromTheEnvironment)
{
    TestEnv testEnv;
    // The baseline: with no variables there is no simulation, and neither file is named.
    const RunConfiguration plain = RunConfiguration::fromEnvironment(QProcessEnvironment());
    EXPECT_FALSE(plain.sim);
    EXPECT_TRUE(plain.registryFile.isEmpty());
    EXPECT_TRUE(plain.simRecordFile.isEmpty());

    const QString store = testEnv.path("other.db");
    // The store lies in the test's own folder because it is opened further down; the two /nowhere
    // paths only have to come through unchanged, whether or not such files exist.
    const RunConfiguration c = RunConfiguration::fromEnvironment(
        environment({{"BRONTEL_PLATFORM", "sim"},
                     {"BRONTEL_REGISTRY", store.toLocal8Bit().constData()},
                     {"BRONTEL_SIM_SCENARIO", "/nowhere/line.scenario"},
                     {"BRONTEL_SIM_USER", "/nowhere/user.txt"}}));
    EXPECT_TRUE(c.sim);
    EXPECT_EQ(c.registryFile, store);
    EXPECT_EQ(c.simScenario, "/nowhere/line.scenario");
    EXPECT_EQ(c.simUser, "/nowhere/user.txt");
    // No variable names this file; the simulation fills in the default, whereas the plain
    // configuration above leaves it empty.
    EXPECT_EQ(c.simRecordFile, defaultSimRecordFile());

    installBackends(c);
    EXPECT_TRUE(simPlatform());
    // The store opens in the named file on first use; the scenario that is not there gives a
    // line that refuses to open.
    EXPECT_EQ(RegistryStore::instance().file(), store);
    EXPECT_EQ(dialupService().open(), 13u);
}

TEST(RunConfiguration, TestsShareTheClockTheyInstall)
{
    TestEnv testEnv;
    RunConfiguration c = RunConfiguration::forTests(testEnv.registryFile());
    // The test keeps its own share of the clock, so it can still move it after the install.
    auto clock = std::make_shared<ManualClock>(1000000);
    c.clock = clock;
    installBackends(c);
    // The wall time goes from 1000000 to 1002500, while the steady time counts from 0 and reads
    // 2500.
    clock->advance(2500);
    EXPECT_EQ(Clock::instance().msecsSinceEpoch(), 1002500);
    EXPECT_EQ(Clock::instance().steadyMs(), 2500);
    EXPECT_EQ(RegistryStore::instance().file(), testEnv.registryFile());
}

TEST(RunConfiguration, FoldersThatCannotBeKnown)
{
    const QString settings = QStringLiteral("XDG_CONFIG_HOME (the settings)");
    const QString logs = QStringLiteral("XDG_DATA_HOME (the logs and start lists)");
    // An absolute HOME settles both folders; a relative path counts as none, for HOME and for the
    // XDG variables alike. BRONTEL_REGISTRY stands in for the settings folder only, so the logs
    // stay unknown. The lists are compared in order, settings before logs.
    struct Case {
        QProcessEnvironment env;
        QStringList missing;
    } cases[] = {
        {environment({{"HOME", "/home/u"}}), {}},
        {environment({}), {settings, logs}},
        {environment({{"HOME", "relative"}}), {settings, logs}},
        {environment({{"XDG_CONFIG_HOME", "/c"}, {"XDG_DATA_HOME", "/d"}}), {}},
        {environment({{"BRONTEL_REGISTRY", "/r.db"}}), {logs}},
        {environment({{"XDG_DATA_HOME", "/d"}, {"XDG_CONFIG_HOME", "c"}}), {settings}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RunConfiguration::fromEnvironment(c.env).unknownFolders, c.missing)
            << c.env.toStringList().join(' ').toStdString();
}

TEST(RunConfiguration, QtPlatformFromTheDisplays)
{
    // Qt tries the names in a list such as "xcb;wayland" from left to right. An empty result means
    // that nothing is chosen here, either because there is no display or because QT_QPA_PLATFORM
    // already names a platform. An empty DISPLAY counts as no X display.
    struct Case {
        QProcessEnvironment env;
        QString platform;
    } cases[] = {
        // A Wayland session with XWayland runs on X.
        {environment({{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}}), "xcb;wayland"},
        {environment({{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":1"}}), "xcb;wayland"},
        {environment({{"DISPLAY", ":0"}}), "xcb;wayland"},
        // No X display: Wayland, where there is one.
        {environment({{"WAYLAND_DISPLAY", "wayland-0"}}), "wayland"},
        {environment({{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ""}}), "wayland"},
        {environment({}), ""},
        // The user's choice stands; an empty one is none.
        {environment({{"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", ":0"}}), ""},
        {environment({{"QT_QPA_PLATFORM", "offscreen"}}), ""},
        {environment({{"QT_QPA_PLATFORM", ""}, {"DISPLAY", ":0"}}), "xcb;wayland"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RunConfiguration::fromEnvironment(c.env).qtPlatform, c.platform)
            << c.env.toStringList().join(' ').toStdString();
}

TEST(RunConfiguration, WaylandSaysWhatDoesNotWork)
{
    // A Wayland client cannot place its own top-level windows, so both plugin names must mention
    // the remembered positions.
    for (const char *name : {"wayland", "wayland-egl"})
        EXPECT_TRUE(platformLimits(name).contains("remembered positions")) << name;
    // The other platforms, and no name at all, must give no text, so that no limit is reported
    // where there is none.
    for (const char *name : {"xcb", "offscreen", ""})
        EXPECT_TRUE(platformLimits(name).isEmpty()) << name;
}
