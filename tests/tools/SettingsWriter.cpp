// Writes settings in an endless loop until it is killed; prints each round once it is
// stored. Round r: the values "v0".."v9" of section "Crash" one by one, then in one group
// the key "Crash\Accounts" deleted and rewritten with three accounts, then "round".
#include "app/RunConfiguration.h"
#include "platform/store/RegistryStore.h"
#include "services/SettingsStore.h"
#include "services/cRegistry.h"

#include "CrashPayload.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    installBackends(RunConfiguration::fromEnvironment());
    qint64 round = ReadSetting("Crash", "round").toLongLong() + 1;
    for (;; ++round) {
        for (int i = 0; i < kCrashSingles; ++i)
            WriteSetting("Crash", QStringLiteral("v%1").arg(i), crashPayload(round, i));
        {
            RegistryTransaction group;
            cRegistry accounts(RegRoot::CurrentUser, SettingsKey("Crash\\Accounts"));
            QStringList names;
            int32_t count = 0;
            accounts.EnumerateSections(names, count);
            for (const QString &name : names)
                cRegistry(RegRoot::CurrentUser, accounts.SectionKey() + "\\" + name).DeleteKey();
            if (accounts.KeyExists())
                accounts.DeleteKey();
            for (int a = 0; a < kCrashAccounts; ++a) {
                const QString section = QStringLiteral("Crash\\Accounts\\Account %1").arg(a);
                WriteSetting(section, "USER", crashPayload(round, 100 + a));
                WriteSetting(section, "Server", crashPayload(round, 200 + a));
            }
            if (!group.commit())
                return 2;
        }
        WriteSetting("Crash", "round", round);
        std::printf("%lld\n", static_cast<long long>(round));
        std::fflush(stdout);
    }
}
