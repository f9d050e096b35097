#include "RunConfiguration.h"

#include "platform/DialupService.h"
#include "platform/HtmlHelp.h"
#include "platform/PppDialup.h"
#include "platform/ProcessLauncher.h"
#include "platform/RegistryStore.h"
#include "platform/SessionEnd.h"
#include "platform/Shell.h"
#include "platform/SimDialup.h"
#include "platform/SimPlatform.h"
#include "platform/SoundOutput.h"
#include "platform/WindowsVersion.h"

RunConfiguration RunConfiguration::fromEnvironment(const QProcessEnvironment &env)
{
    RunConfiguration c;
    c.sim = env.value(QStringLiteral("BRONTEL_PLATFORM")) == QLatin1String("sim");
    const QString dialup = env.value(QStringLiteral("BRONTEL_DIALUP"));
    if (c.sim || dialup == QLatin1String("sim"))
        c.dialup = Dialup::Sim;
    else if (!dialup.isEmpty() && dialup != QLatin1String("ppp"))
        c.warnings << QStringLiteral("BRONTEL_DIALUP=%1 is not known; using ppp").arg(dialup);
    c.simScenario = env.value(QStringLiteral("BRONTEL_SIM_SCENARIO"));
    c.simUser = env.value(QStringLiteral("BRONTEL_SIM_USER"));
    c.registryFile = env.value(QStringLiteral("BRONTEL_REGISTRY"));
    bool ok = false;
    const int family = env.value(QStringLiteral("BRONTEL_WINVER")).toInt(&ok);
    c.windowsFamily = ok && family >= 1 && family <= 5 ? family : 5;
    if (c.sim)
        c.simRecordFile = defaultSimRecordFile();
    return c;
}

RunConfiguration RunConfiguration::forTests(const QString &registryFile)
{
    RunConfiguration c;
    c.dialup = Dialup::Sim;
    c.registryFile = registryFile;
    return c;
}

void installBackends(const RunConfiguration &config)
{
    ProcessInstance<Clock>::set(config.clock ? std::make_unique<ClockView>(config.clock)
                                             : std::make_unique<Clock>());
    // Records go to a file only when the configuration names one.
    setSimPlatform(config.sim, config.simRecordFile);

    const QString store =
        config.registryFile.isEmpty() ? RegistryStore::defaultFile() : config.registryFile;
    ProcessInstance<RegistryStore>::setFactory(
        [store] { return std::make_unique<RegistryStore>(store); });
    ProcessInstance<RegistryStore>::reset();

    ProcessInstance<WindowsVersion>::set(WindowsVersion::configured(config.windowsFamily));

    std::unique_ptr<DialupBackend> line;
    if (config.dialup == RunConfiguration::Dialup::Sim) {
        line = SimDialup::fromScenarioFile(config.simScenario, config.clock);
    } else {
        PppDialup::Options o;
        o.clock = config.clock;
        line = std::make_unique<PppDialup>(std::move(o));
    }
    ProcessInstance<DialupService>::set(std::make_unique<DialupService>(std::move(line)));

    if (config.sim) {
        ProcessInstance<Shell>::set(std::make_unique<SimShell>());
        ProcessInstance<SoundOutput>::set(std::make_unique<RecordingSoundOutput>(true));
        ProcessInstance<HtmlHelp>::set(std::make_unique<RecordingHtmlHelp>());
        ProcessInstance<ProcessLauncher>::set(std::make_unique<RecordingProcessLauncher>());
    } else {
        ProcessInstance<Shell>::set(Shell::makeDefault());
        ProcessInstance<SoundOutput>::set(SoundOutput::makeDefault());
        ProcessInstance<HtmlHelp>::set(HtmlHelp::makeDefault());
        ProcessInstance<ProcessLauncher>::set(ProcessLauncher::makeDefault());
    }
    ProcessInstance<SessionEnd>::set(std::make_unique<RecordingSessionEnd>());
}
