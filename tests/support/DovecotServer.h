#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <unistd.h>

// A real Dovecot POP3 server on a free loopback port, with the configuration from
// tests/fixtures/mail/dovecot.conf, users and maildirs in `root` (a folder of the caller's;
// it must hold server.pem and server.key). Started by the first start(), stopped at the end.
// Dovecot runs as root and reads the mail as nobody.
class DovecotServer {
public:
    DovecotServer(const QString &root, const QString &configTemplate) : m_root(root)
    {
        m_template = readFile(configTemplate);
    }
    ~DovecotServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(10000))
                m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Whether this machine can run it: the program is there and the test runs as root.
    static bool available()
    {
        return !QStandardPaths::findExecutable(QStringLiteral("dovecot"), {"/usr/sbin", "/usr/bin"})
                    .isEmpty() &&
               ::geteuid() == 0;
    }

    // A user with a password and messages (whole texts, CR LF line ends).
    bool addUser(const QString &user, const QByteArray &password, const QList<QByteArray> &messages)
    {
        m_passwd += user.toUtf8() + ":" + password + "\n";
        const QString box = m_root + "/home/" + user + "/Maildir";
        for (const char *sub : {"/cur", "/new", "/tmp"})
            if (!QDir().mkpath(box + sub))
                return false;
        for (qsizetype i = 0; i < messages.size(); ++i) {
            QFile f(box + QStringLiteral("/cur/%1.M%2P1.test:2,").arg(1000000 + i).arg(i));
            if (!f.open(QIODevice::WriteOnly) || f.write(messages[i]) != messages[i].size())
                return false;
        }
        return true;
    }

    bool start()
    {
        QFile::setPermissions(m_root, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                          QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther);
        if (!writeFile(m_root + "/passwd", m_passwd))
            return false;
        QProcess::execute("chown", {"-R", "65534:65534", m_root + "/home"});
        m_port = freePort();
        QByteArray conf = m_template;
        conf.replace("@ROOT@", m_root.toUtf8());
        conf.replace("@PORT@", QByteArray::number(m_port));
        conf.replace("@INSTANCE@", "brontel-test-" + QByteArray::number(QCoreApplication::applicationPid()) +
                                       "-" + QByteArray::number(m_port));
        if (!writeFile(m_root + "/dovecot.conf", conf))
            return false;
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStandardPaths::findExecutable("dovecot", {"/usr/sbin", "/usr/bin"}),
                        {"-F", "-c", m_root + "/dovecot.conf"});
        if (!m_process.waitForStarted(10000))
            return false;
        // Ready once it greets.
        for (int i = 0; i < 200; ++i) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, quint16(m_port));
            if (s.waitForConnected(200) && s.waitForReadyRead(1000) && s.readAll().startsWith("+OK"))
                return true;
            if (m_process.state() == QProcess::NotRunning)
                return false;
            QThread::msleep(50);
        }
        return false;
    }

    int32_t port() const { return m_port; }
    QString log() const { return QString::fromUtf8(readFile(m_root + "/dovecot.log")) +
                                 QString::fromUtf8(const_cast<QProcess &>(m_process).readAll()); }

private:
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static bool writeFile(const QString &path, const QByteArray &data)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
    }
    static int32_t freePort()
    {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        return s.serverPort();
    }

    QString m_root;
    QByteArray m_template;
    QByteArray m_passwd;
    QProcess m_process;
    int32_t m_port = 0;
};
