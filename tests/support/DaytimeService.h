#pragma once

#include "TestNamespaces.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QString>
#include <QTcpSocket>
#include <QThread>

#include <unistd.h>

#include <optional>

// The internal daytime service of inetutils' inetd on port 13 of a loopback address of its
// own (127.x.y.13, so that tests running at the same time do not meet), with its own config
// and pid file in folder; inside the network namespace netns when one is named. Needs root
// for the port; available() says whether it can run.
class DaytimeService {
public:
    static bool available() { return geteuid() == 0 && QFile::exists(binary()); }
    static QString binary() { return QStringLiteral("/usr/sbin/inetutils-inetd"); }

    explicit DaytimeService(const QString &folder, const QString &netns = QString())
        : m_address(QStringLiteral("127.%1.%2.13")
                        .arg(QRandomGenerator::global()->bounded(1, 250))
                        .arg(QRandomGenerator::global()->bounded(1, 250))),
          m_netns(netns)
    {
        const QString conf = folder + QStringLiteral("/inetd.conf");
        QFile f(conf);
        if (!f.open(QIODevice::WriteOnly))
            return;
        f.write((m_address + QStringLiteral(":daytime stream tcp nowait root internal\n")).toLatin1());
        f.close();
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        const QStringList args{"-d", "-p", folder + QStringLiteral("/inetd.pid"), conf};
        if (m_netns.isEmpty())
            m_process.start(binary(), args);
        else
            m_process.start(QStringLiteral("ip"),
                            QStringList{"netns", "exec", m_netns, binary()} + args);
    }
    ~DaytimeService()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
    }

    QString address() const { return m_address; }
    // Waits until the service answers on its port.
    bool waitUntilListening()
    {
        if (!m_process.waitForStarted(5000))
            return false;
        std::optional<EnterNamespace> inside;
        if (!m_netns.isEmpty())
            inside.emplace(m_netns);
        for (int i = 0; i < 50; ++i) {
            QTcpSocket probe;
            probe.connectToHost(m_address, 13);
            if (probe.waitForConnected(100)) {
                probe.waitForReadyRead(1000);
                return true;
            }
            QThread::msleep(100);
        }
        return false;
    }
    QString output() { return QString::fromLocal8Bit(m_process.readAll()); }

private:
    QString m_address;
    QString m_netns;
    QProcess m_process;
};
