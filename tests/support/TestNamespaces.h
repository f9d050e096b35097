#pragma once

#include "Harness.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

// Runs ip with the arguments; its exit code, -1 when it did not run.
int runIp(const QStringList &args, QString *output = nullptr);

// Network namespaces of one test, removed again at its end. Names carry the pid and a
// random part so that tests running at the same time never meet.
class TestNamespaces {
public:
    TestNamespaces();
    ~TestNamespaces();
    // Empty when namespaces cannot be made here (not root, no iproute2, not allowed).
    static QString unavailable();
    // Adds a namespace with its loopback up; returns its full name.
    QString add(const QString &role);
    // Runs ip inside a namespace ("ip -n NAME ..."); false (with a failure) when it fails.
    bool ip(const QString &ns, const QStringList &args);
    // Runs a program inside the namespace.
    bool exec(const QString &ns, const QStringList &command);
    // A veth pair between two namespaces with an address at each end, both up.
    bool link(const QString &a, const QString &ifA, const QString &addrA, const QString &b,
              const QString &ifB, const QString &addrB);

private:
    QString m_prefix;
    QStringList m_names;
};

// In a test or its SetUp: skipped where network namespaces cannot be made here (not root, no
// iproute2, not allowed), a failure under CI=true, as a harness that does not start is.
#define REQUIRE_NAMESPACES()                                                                       \
    do {                                                                                           \
        const std::string whyNot = TestNamespaces::unavailable().toStdString();                    \
        REQUIRE_HARNESS(whyNot.empty(), whyNot);                                                   \
    } while (false)

// Moves the calling thread into a namespace for one scope; sockets made meanwhile stay in it.
class EnterNamespace {
public:
    explicit EnterNamespace(const QString &name);
    ~EnterNamespace();
    bool ok() const { return m_ok; }

private:
    int m_home = -1;
    bool m_ok = false;
};

// Runs this test binary's tests that match the filter inside the namespace (ip netns exec,
// which gives them a mount namespace of their own and the namespace's /sys too), through
// the wrapper (setpriv to drop a right), with childVar set; one test must pass there, within
// timeoutMs.
void runChildTests(const QString &ns, const char *childVar, const QString &filter,
                   const QStringList &wrapper = {}, int timeoutMs = 120000);
// In such a child: whether it has a mount namespace of its own, not its parent test's.
bool ownMountNamespace(const char *childVar);
// A file's text with its blanks simplified (a sysctl, an interface's mtu); empty when it
// cannot be read.
QString readTrimmed(const QString &path);
// What a save of the TCP/IP values could change inside a network namespace, to compare
// before and after: the sysctls named below /proc/sys/net, or every one that can be read
// when none is named ("/proc/sys/net/..."), every interface's MTU ("mtu <interface>"), and
// every file, folder and link below the folders (its path: mode, owner, size and SHA-256, or
// a link's target).
std::map<QString, QString> networkSnapshot(const QStringList &folders,
                                           const QStringList &sysctls = {});
// What of the machine's own network settings a test of the TCP/IP values could touch: the
// page's sysctls, every interface's MTU, /etc/sysctl.d and /etc/ppp/peers (of all the
// machine's sysctls some change on their own).
std::map<QString, QString> hostNetworkSettings();
// The keys whose values differ between two snapshots (or that one of them lacks).
QStringList changedKeys(const std::map<QString, QString> &before,
                        const std::map<QString, QString> &after);

// The outer half of a test of the TCP/IP values: a network namespace of its own with a veth
// pair "ppp0" - "lan0", in which runChild runs the inner half; the machine's own network
// settings must be as they were afterwards. Skipped in the inner half itself (childVar set),
// and where namespaces cannot be made (REQUIRE_NAMESPACES).
class TcpipNamespaceTest : public ::testing::Test {
protected:
    TcpipNamespaceTest(const char *childVar, const QString &role)
        : m_childVar(childVar), m_role(role)
    {
    }
    void SetUp() override;
    void TearDown() override;
    void runChild(const QString &filter, const QStringList &wrapper = {}, int timeoutMs = 120000)
    {
        runChildTests(n, m_childVar, filter, wrapper, timeoutMs);
    }

    std::unique_ptr<TestNamespaces> m_ns;
    QString n;

private:
    const char *m_childVar;
    QString m_role;
    std::map<QString, QString> m_host;
};
