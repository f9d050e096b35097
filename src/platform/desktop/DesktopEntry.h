#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A desktop entry file (".desktop"), the Linux form of a shortcut.
struct DesktopEntry {
    QString type;        // "Application", "Link", "Directory"
    QString name;        // Name in the system's language, else the plain Name
    QString exec;        // the Exec line as written
    QString workingDir;  // Path
    QString icon;        // Icon
    QString url;         // URL of a Link entry
    bool hidden = false; // Hidden or NoDisplay

    // Reads the [Desktop Entry] group; nullopt when the file cannot be read or has none.
    static std::optional<DesktopEntry> read(const QString &path, const QString &localeName);

    // The program and its arguments of the Exec line, with the field codes expanded for an
    // entry at entryPath that is started without files; empty when the line is malformed.
    QStringList commandLine(const QString &entryPath) const;
};

// Splits an Exec value into arguments by the desktop-entry quoting rules; nullopt when a
// quote is left open.
std::optional<QStringList> splitExecLine(const QString &exec);
