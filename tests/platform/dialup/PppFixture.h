/*
 * Copies the pppd fixture tree into the test's own folder and hands out PppDialup options whose
 * roots point into that copy. Interfaces, signals and file openings are answered by the struct's
 * own members instead of the system, so a test sets what is found and reads back what was asked
 * for. The callbacks capture `this`: the tree has to outlive whatever holds the options and must
 * not be moved.
 */
#pragma once

#include "TestEnv.h"
#include "platform/dialup/PppDialup.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>

#include <csignal>
#include <memory>

// The pppd fixture tree copied into a temporary folder, so a test may change it.
struct PppTree {
    explicit PppTree(const TestEnv &env) : root(env.path("ppp"))
    {
        const QString from = fixturePath("ppp");
        QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString src = it.next();
            // `src` begins with `from`, so the cut leaves the path inside the tree: from +
            // "/etc/ppp/x" becomes root + "/etc/ppp/x".
            const QString dst = root + src.mid(from.size());
            if (QFileInfo(src).isDir())
                QDir().mkpath(dst);
            else {
                // QFile::copy creates no folders, so the parent has to exist first, whatever order
                // the iterator yields.
                QDir().mkpath(QFileInfo(dst).path());
                QFile::copy(src, dst);
            }
        }
    }

    PppDialup::Options options()
    {
        PppDialup::Options o;
        o.roots.system = root;
        o.roots.peers = root + "/etc/ppp/peers";
        o.roots.run = root + "/run";
        o.roots.proc = root + "/proc";
        o.roots.sys = root + "/sys";
        o.interfaces = [this] { return interfaces; };
        o.sendSignal = [this](int pid, int sig) {
            // Recorded only: a pid out of a fixture file could belong to an unrelated process on
            // this machine.
            sent.append({pid, sig});
            return 0;
        };
        o.openFile = [this](const QString &path) {
            opened << path;
            return true;
        };
        return o;
    }

    void write(const QString &relative, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(root + "/" + relative).path());
        QFile f(root + "/" + relative);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(content);
    }

    // Replaces the first `from` in a file of the tree.
    void replace(const QString &relative, const QByteArray &from, const QByteArray &to)
    {
        QFile f(root + "/" + relative);
        f.open(QIODevice::ReadOnly);
        QByteArray content = f.readAll();
        // Closed before write() opens the same file again and truncates it.
        f.close();
        const qsizetype at = content.indexOf(from);
        if (at >= 0)
            content.replace(at, from.size(), to);
        write(relative, content);
    }

    QString root;
    QList<PppInterface> interfaces = {
        {"ppp0", true, true, "192.0.2.55", "192.0.2.1", false},
        {"ppp1", true, true, "", "", false},
        {"eth0", true, false, "198.51.100.4", "", false},
    };
    QList<QPair<int, int>> sent;
    QStringList opened;
};
