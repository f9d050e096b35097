#pragma once

#include "TestEnv.h"

#include "platform/EventWait.h"
#include "platform/IcmpEcho.h"
#include "platform/NameResolver.h"
#include "platform/ProcessInstance.h"
#include "platform/SocketLibrary.h"
#include "platform/SoundOutput.h"
#include "services/Resources.h"
#include "ui/MsgBox.h"

#include <QCoreApplication>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <random>

// Records every message box and answers it with the given code.
class RecordedBoxes : public MsgBoxSink {
public:
    struct Box {
        QString text;
        int32_t style;
        QString title;
        int32_t timeout;
    };
    explicit RecordedBoxes(int16_t answerWith = 1) : m_answer(answerWith) { setMsgBoxSink(this); }
    ~RecordedBoxes() override { setMsgBoxSink(nullptr); }
    int16_t answer(const QString &text, int32_t style, const QString &title,
                   int32_t timeout) override
    {
        boxes << Box{text, style, title, timeout};
        return m_answer;
    }
    QList<Box> boxes;

private:
    int16_t m_answer;
};

// Each test: its own HOME and registry, the English texts, recorded sounds, and the socket
// layer's flag cleared.
class NetToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppResources().Load(appDir() + "/BR_English.rcc");
        ProcessInstance<SoundOutput>::set(std::make_unique<RecordingSoundOutput>());
        resetSockets();
    }
    void TearDown() override
    {
        resetSockets();
        ProcessInstance<SoundOutput>::reset();
        ProcessInstance<NameResolver>::reset();
        ProcessInstance<IcmpEcho>::reset();
        ProcessInstance<SocketLibrary>::reset();
        ProcessInstance<EventWait>::reset();
    }
    static void resetSockets();
    QString text(int32_t n) const { return AppResources().LoadResString(n); }
    QString sprintf(int32_t n, const QVariantList &v) const { return AppResources().sprintf(n, v); }

    TestEnv m_env;
};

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
