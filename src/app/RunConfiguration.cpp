/*
 * Reads the environment into a RunConfiguration and builds the program-wide backends from one.
 * fromEnvironment only collects: an unknown dial-up value becomes a warning, a bad Windows family
 * an error, and two helpers find the missing folders and the Qt platform. installBackends acts on
 * the result, setting the clock, the store, the Windows family and the TCP/IP keys before the
 * dial-up service and the desktop backends.
 */
#include "RunConfiguration.h"

#include "platform/desktop/HtmlHelp.h"
#include "platform/desktop/Shell.h"
#include "platform/dialup/DialupService.h"
#include "platform/dialup/PppDialup.h"
#include "platform/dialup/SimDialup.h"
#include "platform/media/PrintOutput.h"
#include "platform/media/SoundOutput.h"
#include "platform/store/LiveKeys.h"
#include "platform/store/RegistryStore.h"
#include "platform/system/ProcessLauncher.h"
#include "platform/system/SimPlatform.h"
#include "platform/system/WindowsVersion.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// An absolute HOME is enough by itself. Without one, a relative path counts as no path: HOME=user
// with XDG_CONFIG_HOME=/c reports the data folder alone, and with XDG_CONFIG_HOME=c it reports
// both.
QStringList unknownFoldersOf(const QProcessEnvironment &env)
{
    auto absolute = [&](const char *name) {
        const QString value = env.value(QString::fromLatin1(name));
        return !value.isEmpty() && QDir::isAbsolutePath(value);
    };
    if (absolute("HOME"))
        return {};
    QStringList missing;
    if (!absolute("XDG_CONFIG_HOME") && !absolute("BRONTEL_REGISTRY"))
        missing << QStringLiteral("XDG_CONFIG_HOME (the settings)");
    if (!absolute("XDG_DATA_HOME"))
        missing << QStringLiteral("XDG_DATA_HOME (the logs and start lists)");
    return missing;
}
// The user's choice stands; an empty value is none, as for Qt. A display that does not answer
// leaves Qt the next platform of the list.
QString qtPlatformOf(const QProcessEnvironment &env)
{
    if (!env.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
        return QString();
    // DISPLAY is looked at before WAYLAND_DISPLAY, so a session that sets both gets "xcb;wayland".
    if (!env.value(QStringLiteral("DISPLAY")).isEmpty())
        return QStringLiteral("xcb;wayland");
    if (!env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty())
        return QStringLiteral("wayland");
    return QString();
}
} // namespace

QString platformLimits(const QString &platformName)
{
    // The prefix also takes in variants such as "wayland-egl".
    if (!platformName.startsWith(QLatin1String("wayland")))
        return QString();
    return QStringLiteral(
        "running on Wayland, where the windows cannot open at their remembered positions or "
        "stay on top of other windows, do not zoom to and from the tray, and the tray menu and "
        "the message boxes open where the desktop puts them; only a StatusNotifierItem tray "
        "shows the icon. On X all of this works: with XWayland (DISPLAY set) and "
        "QT_QPA_PLATFORM unset the program runs there.");
}

RunConfiguration RunConfiguration::fromEnvironment(const QProcessEnvironment &env)
{
    RunConfiguration c;
    c.sim = env.value(QStringLiteral("BRONTEL_PLATFORM")) == QLatin1String("sim");
    const QString dialup = env.value(QStringLiteral("BRONTEL_DIALUP"));
    // The simulated platform decides first, so BRONTEL_DIALUP is not checked under it. Otherwise
    // an unknown value only warns, and dialup keeps its default, Ppp.
    if (c.sim || dialup == QLatin1String("sim"))
        c.dialup = Dialup::Sim;
    else if (!dialup.isEmpty() && dialup != QLatin1String("ppp"))
        c.warnings << QStringLiteral("BRONTEL_DIALUP=%1 is not known; using ppp").arg(dialup);
    c.simScenario = env.value(QStringLiteral("BRONTEL_SIM_SCENARIO"));
    c.simUser = env.value(QStringLiteral("BRONTEL_SIM_USER"));
    c.registryFile = env.value(QStringLiteral("BRONTEL_REGISTRY"));
    // When set it names one of the five families; anything else would run as another system
    // than the one asked for.
    const QString winver = env.value(QStringLiteral("BRONTEL_WINVER"));
    // Exactly one character from 1 to 5 counts, so "05", "6" and "5 " are refused and toInt below
    // cannot fail.
    const bool named = winver.size() == 1 && winver[0] >= u'1' && winver[0] <= u'5';
    c.windowsFamily = named ? winver.toInt() : 5;
    // This asks whether the variable is there, not what it holds: set to an empty string it is an
    // error too, while an unset one takes 5 silently.
    if (env.contains(QStringLiteral("BRONTEL_WINVER")) && !named)
        c.errors << QStringLiteral("BRONTEL_WINVER: \"%1\" is not allowed; use 1 (Windows 95), 2 "
                                   "(Windows 95 OSR2), 3 (Windows 98 and ME), 4 (Windows NT 4) or "
                                   "5 (Windows 2000, the default when the variable is not set)")
                        .arg(winver);
    c.unknownFolders = unknownFoldersOf(env);
    c.qtPlatform = qtPlatformOf(env);
    if (c.sim)
        c.simRecordFile = defaultSimRecordFile();
    c.tcpipStack.emplace();
    c.tcpipStack->recordOnly = c.sim;
    // A user without the right applies through the installed helper, which pkexec starts
    // once the desktop has given the right; run from the build folder, through the one the
    // build made (which no action of ours names: pkexec asks under its own).
    c.tcpipStack->launcher = QStringLiteral("pkexec");
    c.tcpipStack->helper = QStringLiteral(BRONTEL_HELPER_FROM_APPDIR);
    // The link leads to the running binary itself, so a start through a symbolic link or PATH
    // still gives the folder that holds the program.
    const QString program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    if (isBuildProgramFolder(QFileInfo(program).absolutePath()))
        c.tcpipStack->builtHelper = QStringLiteral(BRONTEL_HELPER_FROM_BUILD_APPDIR);
    return c;
}

