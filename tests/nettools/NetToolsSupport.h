/*
 * Shared base for the network tool tests. NetToolsTest loads the texts and replaces the sound
 * output before a test, and afterwards drops whatever fakes the test put into ProcessInstance.
 * RecordedBoxes stands in for the user, keeping each message box and answering at once.
 */
#pragma once

#include "TestEnv.h"
#include "TestNamespaces.h"

#include "platform/media/SoundOutput.h"
#include "platform/net/IcmpEcho.h"
#include "platform/net/NameResolver.h"
#include "platform/net/SocketLibrary.h"
#include "platform/system/EventWait.h"
#include "platform/system/ProcessInstance.h"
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
    // Installs itself for its lifetime. The destructor sets no sink instead of restoring an
    // earlier one, so two of these must not overlap.
    explicit RecordedBoxes(int16_t answerWith = 1) : m_answer(answerWith) { setMsgBoxSink(this); }
    ~RecordedBoxes() override { setMsgBoxSink(nullptr); }
    int16_t answer(const QString &text, int32_t style, const QString &title,
                   int32_t timeout) override
    {
        boxes << Box{text, style, title, timeout};
        return m_answer;
    }
    // In the order shown; a test may clear it between steps.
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
    // Destroys the fakes ProcessInstance owns, so raw pointers a derived fixture kept to them are
    // dead after this.
    void TearDown() override
    {
        resetSockets();
        ProcessInstance<SoundOutput>::reset();
        ProcessInstance<NameResolver>::reset();
        ProcessInstance<IcmpEcho>::reset();
        ProcessInstance<SocketLibrary>::reset();
        ProcessInstance<EventWait>::reset();
    }
    // Static and defined in the .cpp file, where the flag's header is included.
    static void resetSockets();
    QString text(int32_t n) const { return AppResources().LoadResString(n); }
    QString sprintf(int32_t n, const QVariantList &v) const { return AppResources().sprintf(n, v); }

    TestEnv m_env;
};
