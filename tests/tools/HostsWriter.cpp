// Rewrites a hosts list file round after round until it is killed, printing the number of
// each round once its write has returned.
#include "HostsCrashPayload.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    HostsList list;
    if (!list.open(QString::fromLocal8Bit(argv[1])))
        return 1;
    for (qint64 round = 1;; ++round) {
        while (list.count() > 0)
            list.remove(0);
        for (const QString &line : hostsCrashLines(round))
            list.add(line);
        QString error;
        if (!list.Hosts_write(&error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        std::printf("%lld\n", static_cast<long long>(round));
        std::fflush(stdout);
    }
}