bool isBuildProgramFolder(const QString &folder)
{
    // Links and dots are resolved before hashing, so different spellings of one folder give the
    // same hash. A folder that does not exist has an empty canonical path and does not match.
    // toHex writes lowercase digits, and the constant must do the same.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return !canonical.isEmpty() &&
           QCryptographicHash::hash(QFile::encodeName(canonical), QCryptographicHash::Sha256)
                   .toHex() == BRONTEL_BUILD_APPDIR_SHA256;
}

RunConfiguration RunConfiguration::forTests(const QString &registryFile)
{
    // tcpipStack stays empty, which makes installBackends reset LiveKeys instead of setting a view
    // of the network stack.
    RunConfiguration c;
    c.dialup = Dialup::Sim;
    c.registryFile = registryFile;
    return c;
}

void installBackends(const RunConfiguration &config)
{
    // A configured clock is shared: the program-wide clock is built over the same object that the
    // dial-up backend gets below, so both follow one time.
    ProcessInstance<Clock>::set(config.clock ? std::make_unique<ClockView>(config.clock)
                                             : std::make_unique<Clock>());
    // Records go to a file only when the configuration names one.
    setSimPlatform(config.sim, config.simRecordFile);

    const QString store =
        config.registryFile.isEmpty() ? RegistryStore::defaultFile() : config.registryFile;
    // The factory holds its own copy of the path, since it may run after config is gone.
    ProcessInstance<RegistryStore>::setFactory(
        [store] { return std::make_unique<RegistryStore>(store); });
    ProcessInstance<RegistryStore>::reset();

    ProcessInstance<WindowsVersion>::set(WindowsVersion::configured(config.windowsFamily));
    if (config.tcpipStack)
        ProcessInstance<LiveKeys>::set(std::make_unique<TcpipStackKeys>(*config.tcpipStack));
    else
        ProcessInstance<LiveKeys>::reset();

    std::unique_ptr<DialupBackend> line;
    if (config.dialup == RunConfiguration::Dialup::Sim) {
        line = SimDialup::fromScenarioFile(config.simScenario, config.clock);
    } else {
        PppDialup::Options o;
        o.clock = config.clock;
        line = std::make_unique<PppDialup>(std::move(o));
    }
    // Ownership of the line passes to the service, and that of the service to ProcessInstance.
    ProcessInstance<DialupService>::set(std::make_unique<DialupService>(std::move(line)));

    // This follows sim and not dialup: BRONTEL_DIALUP=sim alone gives a simulated line with the
    // real shell, sound and printer.
    if (config.sim) {
        ProcessInstance<Shell>::set(std::make_unique<SimShell>());
        ProcessInstance<SoundOutput>::set(std::make_unique<RecordingSoundOutput>(true));
        ProcessInstance<HtmlHelp>::set(std::make_unique<RecordingHtmlHelp>());
        ProcessInstance<ProcessLauncher>::set(std::make_unique<RecordingProcessLauncher>());
        ProcessInstance<PrintOutput>::set(std::make_unique<SimPrintOutput>());
    } else {
        ProcessInstance<Shell>::set(Shell::makeDefault());
        ProcessInstance<SoundOutput>::set(SoundOutput::makeDefault());
        ProcessInstance<HtmlHelp>::set(HtmlHelp::makeDefault());
        ProcessInstance<ProcessLauncher>::set(ProcessLauncher::makeDefault());
        ProcessInstance<PrintOutput>::set(PrintOutput::makeDefault());
    }
}
