#pragma once

#include "Pop3ReplyBuffer.h"
#include "cPOP3EMail.h"

#include "platform/net/TcpClientControl.h"

#include <QByteArray>
#include <QEventLoop>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <array>
#include <cstdint>
#include <memory>

// One POP3 mailbox client: logs in to one server over a TCP client control of its own, asks
// for the mailbox status and message headers, and logs off. Every wait for a reply processes
// window messages and gives up after 7 seconds; a client that timed out has closed its
// connection and fails every later read at once.
//
// Errors are program errors 0x80040000 + k with the source "Pop3MailKonto". After an error
// the client keeps its state (a failed Login leaves the connection open).
class cPOP3Mailkonto : public QObject {
    Q_OBJECT
public:
    static constexpr int32_t kReplyWaitMs = 7000;

    cPOP3Mailkonto();
    // Stops a wait of its own still running, logs off when logged in, ends the connection.
    ~cPOP3Mailkonto() override;

    void LogOff();
    bool Login();
    std::unique_ptr<cPOP3EMail> GetMail(int32_t MailNr, bool bRemove);
    bool DeleteMail(int32_t MailNr);
    // nullptr when not logged in.
    std::unique_ptr<cPOP3EMail> GetTop(int32_t MailNr, int32_t Rows);
    bool CheckForPendingMail(int32_t &AnzMail, int32_t &SizeMail);
    void VBSCheckForPendingMail(QVariant &AnzMail, QVariant &SizeMail);
    // Number and size of every message: one pair per message.
    bool GetMailList(QList<std::array<int32_t, 2>> &MailStat);

    // The four texts keep their values while the client is logged in.
    QString Password() const { return m_password; }
    void setPassword(const QString &v);
    QString UserName() const { return m_userName; }
    void setUserName(const QString &v);
    QString KtoName() const { return m_ktoName; }
    void setKtoName(const QString &v);
    QString ServerName() const { return m_serverName; }
    void setServerName(const QString &v);
    // Taken only while the client has no socket yet; the client owns it from then on.
    TcpClientControl *WSockCtrl() const { return m_sock; }
    void setWSockCtrl(TcpClientControl *control);

    bool loggedIn() const { return m_loggedIn; }
    // Whether a wait timed out or the server ended the connection: nothing more comes.
    bool sessionEnded() const { return m_timedOut; }
    // Whether the session runs over TLS (the server offered STLS).
    bool encrypted() const { return m_sock && m_sock->IsEncrypted(); }

    // The port every client connects to: 110; tests point it at their own server.
    static int32_t servicePort();
    static void setServicePort(int32_t port);

signals:
    void OnProgress(double percentageComplete);

private:
    [[noreturn]] void raise(uint32_t k, const QString &description) const;
    void attach(TcpClientControl *control);
    void onDataArrival();
    bool send(const QByteArray &line);
    // The next line or multi-line reply; empty when the wait timed out (abort flag). Throws
    // when the client was released meanwhile.
    QString waitFor(bool multiLine);
    QString readLine();
    // A line; a time-out raises k (or, for the greeting, the Part's error 3 text).
    QString readReply(uint32_t k);
    QString readMultiLine(int32_t expectedSize, uint32_t k);
    // Ends the session after a reply that cannot come; reason: the language text.
    void timedOut(int32_t reason);
    void upgradeToTls();
    QByteArray credential(const QString &text) const;
    std::unique_ptr<cPOP3EMail> splitMessage(const QString &text) const;

    QString m_password, m_userName, m_ktoName, m_serverName;
    bool m_loggedIn = false;
    Pop3ReplyBuffer m_buffer;
    int32_t m_expectedSize = 0;
    bool m_abort = false;
    bool m_timedOut = false;
    int32_t m_failText = 1211;
    QPointer<TcpClientControl> m_sock;
    QEventLoop *m_wait = nullptr;
};

// A list of POP3 clients, 1-based positions without gaps.
class colPOP3Konten {
public:
    // A client set from the arguments; a given socket becomes its control.
    cPOP3Mailkonto &Add(const QString &ServerName, const QString &UserName,
                        const QString &Password, const QString &KontoName,
                        TcpClientControl *SocketCtrl = nullptr, const QString &sKey = QString());
    cPOP3Mailkonto &Item(int32_t index);
    cPOP3Mailkonto &Item(const QString &key);
    int32_t Count() const { return static_cast<int32_t>(m_items.size()); }
    void Remove(int32_t index);
    void Remove(const QString &key);

private:
    int32_t positionOf(const QString &key) const;

    struct Slot {
        std::unique_ptr<cPOP3Mailkonto> client;
        QString key;
    };
    std::vector<Slot> m_items;
};
