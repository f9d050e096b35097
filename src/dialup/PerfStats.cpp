#include "PerfStats.h"

#include "platform/store/PerfStatsSource.h"
#include "platform/store/RegistryStore.h"
#include "services/WinVersion.h"

#include <QString>

namespace {

constexpr uint32_t kFileNotFound = 2;
constexpr uint32_t kMoreData = 234;

const char *const kDialupList[] = {"Alignment",       "Buffer",        "BytesRecvd",  "BytesXmit",
                                   "ConnectSpeed",    "CRC",           "FramesRecvd", "FramesXmit",
                                   "Framing",         "Overrun",       "Runts",       "Timeout",
                                   "TotalBytesRecvd", "TotalBytesXmit"};

QString dialupName(const char *stat)
{
    return QStringLiteral("Dial-Up Adapter\\") + QLatin1String(stat);
}

// One 4-byte value of HKEY_DYN_DATA; the result of the read, 0 on success.
uint32_t readValue(const QString &key, const QString &name, uint32_t *out = nullptr)
{
    RegistryStore &store = RegistryStore::instance();
    const auto v = store.value(RegRoot::DynData, key, name);
    if (!v)
        return kFileNotFound;
    if (v->data.size() != 4)
        return kMoreData;
    if (out) {
        uint32_t x = 0;
        for (int i = 0; i < 4; ++i)
            x |= uint32_t(uint8_t(v->data[i])) << (8 * i);
        *out = x;
    }
    return 0;
}

// The 95/98/ME family, or a system whose version could not be read (0).
bool ninetyFamily()
{
    return WinVersion() <= 3;
}

} // namespace

void PerfStatsStart()
{
    if (!ninetyFamily())
        return;
    if (WinVersion() >= 1)
        PerfStatsSource::install();
    const QString startSrv = QStringLiteral("PerfStats\\StartSrv");
    const QString stopSrv = QStringLiteral("PerfStats\\StopSrv");
    const QString startStat = QStringLiteral("PerfStats\\StartStat");
    readValue(startSrv, QStringLiteral("KERNEL"));
    readValue(startStat, QStringLiteral("KERNEL\\CPUUsage"));
    readValue(stopSrv, QStringLiteral("KERNEL"));
    readValue(startSrv, QStringLiteral("DIAL-UP Adapter"));
    for (const char *stat : kDialupList)
        readValue(startStat, dialupName(stat));
    readValue(stopSrv, QStringLiteral("DIAL-UP Adapter"));
}

void PerfStatsStop()
{
    if (!ninetyFamily())
        return;
    const QString stopStat = QStringLiteral("PerfStats\\StopStat");
    readValue(stopStat, QStringLiteral("KERNEL\\CPUUsage"));
    for (const char *stat : kDialupList)
        readValue(stopStat, dialupName(stat));
}

uint32_t ReadPerfStats(PerfStatsRecord &record)
{
    record = PerfStatsRecord{};
    static const QString key = QStringLiteral("PerfStats\\StatData");
    struct Read {
        const char *stat;
        PerfStatsRecord::Index index;
    };
    static constexpr Read kOrder[] = {
        {"Buffer", PerfStatsRecord::Buffer},
        {"BytesRecvd", PerfStatsRecord::BytesRecvd},
        {"BytesXmit", PerfStatsRecord::BytesXmit},
        {"ConnectSpeed", PerfStatsRecord::ConnectSpeed},
        {"CRC", PerfStatsRecord::CRC},
        {"Alignment", PerfStatsRecord::Alignment},
        {"FramesRecvd", PerfStatsRecord::FramesRecvd},
        {"FramesXmit", PerfStatsRecord::FramesXmit},
        {"Framing", PerfStatsRecord::Framing},
        {"Overrun", PerfStatsRecord::Overrun},
        {"Runts", PerfStatsRecord::Runts},
        {"Timeout", PerfStatsRecord::Timeout},
        {"TotalBytesRecvd", PerfStatsRecord::TotalBytesRecvd},
        {"TotalBytesXmit", PerfStatsRecord::TotalBytesXmit},
    };
    if (!RegistryStore::instance().keyExists(RegRoot::DynData, key))
        return kFileNotFound;
    // The names are made once: this runs on every measurement tick.
    static const QList<QString> names = [] {
        QList<QString> n;
        for (const Read &r : kOrder)
            n << dialupName(r.stat);
        return n;
    }();
    uint32_t result = 0;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const Read &r = kOrder[i];
        const uint32_t rc = readValue(key, names[i], &record.value[r.index]);
        record.read[r.index] = rc == 0;
        if (rc != 0) {
            record.value[r.index] = 0;
            result |= rc;
        }
    }
    return result;
}
