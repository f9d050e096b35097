#pragma once

#include "ScriptedPop3Server.h"
#include "TestEnv.h"

#include "mail/cPOP3Mailkonto.h"
#include "nettools/ToolDial.h"
#include "services/AppState.h"
#include "services/Resources.h"
#include "services/ScramblePassword.h"
#include "ui/MsgBox.h"

#include <gtest/gtest.h>

#include <functional>

// Records every message box and answers it with the next queued answer, else OK.
class RecordingBoxes : public MsgBoxSink {
public:
    struct Box {
        QString text;
        int32_t style;
        QString title;
        int32_t timeout;
    };
    QList<Box> boxes;
    QList<int16_t> answers;
    std::function<void(const Box &)> whileOpen;

    int16_t answer(const QString &text, int32_t style, const QString &title,
                   int32_t timeout) override
    {
        boxes.append({text, style, title, timeout});
        if (whileOpen)
            whileOpen(boxes.last());
        return answers.isEmpty() ? int16_t(1) : answers.takeFirst();
    }
};

// Online state and dialling as the test sets them. A dialled connection is "Provider"; the
// connection monitor sees it end at the next wait. Questions go to the message box.
struct FakeToolLine : ToolDialLine {
    bool isOnline = true;
    int16_t dialResult = 0;
    int connections = 0;
    QStringList log;
    bool online() override { return isOnline; }
    int16_t dial(const QString &entry) override
    {
        log << "dial " + entry + (RunningSettings().StatusON ? " on" : " off");
        if (dialResult == 0) {
            connections = 1;
            isOnline = appState().OnlineFlag = true;
        }
        return dialResult;
    }
    int16_t count() override { return int16_t(connections); }
    void hangUp(int32_t) override
    {
        log << "hangUp";
        connections = 0;
        isOnline = false;
    }
    QString entryName(int32_t) override { return "Provider"; }
    void wait(int32_t) override
    {
        if (connections == 0)
            appState().OnlineFlag = false;
    }
    int16_t ask(const QString &text, int32_t style, const QString &title) override
    {
        return ShowMsgBox(text, style, title, 0);
    }
};

// The English texts, recording boxes, a fresh application state and a scripted POP3 server
// that every client reaches.
class MailTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProcessInstance<AppState>::reset();
        AppResources().Load(appDir() + "/BR_English.rcc");
        ASSERT_FALSE(AppResources().LoadResString(1212).isEmpty());
        setMsgBoxSink(&boxes);
        ASSERT_TRUE(server.isListening());
        cPOP3Mailkonto::setServicePort(server.port());
    }
    void TearDown() override
    {
        setMsgBoxSink(nullptr);
        cPOP3Mailkonto::setServicePort(110);
        ProcessInstance<AppState>::reset();
    }

    static QString text(int32_t id) { return AppResources().LoadResString(id); }

    clsKonto &addAccount(const QString &name, const QString &user, const QString &password,
                         bool on = true, bool verified = true)
    {
        ColKonto &accounts = MailAccounts();
        clsKonto &a = accounts.Add(QString::number(accounts.Count() + 1));
        a.Bezeichnung = name;
        a.PopEin = on;
        a.PopVerify = verified;
        a.UserName = user;
        a.UserPass = scrambleToStoredForm(password, user);
        a.PopServer = QStringLiteral("127.0.0.1");
        a.PopPort = 110;
        return a;
    }

    // Three accounts: Work with two messages, Club with a wrong password, Home with none.
    void threeAccounts()
    {
        server.boxes["anna"] = {"pw1",
                                {"Subject: Hello\r\nFrom: Bernd Kurz <b@example.org>\r\n\r\nx\r\n",
                                 "From: <only@example.org>\r\n\r\ny\r\n"}};
        server.boxes["club"] = {"right", {}};
        server.boxes["home"] = {"pw3", {}};
        addAccount("Work", "anna", "pw1");
        addAccount("Club", "club", "wrong");
        addAccount("Home", "home", "pw3");
    }

    FakeToolLine &line() { return *static_cast<FakeToolLine *>(m_line.get()); }

    RecordingBoxes boxes;
    ScopedInstance<ToolDialLine> m_line{std::make_unique<FakeToolLine>()};
    ScriptedPop3Server server;
    TestEnv env;
};
