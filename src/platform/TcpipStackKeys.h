#pragma once

#include "platform/LiveKeys.h"
#include "platform/PppDialup.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The TCP/IP keys below HKEY_LOCAL_MACHINE as a view of the Linux network stack, for every
// Windows family at once. The adapter lists ("Enum\Root\Net", the network cards, the TCP/IP
// adapters, with the Bindings, Driver and class keys that lead to an adapter's values) list
// the machine's interfaces from the sys root's class/net, ppp links first, loopback left
// out, each under its interface name. The values read and write the kernel's own:
//
//   value                                 kernel
//   DefaultTTL                            net.ipv4.ip_default_ttl
//   PMTUDiscovery, EnablePMTUDiscovery    net.ipv4.ip_no_pmtu_disc, inverted
//   PMTUBlackHoleDetect, EnablePMTUBHDetect  net.ipv4.tcp_mtu_probing
//   DefaultRcvWindow, TcpWindowSize       the default of net.ipv4.tcp_rmem (at least 4096);
//                                         TcpWindowSize is not set while that is the
//                                         kernel's own default, and deleting it restores it
//   MaxMTU, MTU, IPMTU of an adapter      the interface's MTU (MaxMSS: MTU - 40)
//   NdisWan IPMTU                         the MTU of the ppp links (stored without one):
//                                         reads the first one's; written as read it
//                                         changes none, changed it sets them all
//
// Every other value stays stored. Values are read in the types of their family (Windows
// 95 numbers, 98/ME texts, NT numbers). A group of changes lands whole: the kernel values,
// then the drop-in file of the sysctl folder that keeps them for the next start and the
// "mtu" option of a ppp link's peer file; when one of them fails, the others are set back.
// Of two writes to one kernel value in a group, the one that changes it counts.
class TcpipStackKeys : public LiveKeys {
public:
    struct Options {
        // proc: the sysctls below its sys/; sys: the interfaces below its class/net; peers
        // and run: a ppp link's peer file. With the system's /sys an MTU is set through
        // the kernel's call (SIOCSIFMTU), else in the interface's mtu file.
        PppRoots roots;
        QString sysctlFolder = QStringLiteral("/etc/sysctl.d");
        // Whether the process may change network settings; CAP_NET_ADMIN when empty.
        std::function<bool()> mayChange;
        // The family the values' types follow; the program's when empty.
        std::function<int()> family;
        // The text of an IPMTU choice of a Windows 98/ME adapter (1500, 1000, 576); the
        // number when empty.
        std::function<QString(int)> choiceText;
        // Changes are recorded (simRecord) and kept in memory; the system is left alone.
        bool recordOnly = false;
    };

    // The drop-in file the view owns in the sysctl folder.
    static constexpr const char *kDropInName = "60-brontel-tcpip.conf";
    // The default of net.ipv4.tcp_rmem when nothing sets it, and its least value.
    static constexpr int kKernelRcvDefault = 131072;
    static constexpr int kKernelRcvLeast = 4096;

    TcpipStackKeys();
    explicit TcpipStackKeys(Options options);

    const Options &options() const { return m_options; }
    QString dropInFile() const;

    // One network interface as the lists show it: a ppp link is of the ppp type or named
    // "ppp" and a number; the lists hold the ppp links first, each group by interface index.
    struct Interface {
        QString name;
        bool ppp = false;
        int index = 0;
    };
    QList<Interface> interfaces() const;
    // The ppp link whose MTU the NdisWan IPMTU reads; empty without one.
    QString firstPppLink() const;

    Refusal changeRefusal() override;
    std::optional<bool> keyExists(const QString &path) override;
    std::optional<QStringList> subkeyNames(const QString &path) override;
    QStringList valueNames(const QString &path) override;
    bool servesValue(const QString &path, const QString &name) override;
    std::optional<RegValue> value(const QString &path, const QString &name) override;
    bool setValue(const QString &path, const QString &name, const RegValue &value,
                  QString &error) override;
    bool deleteValue(const QString &path, const QString &name, QString &error) override;
    void beginGroup() override;
    bool commitGroup(QString &error) override;
    void undoGroup() override;
    void dropGroup() override;

    // The kinds of key the view has (in the source file).
    enum class Place;

private:
    struct Where;
    // A kernel value a group sets: a sysctl by its name, or "if/<name>" for an MTU.
    struct Change {
        QString target;
        QString value;
        bool changes = false; // differs from the value in force
        bool unset = false;   // back to the kernel's default (no line in the drop-in)
    };
    struct FileBefore {
        QString path;
        std::optional<QByteArray> content; // nullopt: the file was not there
    };

    Where where(const QString &path) const;
    int family() const;
    std::optional<QString> kernel(const QString &target) const;
    bool writeKernel(const QString &target, const QString &value, QString &error);
    std::optional<int> number(const QString &target) const;
    // The changes of one write, added to the group.
    bool plan(const Where &w, const QString &name, std::optional<int64_t> value, QString &error);
    void add(const QString &target, const QString &value, bool unset = false);
    bool land(QString &error);
    bool persist(QString &error);
    bool writeFile(const QString &path, const QByteArray &content, QString &error);
    void restore();

    Options m_options;
    bool m_inGroup = false;
    QList<Change> m_group;
    QString m_groupError; // a write of the group that was refused
    // What the last group changed, for undoGroup.
    QList<std::pair<QString, QString>> m_kernelBefore;
    QList<FileBefore> m_filesBefore;
    // recordOnly: the kernel values as changed.
    QHash<QString, QString> m_recorded;
};
