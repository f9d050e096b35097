/*
 * Keeps one desktop file per program title in the user's autostart folder. Writing, removing and
 * checking each derive the path from the title, so a caller must pass the same title to all three.
 * Nothing is cached: the check reads the file back and compares its Exec value with what the
 * writer would produce now.
 */
#include "XdgAutostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString configHome()
{
    // A relative path would depend on the working directory, so it counts as unset.
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || QDir::isRelativePath(config))
        return QDir::homePath() + QStringLiteral("/.config");
    return config;
}

// The program as one quoted argument of an Exec line, written as a desktop-file string.
QString execLine(const QString &program)
{
    // Two layers of escaping, in this order: first for the quoted argument, then for the string
    // value in the file. A dollar sign gets one backslash here and two after the second loop; a
    // single backslash ends up as four. A percent sign is doubled because a lone one would start a
    // field code.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    QString line;
    for (const QChar c : quoted) {
        if (c == QLatin1Char('\\'))
            line += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            line += QStringLiteral("\\n");
        else
            line += c;
    }
    return line;
}

// The keys of the [Desktop Entry] group.
QHash<QString, QString> desktopEntry(const QString &file)
{
    QHash<QString, QString> keys;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool inGroup = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Any other group header ends the collecting, so an Exec key of a later group cannot
            // replace the main one.
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (inGroup && eq > 0 && !line.startsWith(QLatin1Char('#')))
            keys.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return keys;
}

} // namespace

QString autostartEntryFile(const QString &title)
{
    return configHome() + QStringLiteral("/autostart/") + title.toLower() +
           QStringLiteral(".desktop");
}

bool writeAutostartEntry(const QString &title, const QString &program)
{
    const QString file = autostartEntryFile(title);
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // A line break in the title would end the Name line and turn the rest into a line of its own.
    const QString name = QString(title).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=") + name +
                         QStringLiteral("\nExec=") + execLine(program) +
                         QStringLiteral("\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
    // The result needs no check here: QSaveFile remembers a write error and commit then fails,
    // leaving an older entry as it was.
    out.write(text.toUtf8());
    return out.commit();
}

bool removeAutostartEntry(const QString &title)
{
    const QString file = autostartEntryFile(title);
    return !QFileInfo::exists(file) || QFile::remove(file);
}

bool autostartEntryActive(const QString &title, const QString &program)
{
    const auto keys = desktopEntry(autostartEntryFile(title));
    // Both sides are compared in escaped form, so nothing is decoded. A missing file gives an
    // empty value, which never matches, since execLine yields at least its two quotes.
    return keys.value(QStringLiteral("Exec")) == execLine(program) &&
           keys.value(QStringLiteral("Hidden")) != QLatin1String("true") &&
           keys.value(QStringLiteral("X-GNOME-Autostart-enabled")) != QLatin1String("false");
}
