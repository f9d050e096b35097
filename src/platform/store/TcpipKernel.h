#pragma once

#include "platform/dialup/PppLinks.h"
#include "platform/store/FolderFiles.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

// The kernel's TCP/IP values that the tuning page sets, and a save of them that lands whole:
// the kernel values, then the drop-in file of the sysctl folder that keeps them for the next
// start and the "mtu" option of a ppp link's peer file; when one part fails the others are
// set back. Those two files are edited byte for byte, each reached through its folder
// without following a link (FolderFiles), and taken back only while they are as the save
// left them. The program lands a save itself where it may (TcpipStackKeys); a user without the
// right hands it as a change set to the helper (brontel-tcpip), which checks every line of it
// against this system and lands it as root. What may be set:
//
//   target                     value
//   net.ipv4.ip_default_ttl    1 to 255
//   net.ipv4.ip_no_pmtu_disc   0 to 3
//   net.ipv4.tcp_mtu_probing   0 to 2
//   net.ipv4.tcp_rmem          a default (the receive window) of 4096 up to net.core.rmem_max,
//                              or the one in force; min and max are widened to hold it
//   if/<interface>             the MTU of a listed interface, 68 to 65535
class TcpipKernel {
public:
    struct Options {
        // roots.proc: the sysctls below its sys/; roots.sys: the interfaces below its
        // class/net (the system's own /sys takes an MTU through the kernel's call,
        // SIOCSIFMTU; another one has it in the interface's mtu file); roots.peers: the ppp
        // peer files; roots.run: the pid files of the pppd links; sysctl: the folder of the
        // drop-in file.
        PppRoots roots;
        QString sysctl = QStringLiteral("/etc/sysctl.d");
        // Set: a write is told to it ("target = value") and kept in memory; the system and
        // its files are left alone.
        std::function<void(const QString &)> record;
    };
    // A kernel value a save sets.
    struct Change {
        QString target;
        QString value;        // tcp_rmem: min, default and max
        bool changes = false; // differs from the value in force
        bool unset = false;   // back to the kernel's default (no line in the drop-in)
        QString peer;         // an MTU of a ppp link: the name of the link's peer file
    };
    // One network interface as the lists show it: a ppp link is of the ppp type or named
    // "ppp" and a number.
    struct Interface {
        QString name;
        bool ppp = false;
        int index = 0;
    };

    // The drop-in file in the sysctl folder.
    static constexpr const char *kDropInName = "60-brontel-tcpip.conf";
    // The largest peer file or drop-in a save reads.
    static constexpr int64_t kMaxFile = 1024 * 1024;
    // The default of net.ipv4.tcp_rmem when nothing sets it, and its least value.
    static constexpr int kRcvDefault = 131072;
    static constexpr int kRcvLeast = 4096;
    static constexpr const char *kTtl = "net.ipv4.ip_default_ttl";
    static constexpr const char *kNoPmtuDisc = "net.ipv4.ip_no_pmtu_disc";
    static constexpr const char *kMtuProbing = "net.ipv4.tcp_mtu_probing";
    static constexpr const char *kRmem = "net.ipv4.tcp_rmem";
    // The target of an interface's MTU.
    static QString mtuTarget(const QString &iface) { return QStringLiteral("if/") + iface; }
    // The interface of an MTU's target; empty for a sysctl.
    static QString mtuInterface(const QString &target);

    TcpipKernel() : TcpipKernel(Options{}) {}
    explicit TcpipKernel(Options options) : m_options(std::move(options)) {}

    const Options &options() const { return m_options; }
    QString dropInFile() const;

    // The interfaces of class/net by their exact names, ppp links first, each group by
    // interface index; loopback and names a registry key cannot hold are left out.
    QList<Interface> interfaces() const;

    // The value in force; nullopt when it cannot be read.
    std::optional<QString> read(const QString &target) const;
    bool write(const QString &target, const QString &value, QString &error);
    // The change that sets the target to the value, checked by the table above (the
    // interface aside; unset: tcp_rmem back to the kernel's default, not checked), with the
    // value as written and whether it differs from the one in force. nullopt with the
    // reason, and for a receive window above net.core.rmem_max the limit in *limit.
    std::optional<Change> change(const QString &target, int64_t value, bool unset, QString &error,
                                 int64_t *limit = nullptr) const;

    // Lands the changes: on failure the ones made are set back (false, with the reason).
    // What undo() needs to take a landed save back is kept until forget() or the next land.
    // Before a save changes an MTU, the MTU of every interface is noted: taking it back
    // restores each one that changed since (a link on a device follows the device's MTU).
    bool land(const QList<Change> &changes, QString &error);
    // False (with the reason) when a file was changed after the save: it is left as it is.
    bool undo(QString *error = nullptr);
    void forget();

    // The change set the helper is given on its standard input: a first line, a line for
    // each change, a last line; nothing else. readChangeSet checks it against this system:
    // its form and size, every target and value by the table above, every interface among
    // the listed ones, every peer the peer file of its ppp link's pppd (a regular file of the
    // peers folder that takes the option), and the drop-in a regular file where there is one.
    static constexpr int kMaxChangeSet = 16384;
    static QByteArray changeSet(const QList<Change> &changes);
    bool readChangeSet(const QByteArray &text, QList<Change> &changes, QString &error) const;

private:
    // A file the save wrote or removed, and what it was before.
    struct FileBefore {
        QString folder;
        QString name;
        std::optional<QByteArray> content; // nullopt: the file was not there
        FolderFiles::Stat was;
        std::optional<FolderFiles::Stat> now; // the file the save left; nullopt: removed
        QByteArray written;
    };
    QString file(const QString &target) const;
    // tcp_rmem with that default window, min and max as in force widened to hold it;
    // nullopt when tcp_rmem cannot be read.
    std::optional<QString> receiveBuffer(int64_t window) const;
    // Whether the target may take the value by the table above; false with the reason.
    bool allows(const QString &target, int64_t value, QString &error, int64_t *limit) const;
    bool persist(const QList<Change> &changes, QString &error);
    // Writes the file (nullopt: removes it) where the save read it as before (present:
    // the file read; nullptr: none), noting what undo() needs.
    bool putFile(FolderFiles &files, const QString &name, const FolderFiles::Stat *present,
                 const QByteArray &before, const std::optional<QByteArray> &content,
                 QString &error);
    // Takes one file back, unless it was changed after the save.
    static bool restore(const FileBefore &file, QString &error);
    // The MTU of every interface of class/net.
    QList<std::pair<QString, QString>> mtus() const;
    // Sets back each MTU that changed since the save noted it.
    void restoreMtus();

    Options m_options;
    // What the last save changed, for undo().
    QList<std::pair<QString, QString>> m_kernelBefore;
    QList<std::pair<QString, QString>> m_mtusBefore;
    QList<FileBefore> m_filesBefore;
    // Recording: the values as written.
    QHash<QString, QString> m_recorded;
};
