/*
 * Keeps the list of actions that recording backends report, and under the simulated platform also
 * appends each one to a log file.
 */
#include "SimPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QStringList &lines()
{
    // Built on first use, so it is ready however early an action is recorded.
    static QStringList l;
    return l;
}
} // namespace

bool simPlatform()
{
    return qEnvironmentVariable("BRONTEL_PLATFORM") == QLatin1String("sim");
}

QString simRecordFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/brontel/sim-record.log");
}

void simRecord(const QString &layer, const QString &action)
{
    const QString line = layer + QStringLiteral(": ") + action;
    // A long sim run keeps only the recent actions in memory; the file keeps them all.
    if (lines().size() >= 10000)
        lines().remove(0, 5000);
    lines().append(line);
    if (!simPlatform())
        return;
    const QString file = simRecordFile();
    // Opening a file does not make its folder, so this comes first. If opening fails, the line
    // remains in memory only.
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
