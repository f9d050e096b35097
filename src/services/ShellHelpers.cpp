/*
 * Opens paths and links and deletes files through the process-wide Shell instance. StartProgramm
 * first tests whether its text is a link: links are limited by scheme and verb, and anything else
 * is opened as a path. A non-zero result is mapped to a program error for the message box, while
 * the caller receives the unmapped code. The deletion overload taking one text splits it and hands
 * over to the list overload.
 */
#include "ShellHelpers.h"

#include "MsgBoxCodes.h"
#include "ServiceHooks.h"
#include "platform/desktop/Shell.h"
#include "platform/system/ProcessInstance.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

// "scheme:..." with a scheme of two or more letters; "www." counts as a web link.
bool looksLikeUrl(const QString &path, QUrl *url)
{
    // The scheme needs at least two characters before the colon, so a drive path such as C:\x
    // stays a path.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]+:"));
    if (path.startsWith(QLatin1String("www."), Qt::CaseInsensitive)) {
        *url = QUrl(QStringLiteral("http://") + path);
        return true;
    }
    if (!scheme.match(path).hasMatch())
        return false;
    *url = QUrl(path);
    return true;
}

int32_t open(const QString &path, const QString &verb)
{
    Shell &shell = ProcessInstance<Shell>::get();
    QUrl url;
    if (looksLikeUrl(path, &url)) {
        const QString s = url.scheme().toLower();
        if (!url.isValid() || (s != QLatin1String("http") && s != QLatin1String("https")))
            return Shell::AccessDenied;
        // Only the default and "open" verbs apply to a link; "Print", for example, returns
        // NoAssociation without reaching the desktop.
        if (!verb.isEmpty() && verb.compare(QLatin1String("open"), Qt::CaseInsensitive) != 0)
            return Shell::NoAssociation;
        return shell.openUrl(url);
    }
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // The folder keeps its final slash: /home/a.txt gives /home/, and a path without a slash gives
    // an empty folder.
    const QString folder = slash < 0 ? QString() : path.left(slash + 1);
    return shell.openPath(path, verb, folder);
}

} // namespace

int32_t StartProgrammErrorNumber(int32_t systemError)
{
    switch (systemError) {
    case 2:
        return 53;
    case 3:
        return 76;
    case 5:
        return 70;
    case 8:
        return 7;
    case 1801:
    case 1804:
        return 482;
    default:
        return 51;
    }
}

int32_t StartProgramm(const QString &path, const QString &verb)
{
    const int32_t n = open(path, verb);
    if (n != 0)
        serviceMsgBox(
            serviceErrorText(StartProgrammErrorNumber(n), QStringLiteral("user - StartProgramm")),
            MsgBoxCode::OkOnly, QStringLiteral("BRONTEL"), 0);
    return n;
}

bool ShellDelete(const QStringList &files, bool recycle, bool showProgress, bool confirm,
                 bool simpleProgress, bool showErrors, QWidget *owner, bool *aborted)
{
    QStringList list;
    for (const QString &f : files)
        if (!f.isEmpty())
            list.append(f);
    Shell::DeleteFlags flags;
    flags.recycle = recycle;
    flags.showProgress = showProgress;
    flags.confirm = confirm;
    flags.simpleProgress = simpleProgress;
    flags.showErrors = showErrors;
    const Shell::DeleteResult r = ProcessInstance<Shell>::get().deleteFiles(list, flags, owner);
    // Written on success and failure alike, so a caller can tell a cancelled deletion from other
    // failures.
    if (aborted)
        *aborted = r.aborted;
    return r.code == Shell::Ok;
}

bool ShellDelete(const QString &files, bool recycle, bool showProgress, bool confirm,
                 bool simpleProgress, bool showErrors, QWidget *owner, bool *aborted)
{
    // Empty parts are skipped, so a list ending in one or more NUL characters adds no blank names.
    return ShellDelete(files.split(QChar(0), Qt::SkipEmptyParts), recycle, showProgress, confirm,
                       simpleProgress, showErrors, owner, aborted);
}
