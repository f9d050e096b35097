/*
 * Keeps the sim switch, the record file's path and the recorded lines in function-local statics,
 * which are made on first use. An action goes to memory first, and to the file only while sim is
 * on and a path is set.
 */
#include "SimPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QStringList &lines()
{
    static QStringList l;
    return l;
}

struct SimSetting {
    bool on = false;
    QString file;
};

SimSetting &setting()
{
    static SimSetting s;
    return s;
}
} // namespace

bool simPlatform()
{
    return setting().on;
}

void setSimPlatform(bool on, const QString &recordFile)
{
    setting() = {on, recordFile};
}

QString defaultSimRecordFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/brontel/sim-record.log");
}

QString simRecordFile()
{
    return setting().file.isEmpty() ? defaultSimRecordFile() : setting().file;
}

void simRecord(const QString &layer, const QString &action)
{
    const QString line = layer + QStringLiteral(": ") + action;
    // A long sim run keeps only the recent actions in memory; the file keeps them all.
    if (lines().size() >= 10000)
        lines().remove(0, 5000);
    // The call that finds 10000 lines drops the oldest 5000, so this append leaves 5001.
    lines().append(line);
    if (!simPlatform() || setting().file.isEmpty())
        return;
    const QString file = setting().file;
    // Opening for append creates a missing file but not its folder.
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write((line + QLatin1Char('\n')).toUtf8());
}

QStringList simRecordLines()
{
    return lines();
}

void clearSimRecord()
{
    lines().clear();
}
