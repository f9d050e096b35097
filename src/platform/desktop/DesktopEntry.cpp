/*
 * Parses a desktop entry into a struct and turns its Exec text into an argument list. read()
 * undoes the string escapes of each value it takes; commandLine() later splits the stored text at
 * blanks outside quotes and expands the field codes in each finished argument. Expanding after the
 * split keeps a name or path that holds blanks within one argument.
 */
#include "DesktopEntry.h"

#include <QFile>

namespace {

// Undoes the escapes of a desktop-entry string value.
QString unescapeValue(const QString &v)
{
    QString out;
    out.reserve(v.size());
    for (qsizetype i = 0; i < v.size(); ++i) {
        // A backslash at the very end has nothing to escape and stays as it is.
        if (v[i] != QLatin1Char('\\') || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        const QChar c = v[++i];
        switch (c.unicode()) {
        case 's':
            out += QLatin1Char(' ');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        default:
            // Any other escape just loses its backslash, so two backslashes become one. The Exec
            // quoting has escapes of its own, which splitExecLine() undoes in a second pass.
            out += c;
            break;
        }
    }
    return out;
}

} // namespace

std::optional<DesktopEntry> DesktopEntry::read(const QString &path, const QString &localeName)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // "de_DE" gives "de"; a locale without an underscore stays whole.
    const QString lang = localeName.section(QLatin1Char('_'), 0, 0);
    DesktopEntry e;
    bool inGroup = false, seen = false;
    QString nameFull, nameLang;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Any other group header switches reading off, so the Name or Exec of a later group
            // cannot overwrite the entry's own.
            inGroup = line == QLatin1String("[Desktop Entry]");
            seen = seen || inGroup;
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips a line without "=" as well as one with nothing before it.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = unescapeValue(line.mid(eq + 1).trimmed());
        if (key == QLatin1String("Type"))
            e.type = value;
        else if (key == QLatin1String("Name"))
            e.name = value;
        else if (key == QLatin1String("Name[") + localeName + QLatin1Char(']'))
            nameFull = value;
        else if (key == QLatin1String("Name[") + lang + QLatin1Char(']'))
            nameLang = value;
        else if (key == QLatin1String("Exec"))
            e.exec = value;
        else if (key == QLatin1String("Path"))
            e.workingDir = value;
        else if (key == QLatin1String("Icon"))
            e.icon = value;
        else if (key == QLatin1String("URL"))
            e.url = value;
        else if (key == QLatin1String("Hidden") || key == QLatin1String("NoDisplay"))
            e.hidden = e.hidden || value == QLatin1String("true");
    }
    if (!seen)
        return std::nullopt;
    // The translations are held back until the end, so the order of the lines does not matter:
    // full locale first, then language, then plain Name. An empty translation counts as none.
    if (!nameFull.isEmpty())
        e.name = nameFull;
    else if (!nameLang.isEmpty())
        e.name = nameLang;
    return e;
}

std::optional<QStringList> splitExecLine(const QString &exec)
{
    QStringList args;
    QString cur;
    // inArg tells an empty argument from no argument: "" in quotes yields one empty string, a run
    // of blanks yields nothing.
    bool inArg = false, quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // The closing quote does not end the argument: a"b c"d becomes the single argument
                // ab cd.
                quoted = false;
            } else if (c == QLatin1Char('\\') && i + 1 < exec.size() &&
                       QStringLiteral("\"`$\\").contains(exec[i + 1])) {
                // Only a quote, backtick, dollar sign or backslash can be escaped here; before any
                // other character the backslash is kept.
                cur += exec[++i];
            } else {
                cur += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            inArg = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (inArg)
                args.append(cur);
            cur.clear();
            inArg = false;
        } else {
            cur += c;
            inArg = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inArg)
        args.append(cur);
    return args;
}

QStringList DesktopEntry::commandLine(const QString &entryPath) const
{
    const auto split = splitExecLine(exec);
    if (!split)
        return {};
    QStringList out;
    for (const QString &arg : *split) {
        // A lone file or URL code stands for no argument when nothing is passed.
        if (arg.size() == 2 && arg[0] == QLatin1Char('%') &&
            QStringLiteral("fFuUdDnNvm").contains(arg[1]))
            continue;
        if (arg == QLatin1String("%i")) {
            // This code yields two arguments, so it is handled here and not in the loop below,
            // which builds one.
            if (!icon.isEmpty())
                out << QStringLiteral("--icon") << icon;
            continue;
        }
        QString a;
        for (qsizetype i = 0; i < arg.size(); ++i) {
            // Each code is consumed with its percent sign, so "%%f" gives "%f" and is not expanded
            // again. A lone percent sign at the end is kept.
            if (arg[i] != QLatin1Char('%') || i + 1 == arg.size()) {
                a += arg[i];
                continue;
            }
            const QChar code = arg[++i];
            if (code == QLatin1Char('%'))
                a += QLatin1Char('%');
            else if (code == QLatin1Char('c'))
                a += name;
            else if (code == QLatin1Char('k'))
                a += entryPath;
            // every other code expands to nothing
        }
        // Added even when empty or cut short: "--file=%f" is passed as "--file=".
        out << a;
    }
    return out;
}
