#pragma once

#include "platform/store/TcpipStackKeys.h"

#include <QDir>
#include <QFile>
#include <QString>

// The folders the network stack's keys read and write, made up below one temporary folder:
// the sysctls of proc/sys/net/ipv4 (and the receive buffers' limit), the interfaces of
// sys/class/net, a sysctl folder, and a running pppd (a pid file, its proc entries and its peer
// file).
class FakeNetworkStack {
public:
    explicit FakeNetworkStack(const QString &root) : m_root(root)
    {
        sysctl("ip_default_ttl", "64");
        sysctl("ip_no_pmtu_disc", "0");
        sysctl("tcp_mtu_probing", "0");
        sysctl("tcp_rmem", "4096\t131072\t6291456");
        put("proc/sys/net/core/rmem_max", "212992\n");
        interface("lo", 772, 0x9, 1, 65536);
        QDir().mkpath(m_root + "/run");
        QDir().mkpath(m_root + "/peers");
    }

    QString root() const { return m_root; }
    QString sysctlFolder() const { return m_root + "/sysctl.d"; }

    void sysctl(const QString &name, const QByteArray &value)
    {
        put("proc/sys/net/ipv4/" + name, value + "\n");
    }
    QString sysctlValue(const QString &name) const
    {
        return QString::fromUtf8(get("proc/sys/net/ipv4/" + name)).simplified();
    }
    void interface(const QString &name, int type, int flags, int index, int mtu)
    {
        const QString dir = "sys/class/net/" + name + "/";
        put(dir + "type", QByteArray::number(type) + "\n");
        put(dir + "flags", "0x" + QByteArray::number(flags, 16) + "\n");
        put(dir + "ifindex", QByteArray::number(index) + "\n");
        put(dir + "mtu", QByteArray::number(mtu) + "\n");
    }
    int mtu(const QString &name) const
    {
        return get("sys/class/net/" + name + "/mtu").trimmed().toInt();
    }
    // A pppd with this pid runs the interface with the peer file of that name.
    void pppd(const QString &iface, int pid, const QString &peer, const QByteArray &peerText)
    {
        put("run/" + iface + ".pid", QByteArray::number(pid) + "\n");
        put("proc/" + QString::number(pid) + "/comm", "pppd\n");
        put("proc/" + QString::number(pid) + "/cmdline",
            QByteArray("/usr/sbin/pppd\0call\0", 20) + peer.toUtf8() + '\0');
        put("peers/" + peer, peerText);
    }
    QByteArray peer(const QString &name) const { return get("peers/" + name); }
    QByteArray dropIn() const { return get("sysctl.d/" + QLatin1String(TcpipKernel::kDropInName)); }

    TcpipStackKeys::Options options() const
    {
        TcpipStackKeys::Options o;
        o.roots.proc = m_root + "/proc";
        o.roots.sys = m_root + "/sys";
        o.roots.run = m_root + "/run";
        o.roots.peers = m_root + "/peers";
        o.sysctlFolder = sysctlFolder();
        o.mayChange = [] { return true; };
        return o;
    }

    void put(const QString &relative, const QByteArray &content) const
    {
        const QString path = m_root + "/" + relative;
        QDir().mkpath(path.section('/', 0, -2));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(content);
    }
    QByteArray get(const QString &relative) const
    {
        QFile f(m_root + "/" + relative);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QString m_root;
};
