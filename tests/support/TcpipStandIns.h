#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QThread>

#include <functional>

// Stand-ins of pkexec and of the TCP/IP helper for the tests of a save that asks for the
// administrator's right, each a shell script in a folder of the test's own.
namespace standin {

inline QByteArray quoted(const QString &path)
{
    return "'" + path.toUtf8() + "'";
}

// An executable script; its path, empty when it could not be written.
inline QString script(const QString &path, const QByteArray &body)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write("#!/bin/sh\n" + body) < 0)
        return {};
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                     QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    return path;
}

inline QString fileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// pkexec, in a folder of its own (dir/pkexec): it keeps its arguments (dir/arguments) and its
// process id (dir/pid), and refuses to ask on a terminal as pkexec does. Then, as the desktop
// asks for the password, it runs `asking` (shell commands, with the folder in $d: wait for a
// file, sleep, exit with pkexec's code of a refusal); when that returns, the right is given
// and it runs the helper in its place with no environment, as pkexec does.
inline QString pkexec(const QString &dir, const QByteArray &asking)
{
    return script(dir + "/pkexec", "d=" + quoted(dir) +
                                       "\n"
                                       "printf '%s\\n' \"$@\" > \"$d/arguments\"\n"
                                       "echo $$ > \"$d/pid\"\n"
                                       "[ \"$1\" = --disable-internal-agent ] || exit 127\n" +
                                       asking + "\nexec env -i \"$2\"\n");
}

// The asking of a pkexec that gives the right at once and keeps what the helper is given
// (dir/given), which reaches the helper through a pipe of the folder.
inline QByteArray keepingInput()
{
    return "exec 3<&0\n"
           "[ -p \"$d/input\" ] || mkfifo \"$d/input\"\n"
           "tee \"$d/given\" <&3 > \"$d/input\" 3<&- &\n"
           "exec < \"$d/input\" 3<&-";
}

// The asking of a pkexec that waits until the file exists (the password is given).
inline QByteArray untilFile(const QString &gate)
{
    return "until [ -e " + quoted(gate) + " ]; do sleep 0.05; done";
}

// The helper on a made-up network stack (proc below net): it reads the change set, sets its
// sysctls in the stack's files, answers "landed" (once the file answerGate exists, when one
// is named) and waits for the program's word, which it appends to words ("(none)" for the
// end of its input); anything but "keep" sets the values back. As the real helper, it exits
// with 0 when kept and 4 when taken back, and a program gone before its word is the end of
// its input. With a notTakenBack reason it takes back all but a file, as the real helper
// does with one changed meanwhile: it says "failed <reason>" and exits with 3.
inline QString helper(const QString &path, const QString &net, const QString &words,
                      const QString &answerGate = {}, const QString &notTakenBack = {})
{
    return script(path,
                  "trap '' PIPE\n"
                  "ipv4=" +
                      quoted(net + "/proc/sys/net/ipv4") + "\nbefore=" + quoted(net + "/before") +
                      "\nwords=" + quoted(words) +
                      "\n"
                      "mkdir -p \"$before\" && cp \"$ipv4\"/* \"$before\"\n"
                      "while read -r kind target rest; do\n"
                      "  case \"$kind\" in\n"
                      "    end) break ;;\n"
                      "    sysctl) printf '%s\\n' \"$rest\" > \"$ipv4/${target#net.ipv4.}\" ;;\n"
                      "  esac\n"
                      "done\n" +
                      (answerGate.isEmpty() ? QByteArray() : untilFile(answerGate) + "\n") +
                      "echo landed\n"
                      "read -r word\n"
                      "echo \"${word:-(none)}\" >> \"$words\"\n"
                      "[ \"$word\" = keep ] && exit 0\n"
                      "cp \"$before\"/* \"$ipv4\"\n" +
                      (notTakenBack.isEmpty()
                           ? QByteArray("exit 4\n")
                           : "printf 'failed %s\\n' " + quoted(notTakenBack) + "\nexit 3\n"));
}

// Whether the process is gone (or ended and not yet reaped by its parent).
inline bool processGone(const QString &pidFile)
{
    const QString pid = fileText(pidFile).trimmed();
    if (pid.isEmpty())
        return false;
    const QString stat = fileText("/proc/" + pid + "/stat");
    return stat.isEmpty() || stat.section(')', 1).trimmed().startsWith('Z');
}

// Runs the events of this process until the condition holds or the time is over.
inline bool runUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > timeoutMs)
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

} // namespace standin
