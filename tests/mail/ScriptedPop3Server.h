#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

// A POP3 server on a loopback port for what a real one will not do. By default it serves
// the mailboxes in `boxes` (user -> password and messages) without CAPA; `script` can answer
// any command line in its place (return a null array to fall back to the default). Replies
// go out whole, or in pieces of `pieceSize` bytes with a pause between them.
class ScriptedPop3Server : public QTcpServer {
public:
    struct Box {
        QByteArray password;
        QList<QByteArray> messages; // whole messages, CR LF line ends, not dot-stuffed
    };

    ScriptedPop3Server() { listen(QHostAddress::LocalHost, 0); }
    int32_t port() const { return serverPort(); }

    QByteArray greeting = "+OK scripted ready\r\n";
    QMap<QByteArray, Box> boxes;
    std::function<QByteArray(const QByteArray &line)> script;
    int pieceSize = 0;
    QByteArray received;    // every byte the clients sent
    QList<QByteArray> lines; // the command lines, in order
    int connections = 0;

    // Closes the connection of the last client.
    void closeClient()
    {
        if (m_client)
            m_client->disconnectFromHost();
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *s = new QTcpSocket(this);
        s->setSocketDescriptor(descriptor);
        ++connections;
        m_client = s;
        m_user.clear();
        m_loggedIn = false;
        connect(s, &QTcpSocket::readyRead, this, [this, s] { onRead(s); });
        sendOut(s, greeting);
    }

private:
    void sendOut(QTcpSocket *s, const QByteArray &bytes)
    {
        if (bytes.isEmpty())
            return;
        if (pieceSize <= 0) {
            s->write(bytes);
            s->flush();
            return;
        }
        QPointer<QTcpSocket> p(s);
        int delay = 0;
        for (qsizetype i = 0; i < bytes.size(); i += pieceSize) {
            const QByteArray piece = bytes.mid(i, pieceSize);
            QTimer::singleShot(delay += 2, this, [p, piece] {
                if (p) {
                    p->write(piece);
                    p->flush();
                }
            });
        }
    }

    void onRead(QTcpSocket *s)
    {
        const QByteArray data = s->readAll();
        received += data;
        m_pending += data;
        qsizetype at;
        while ((at = m_pending.indexOf("\r\n")) >= 0) {
            const QByteArray line = m_pending.left(at);
            m_pending.remove(0, at + 2);
            lines << line;
            QByteArray reply = script ? script(line) : QByteArray();
            if (reply.isNull())
                reply = standard(line);
            sendOut(s, reply);
        }
    }

    static QByteArray stuffed(const QByteArray &text)
    {
        QByteArray out;
        for (const QByteArray &l : text.split('\n')) {
            if (!out.isEmpty())
                out += '\n';
            out += l.startsWith('.') ? "." + l : l;
        }
        return out;
    }

    QByteArray standard(const QByteArray &line)
    {
        const QList<QByteArray> w = line.split(' ');
        const QByteArray cmd = w.value(0).toLower();
        if (cmd == "user") {
            m_user = line.mid(5);
            return "+OK\r\n";
        }
        if (cmd == "pass") {
            if (boxes.contains(m_user) && boxes[m_user].password == line.mid(5)) {
                m_loggedIn = true;
                return "+OK logged in\r\n";
            }
            return "-ERR [AUTH] Authentication failed.\r\n";
        }
        if (cmd == "quit")
            return "+OK bye\r\n";
        if (!m_loggedIn)
            return "-ERR Unknown command.\r\n";
        const Box &b = boxes[m_user];
        if (cmd == "stat") {
            qsizetype size = 0;
            for (const QByteArray &m : b.messages)
                size += m.size();
            return "+OK " + QByteArray::number(b.messages.size()) + ' ' +
                   QByteArray::number(size) + "\r\n";
        }
        if (cmd == "top") {
            const int n = w.value(1).toInt();
            if (n < 1 || n > b.messages.size())
                return "-ERR There's no message " + w.value(1) + ".\r\n";
            const QByteArray &m = b.messages[n - 1];
            const qsizetype end = m.indexOf("\r\n\r\n");
            const QByteArray head = end < 0 ? m : m.left(end + 4);
            QByteArray body = head.endsWith("\r\n") ? head : head + "\r\n";
            return "+OK\r\n" + stuffed(body) + ".\r\n";
        }
        return "-ERR Unknown command.\r\n";
    }

    QPointer<QTcpSocket> m_client;
    QByteArray m_pending;
    QByteArray m_user;
    bool m_loggedIn = false;
};
