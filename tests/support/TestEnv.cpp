/*
 * Gives a test its own home folders, environment variables, registry file and backends, and offers
 * helpers for fixtures, SQL, loaded libraries and window pictures. The TestEnv constructor saves
 * the old variables, points them into a temporary folder and then installs the backends; the
 * destructor drops the backends and puts the variables back. Both the environment and the backends
 * belong to the whole process, so two TestEnv objects must not overlap.
 */
#include "TestEnv.h"

#include "app/RunConfiguration.h"
#include "platform/desktop/HtmlHelp.h"
#include "platform/desktop/Shell.h"
#include "platform/dialup/DialupService.h"
#include "platform/media/PrintOutput.h"
#include "platform/media/SoundOutput.h"
#include "platform/store/DynDataSource.h"
#include "platform/store/LiveKeys.h"
#include "platform/store/RegistryStore.h"
#include "platform/system/ProcessLauncher.h"
#include "platform/system/SimPlatform.h"
#include "platform/system/WindowsVersion.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <sqlite3.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace {
// The constructor saves and the destructor restores exactly these names. A variable set there but
// not listed here would keep its test value after the test.
const char *const kVars[] = {"HOME",           "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                             "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "BRONTEL_REGISTRY"};

// Drops what installBackends() installed, so that the next test starts from nothing.
void dropBackends()
{
    ProcessInstance<RegistryStore>::setFactory({});
    ProcessInstance<RegistryStore>::reset();
    ProcessInstance<DynDataSource>::reset();
    ProcessInstance<LiveKeys>::reset();
    ProcessInstance<Clock>::reset();
    ProcessInstance<WindowsVersion>::reset();
    ProcessInstance<DialupService>::reset();
    ProcessInstance<Shell>::reset();
    ProcessInstance<SoundOutput>::reset();
    ProcessInstance<HtmlHelp>::reset();
    ProcessInstance<ProcessLauncher>::reset();
    ProcessInstance<PrintOutput>::reset();
    setSimPlatform(false);
}
} // namespace

// The variables as they were before the test. An empty optional marks one that was not set, which
// the destructor must unset again rather than set to an empty text.
struct TestEnv::Saved {
    std::map<std::string, std::optional<std::string>> vars;
};

TestEnv::TestEnv() : m_saved(std::make_unique<Saved>())
{
    for (const char *v : kVars) {
        const char *old = std::getenv(v);
        // Copied into a string at once, because the setenv calls below may invalidate the pointer
        // getenv returned.
        m_saved->vars[v] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    const QString home = m_dir.path() + "/home";
    QDir().mkpath(home + "/.config");
    QDir().mkpath(home + "/.local/share");
    QDir().mkpath(home + "/.cache");
    QDir().mkpath(home + "/Documents");
    QDir().mkpath(m_dir.path() + "/run");
    ::setenv("HOME", home.toLocal8Bit().constData(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/.config").toLocal8Bit().constData(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/.local/share").toLocal8Bit().constData(), 1);
    ::setenv("XDG_CACHE_HOME", (home + "/.cache").toLocal8Bit().constData(), 1);
    ::setenv("XDG_RUNTIME_DIR", (m_dir.path() + "/run").toLocal8Bit().constData(), 1);
    // Programs a test starts read it as the program does.
    ::setenv("BRONTEL_REGISTRY", registryFile().toLocal8Bit().constData(), 1);
    // The test's own backends, the store opened in the test's own file on first use.
    ProcessInstance<DynDataSource>::reset();
    installBackends(RunConfiguration::forTests(registryFile()));
}

TestEnv::~TestEnv()
{
    // This runs before the members are destroyed, so the backends go while the temporary folder
    // with the registry file still exists.
    dropBackends();
    for (const auto &[name, value] : m_saved->vars) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}

QString TestEnv::registryFile() const
{
    return m_dir.path() + "/registry.db";
}

QString TestEnv::path(const QString &relative) const
{
    return m_dir.path() + "/" + relative;
}

namespace {
// The environment wins; the build's own folders otherwise.
QString fromEnvironment(const char *name, const char *built)
{
    const QString value = qEnvironmentVariable(name);
    // A variable that is set but empty counts as not set.
    return value.isEmpty() ? QString::fromLocal8Bit(built) : value;
}
} // namespace

QString sourceDir()
{
    return fromEnvironment("BRONTEL_SOURCE_DIR", BRONTEL_BUILT_SOURCE_DIR);
}

QString fixturePath(const QString &relative)
{
    return sourceDir() + "/tests/fixtures/" + relative;
}

QString appDir()
{
    return fromEnvironment("BRONTEL_APP_DIR", BRONTEL_BUILT_APP_DIR);
}

bool runSql(const QString &file, const char *sql)
{
    sqlite3 *db = nullptr;
    // SQLite creates a missing file here. The text may hold several statements; the first that
    // fails ends the run, and those before it keep their effect unless the text opened a
    // transaction.
    bool ok = sqlite3_open(QFile::encodeName(file).constData(), &db) == SQLITE_OK &&
              sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    // SQLite usually hands out a connection even when opening failed, so it is closed on both
    // paths; closing a null one does nothing.
    sqlite3_close(db);
    return ok;
}

bool libraryMapped(const QString &name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    // The slash ties the match to the start of the file name: "libfoo" finds /usr/lib/libfoo.so.1,
    // but not /usr/lib/mylibfoo.so or /opt/libfoo/other.so.
    const QByteArray prefix = '/' + QFile::encodeName(name);
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype at = line.lastIndexOf('/');
        // Mappings without a file, such as the heap or the stack, have no slash and are passed
        // over.
        if (at >= 0 && line.mid(at).startsWith(prefix))
            return true;
    }
    return false;
}

bool saveWindowShot(const QWidget *w, const QString &file, int margin)
{
    // The margin is added on all four sides, so the default of 6 makes the picture 12 wider and 12
    // higher than the framed window.
    const QRect r = w->frameGeometry().adjusted(-margin, -margin, margin, margin);
    const QPixmap shot =
        QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height());
    return shot.save(file);
}

QString ShotLanguage::file(const QString &name) const
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last dot splits the name, so "a.b.png" becomes "a.b-de.png" for German.
    return name.left(dot) + QLatin1String(suffix) + name.mid(dot);
}
