#pragma once

#include "platform/dialup/PppLinks.h"
#include "platform/store/LiveKeys.h"
#include "platform/store/TcpipKernel.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QProcess;

// The TCP/IP keys below HKEY_LOCAL_MACHINE as a view of the Linux network stack, for every
// Windows family at once. The adapter lists ("Enum\Root\Net", the network cards, the TCP/IP
// adapters, with the Bindings, Driver and class keys that lead to an adapter's values) list
// the machine's interfaces from the sys root's class/net, ppp links first, loopback left
// out, each under its interface name. The values read and write the kernel's own
// (TcpipKernel):
//
//   value                                 kernel
//   DefaultTTL                            net.ipv4.ip_default_ttl
//   PMTUDiscovery, EnablePMTUDiscovery    net.ipv4.ip_no_pmtu_disc, inverted
//   PMTUBlackHoleDetect, EnablePMTUBHDetect  net.ipv4.tcp_mtu_probing
//   DefaultRcvWindow, TcpWindowSize       the default of net.ipv4.tcp_rmem (at least 4096, at
//                                         most net.core.rmem_max); TcpWindowSize is not set
//                                         while that is the kernel's own default, and
//                                         deleting it restores it
//   MaxMTU, MTU, IPMTU of an adapter      the interface's MTU (MaxMSS: MTU - 40)
//   NdisWan IPMTU                         the MTU of the ppp links (stored without one):
//                                         reads the first one's; written as read it
//                                         changes none, changed it sets them all
//
// Every other value stays stored. Values are read in the types of their family (Windows
// 95 numbers, 98/ME texts, NT numbers). A group of changes lands whole (TcpipKernel::land);
// of two writes to one kernel value in a group, the one that changes it counts. A process
// that has the right (CAP_NET_ADMIN and a sysctl folder it may write) lands it itself; any
// other hands it (LiveKeys::ask) to the helper program, started through the launcher
// (pkexec), which asks the desktop for the administrator's right; the program goes on
// meanwhile.
class TcpipStackKeys : public LiveKeys {
public:
    struct Options {
        // proc: the sysctls below its sys/; sys: the interfaces below its class/net (the
        // system's /sys takes an MTU through the kernel's call); peers and run: a ppp link's
        // peer file.
        PppRoots roots;
        QString sysctlFolder = QStringLiteral("/etc/sysctl.d");
        // Whether the process may change network settings; CAP_NET_ADMIN when empty.
        std::function<bool()> mayChange;
        // Without that right the changes go to the helper, started by the launcher (a program
        // on the PATH or a path) with its path as the argument: the helper's path, absolute
        // or from the program's folder. No launcher: such a process cannot change the values.
        QString launcher;
        QString helper;
        // The helper the build made, from the program's folder there: taken where the
        // installed one is not (a run from the build folder).
        QString builtHelper;
        // How long the launcher may take to answer (the desktop asks for the password
        // first): then it is ended, and nothing changes.
        int answerLimitMs = 10 * 60 * 1000;
        // The family the values' types follow; the program's when empty.
        std::function<int()> family;
        // The text of an IPMTU choice of a Windows 98/ME adapter (1500, 1000, 576); the
        // number when empty.
        std::function<QString(int)> choiceText;
        // Changes are recorded (simRecord) and kept in memory; the system is left alone.
        bool recordOnly = false;
    };

    using Interface = TcpipKernel::Interface;

    TcpipStackKeys();
    explicit TcpipStackKeys(Options options);
    ~TcpipStackKeys() override;

    const Options &options() const { return m_options; }
    QString dropInFile() const { return m_kernel.dropInFile(); }
    // The launcher found (on the PATH for a name), empty when missing; the helper's
    // absolute path (the installed one when neither is there).
    QString launcherPath() const;
    QString helperPath() const;

    // The interfaces as the lists show them (TcpipKernel::interfaces), read once while a
    // Reading lives; listings() counts how often they were read.
    QList<Interface> interfaces() const;
    int listings() const { return m_listings; }
    // The ppp link whose MTU the NdisWan IPMTU reads; empty without one.
    QString firstPppLink() const;

    Refusal changeRefusal() override;
    Refusal lastRefusal() override { return m_lastRefusal; }
    void beginReading() override;
    void endReading() override;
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
    bool asks() override;
    bool ask(std::function<void(const Answer &)> answered, QString &error) override;
    bool takesLanded() const override { return m_adopted; }
    bool asking() const override { return m_request != nullptr; }
    void abandonRequest() override;

    // The kinds of key the view has (in the source file).
    enum class Place;

private:
    struct Where;
    using Change = TcpipKernel::Change;

    Where where(const QString &path) const;
    int family() const;
    std::optional<int> number(const QString &target) const;
    // Whether the process may change network settings; whether it lands changes itself.
    bool hasRight() const;
    bool direct() const;
    // The changes of one write, added to the group.
    bool plan(const Where &w, const QString &name, std::optional<int64_t> value, QString &error);
    bool add(const QString &target, int64_t value, QString &error, bool unset = false);
    bool land(QString &error);
    // The peer file of each ppp link whose MTU the group sets.
    void namePeers();
    // A write outside a group: its changes land alone and stay.
    bool landAlone(QString &error);
    // Whether the values cannot be changed now (changeRefusal), with the reason and refusal.
    bool refusedNow(QString &error);
    // A group that failed before it landed: the reason, and the refusal when it is one.
    bool refuse(const QString &error, QString &out, Refusal refusal = {});

    // The request's helper (the launcher, until the desktop has given the right).
    struct Request;
    void helperOutput(Request *r);
    // started: the launcher ran (else it could not be started).
    void helperEnded(Request *r, bool started);
    void noAnswer(Request *r);
    // The helper has landed the group: the answer's handler takes it.
    void helperLanded();
    // The word to a helper that landed: keep the changes or take them back. The request ends.
    void endRequest(bool keep);
    // A helper told to take back what it landed has ended: the second answer.
    void takenBack(Request *r);
    // Ends the request and tells its answer.
    void answer(const Answer &a);
    // Requests that have ended, with helpers that may still run: gone once these have.
    void sweep();

    Options m_options;
    TcpipKernel m_kernel;
    bool m_inGroup = false;
    QList<Change> m_group;
    QString m_groupError; // a write of the group that was refused
    Refusal m_lastRefusal;
    std::unique_ptr<Request> m_request;
    std::vector<std::unique_ptr<Request>> m_ended;
    // Inside a handler of a request's signals: no request is deleted.
    int m_handling = 0;
    // While the answer's handler runs, the group that begins takes the landed changes
    // (adopted); committed once the store's part is to be committed.
    bool m_adoptable = false;
    bool m_adopted = false;
    bool m_adoptedCommitted = false;
    int m_readings = 0;
    mutable std::optional<QList<Interface>> m_listing;
    mutable int m_listings = 0;
};
