/*
 * Splits the command line into words, starts the program through ProcessLauncher and keeps the
 * result for IsTerminated to query.
 */
#include "clsProcess.h"

#include "platform/system/ProcessInstance.h"
#include "platform/system/ProcessLauncher.h"

#include <QDir>
#include <QProcess>

clsProcess::clsProcess() = default;
clsProcess::~clsProcess() = default;

void clsProcess::Exec()
{
    // Dropped first, so that an empty command line leaves no earlier program for IsTerminated to
    // report on.
    m_process.reset();
    const QStringList words = QProcess::splitCommand(commandLine());
    if (words.isEmpty())
        return;
    m_process = ProcessInstance<ProcessLauncher>::get().start(words.first(), words.mid(1),
                                                              QDir::currentPath());
}

bool clsProcess::IsTerminated()
{
    if (!m_process)
        return true;
    return m_process->waitEnded(10);
}
