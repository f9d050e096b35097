#pragma once

#include "platform/system/Clock.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// A scripted daytime server on a free loopback port: every connection gets the answer
// after a delay (in the given pieces, each after the delay), then the server closes it;
// an answer of null bytes closes at once without sending, and silent keeps the connection
// open without a word.
class DaytimeServer : public QObject {
public:
    explicit DaytimeServer(QByteArray answer = {}, int delayMs = 0)
        : m_answer(std::move(answer)), m_delayMs(delayMs)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
    }
    quint16 port() const { return m_server.serverPort(); }
    int connections() const { return m_connections; }
    // The program clock's steady time of each connection.
    const QList<int64_t> &acceptedAt() const { return m_acceptedAt; }

    QByteArray m_answer;
    int m_delayMs;
    QList<QByteArray> pieces; // when set, sent one after another instead of the answer
    bool silent = false;

private:
    void accept()
    {
        while (QTcpSocket *s = m_server.nextPendingConnection()) {
            ++m_connections;
            m_acceptedAt << Clock::instance().steadyMs();
            s->setParent(this);
            if (silent)
                continue;
            QList<QByteArray> parts = pieces.isEmpty() ? QList<QByteArray>{m_answer} : pieces;
            send(s, parts);
        }
    }
    void send(QPointer<QTcpSocket> s, QList<QByteArray> parts)
    {
        QTimer::singleShot(m_delayMs, this, [this, s, parts]() mutable {
            if (!s)
                return;
            if (!parts.isEmpty() && !parts.first().isEmpty()) {
                s->write(parts.takeFirst());
                s->flush();
            } else if (!parts.isEmpty()) {
                parts.removeFirst();
            }
            if (parts.isEmpty())
                s->disconnectFromHost();
            else
                send(s, parts);
        });
    }

    QTcpServer m_server;
    int m_connections = 0;
    QList<int64_t> m_acceptedAt;
};
