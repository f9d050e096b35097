#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

// The desktop shell: opening documents, folders, shortcuts and links, the file operation
// that deletes, the folder chooser, the documents folder and the icons and names of files.
// Failures are the system's error codes: 2 file not found, 3 path not found, 5 access
// denied, 8 out of memory, 1155 nothing can open it with that verb, 1223 cancelled, 1801
// no printer is set up, 1804 the printer refused the document.
class Shell {
public:
    enum : int32_t {
        Ok = 0,
        FileNotFound = 2,
        PathNotFound = 3,
        AccessDenied = 5,
        OutOfMemory = 8,
        NoAssociation = 1155,
        Cancelled = 1223,
        NoPrinter = 1801,
        PrintFailed = 1804,
    };

    struct DeleteFlags {
        bool recycle = false;        // to the trash instead of for good
        bool showProgress = false;   // a progress window while it takes long
        bool confirm = false;        // ask first
        bool simpleProgress = false; // progress without file names
        bool showErrors = false;     // tell the user what could not be deleted
    };
    struct DeleteResult {
        int32_t code = Ok;
        bool aborted = false;
    };

    virtual ~Shell() = default;

    // Opens a local path with a verb ("" or "open", "print", "properties"; any case) in
    // the working folder. "print" lays out an HTML page or a text file and sends it to the
    // default printer (PrintOutput).
    virtual int32_t openPath(const QString &path, const QString &verb,
                             const QString &workingDir) = 0;
    // Opens a link in the browser; the caller has checked the scheme.
    virtual int32_t openUrl(const QUrl &url) = 0;
    virtual DeleteResult deleteFiles(const QStringList &paths, const DeleteFlags &flags,
                                     QWidget *owner) = 0;
    // The chosen folder, "" when the user cancels.
    virtual QString browseFolder(QWidget *owner, const QString &title) = 0;
    // "" when the desktop names none.
    virtual QString documentsFolder() = 0;
    // A null icon when there is none for the path.
    virtual QIcon fileIcon(const QString &path) = 0;
    // "" when the path does not exist.
    virtual QString displayName(const QString &path) = 0;

    // The desktop backend; under BRONTEL_PLATFORM=sim it records what it opens and runs only
    // programs.
    static std::unique_ptr<Shell> makeDefault();
};

// The Linux desktop: QDesktopServices, desktop entries started without a shell, the
// freedesktop trash, Qt's folder dialog and icon provider.
class DesktopShell : public Shell {
public:
    DesktopShell();

    int32_t openPath(const QString &path, const QString &verb, const QString &workingDir) override;
    int32_t openUrl(const QUrl &url) override;
    DeleteResult deleteFiles(const QStringList &paths, const DeleteFlags &flags,
                             QWidget *owner) override;
    QString browseFolder(QWidget *owner, const QString &title) override;
    QString documentsFolder() override;
    QIcon fileIcon(const QString &path) override;
    QString displayName(const QString &path) override;

    // The questions the file operation asks; replaceable so the operation runs headless.
    std::function<bool(const QStringList &paths, bool recycle, QWidget *owner)> askConfirm;
    std::function<void(const QString &path, const QString &reason, QWidget *owner)> showError;

protected:
    int32_t startDesktopEntry(const QString &path, const QString &workingDir);
    int32_t startExecutable(const QString &path, const QString &workingDir);
    int32_t printDocument(const QString &path);
    int32_t showProperties(const QString &path);
};

// The desktop shell of sim runs: it records what it opens, starts programs (desktop entries
// of type Application, executables) for real and only records everything else.
class SimShell : public DesktopShell {
public:
    int32_t openPath(const QString &path, const QString &verb, const QString &workingDir) override;
    int32_t openUrl(const QUrl &url) override;
};

// A test shell: records every request and answers as told; touches nothing.
class RecordingShell : public Shell {
public:
    struct Open {
        QString target; // path or URL
        QString verb;
        QString workingDir;
    };
    struct Delete {
        QStringList paths;
        DeleteFlags flags;
        QWidget *owner;
    };

    int32_t openPath(const QString &path, const QString &verb, const QString &workingDir) override;
    int32_t openUrl(const QUrl &url) override;
    DeleteResult deleteFiles(const QStringList &paths, const DeleteFlags &flags,
                             QWidget *owner) override;
    QString browseFolder(QWidget *owner, const QString &title) override;
    QString documentsFolder() override { return documents; }
    QIcon fileIcon(const QString &path) override;
    QString displayName(const QString &path) override;

    QList<Open> opens;
    QList<Delete> deletes;
    QStringList browseTitles;

    int32_t openResult = Ok;
    DeleteResult deleteResult;
    QString browseAnswer;
    QString documents;
};
