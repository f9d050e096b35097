#pragma once

#include "DialupBackend.h"
#include "FolderWatch.h"
#include "PppLinks.h"
#include "platform/system/Clock.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

// One network interface as the address list shows it.
struct PppInterface {
    QString name;
    bool up = false;
    bool pointToPoint = false;
    QString address; // IPv4
    QString peer;    // IPv4 of the other end of a point-to-point link
    bool hasIpv6 = false;
};

// Dial-up over pppd: the peer files are the phonebook, running pppd links with their ppp
// interfaces are the connections (state 2 while pppd runs and its interface has no address
// yet, 8192 while it has one, 8193 while the link ends). A connection's handle is the pid
// of its pppd. Each enumeration looks at the links anew; the counters, the adapter totals and
// the connected state that follow it read the links it found, and a handle it did not find
// is looked for anew.
class PppDialup : public DialupBackend {
public:
    struct Options {
        PppRoots roots;
        QString pppd = QStringLiteral("/usr/sbin/pppd");
        int64_t dialLimitMs = 90000;
        // The clock: file times are compared with its wall time, to tell whether a pid file,
        // the run folder or a process's /proc folder changed since it was read; rates go by
        // its steady time. The program's clock when empty.
        std::shared_ptr<Clock> clock;
        // The interface list; when empty, each link's interface is asked for by name.
        std::function<QList<PppInterface>()> interfaces;
        // Sends a signal to a pid that was checked to be a live pppd; 0 on success. The
        // default checks again through a pid file descriptor before it signals.
        std::function<int(int pid, int signal)> sendSignal;
        // Opens a peer file for editing; the desktop's opener when empty.
        std::function<bool(const QString &path)> openFile;
        // The run folder is watched (inotify), and a pid file is looked at again only after
        // the watch saw a change to it; without the watch, or where the system offers none,
        // each pid file's stamp is looked at on every scan.
        bool watchRunFolder = true;
    };

    PppDialup();
    explicit PppDialup(Options options);
    ~PppDialup() override;

    const Options &options() const { return m_options; }
    // One interface of the running system by name: flags and IPv4 addresses through the
    // interface requests, IPv6 from the address table below the proc root.
    std::optional<PppInterface> systemInterface(const QString &name);

    uint32_t open() override;
    uint32_t close() override;
    uint32_t connections(QList<DialupConnectionInfo> &out, bool fresh) override;
    uint32_t connection(uint32_t handle, DialupConnectionInfo &out) override;
    uint32_t hangUp(uint32_t handle) override;
    uint32_t entries(const QString &phonebook, QList<DialupEntryInfo> &out) override;
    uint32_t entry(const QString &phonebook, const QString &name, DialupEntryInfo &out) override;
    uint32_t dial(const QString &phonebook, const DialupDialRequest &request,
                  uint32_t &handle) override;
    uint32_t createEntry(const QString &phonebook) override;
    uint32_t editEntry(const QString &phonebook, const QString &name) override;
    uint32_t statistics(uint32_t handle, StatisticsRecord &out) override;
    uint32_t lineStatistics(LineStatistics &out) override;
    ConnectedState connectedState(uint32_t &flags, QString &name) override;

    // pppd's exit status as a dial-up code.
    static uint32_t dialCodeForExit(int status);

private:
    const Clock &clock() const;
    struct Link {
        int pid = 0;
        QString interface;
        QString entryName;
        QString deviceType;
        QString deviceName;
        uint32_t speed = 0;
        uint32_t state = 0;
        QString address;
        QString peer;
        bool hasAddress = false;
        bool ending = false; // signalled by us
        QString pidFile;     // the interface's own pid file
    };
    // What stat tells of a file, to see whether it changed since it was read.
    struct Stamp {
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t size = -1;
        int64_t mtimeNs = 0;
        int64_t ctimeNs = 0;
        bool operator==(const Stamp &) const = default;
    };
    // A ppp pid file of the run folder and what it names, kept while the watch sees no
    // change to it (without a watch: while its stamp stays and was settled when read).
    struct RunFile {
        QString name;
        bool own = false; // "ppp-<link>.pid", the link's own pid file
        QString path;
        QByteArray nativePath;
        Stamp stamp;
        bool kept = false;
        bool current = false; // looked at since the watch last saw a change to it
        int pid = 0;          // 0 when the file names no pid
        QString interface;
    };
    // What a pid's process was when last looked at, kept while its /proc folder keeps its
    // stamp: a pid taken by another process gets a new folder.
    struct Known {
        Stamp proc;
        bool procKept = false;
        bool pppd = false;
        uint64_t scan = 0;   // the scan that last listed the pid
        bool wasUp = false;  // seen with an address
        bool ending = false; // signalled by us
        QByteArray cmdline;
        QString entryName;
        QString deviceType;
        QString deviceName;
        uint32_t speed = 0;
    };

    void scan();
    static bool stampOf(const char *nativePath, Stamp &out);
    void readRunFolder(int64_t nowMs);
    void readRunFile(RunFile &f, int64_t nowMs);
    // What is known of the pid's process (null when it has none), its command line read
    // again only when the process could have changed since the last scan.
    Known *knownPppd(int pid, int64_t nowMs);
    std::optional<PppInterface> systemInterface(const QString &name,
                                                std::optional<QByteArray> &inet6);
    const Link *findLink(uint32_t handle);
    DialupConnectionInfo infoOf(const Link &l) const;
    void publish(); // m_infos from m_links
    void readInterfaceList();
    bool livePppd(int pid, QByteArray *cmdline) const;
    QString systemPath(const QString &absolute) const;
    QString readSmall(const QString &path) const;
    bool peerFile(const QString &name, QString *path) const;
    DialupEntryInfo entryInfo(const QString &name, const QString &path) const;
    // The kernel's interface table, read once for the counters of every link.
    QByteArray readNetDev() const;
    bool readStatistics(const Link &l, StatisticsRecord &out, const QByteArray &netDev) const;
    int64_t connectedForMs(const Link &l) const;

    Options m_options;
    QList<Link> m_links;                 // of the last scan
    QList<DialupConnectionInfo> m_infos; // what the links show
    QList<PppInterface> m_interfaceList; // the list of the last scan, by name
    QHash<QString, qsizetype> m_interfaceAt;
    bool m_haveSnapshot = false;
    QHash<int, Known> m_known;
    QHash<int, StatisticsRecord> m_lastSeen; // for the adapter totals
    StatisticsRecord m_retired;
    uint64_t m_rateRx = 0;
    int64_t m_rateAt = -1;
    uint32_t m_rate = 0;
    int m_socket = -1; // for the interface requests
    // The ppp pid files of the run folder, listed again when the folder's stamp changes or
    // was too recent to tell.
    Stamp m_runStamp;
    bool m_runKept = false;
    QList<RunFile> m_runFiles;
    FolderWatch m_runWatch;
    bool m_runWatchTried = false;
    Stamp m_runWatched;      // the folder the watch was set on (device and inode)
    QByteArray m_runNative;  // the run root as the file system names it
    QByteArray m_procPrefix; // the proc root and "/", likewise
    uint64_t m_scans = 0;
};
