// set_setting SECTION NAME VALUE: stores a text setting below "Software\Brontel" in the
// store BRONTEL_REGISTRY names ("" as SECTION is the root key).
#include "app/RunConfiguration.h"
#include "services/SettingsStore.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    installBackends(RunConfiguration::fromEnvironment());
    if (argc != 4) {
        std::fprintf(stderr, "usage: set_setting SECTION NAME VALUE\n");
        return 2;
    }
    WriteSetting(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]),
                 QString::fromLocal8Bit(argv[3]));
    return 0;
}
