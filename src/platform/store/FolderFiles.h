#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// The files of one folder, reached through the folder's own descriptor: a name is opened
// without following a link, only a regular file is opened and read (a device or a pipe is
// never opened), and a file is replaced by a new one written beside it and renamed over it.
// Each change first checks that the name still is the file the caller saw; nothing is ever
// written through a link.
class FolderFiles {
public:
    // What stat tells of a file: which one it is, its owner and its rights.
    struct Stat {
        uint64_t device = 0;
        uint64_t inode = 0;
        uint32_t uid = 0;
        uint32_t gid = 0;
        uint32_t mode = 0644;
        bool sameFile(const Stat &o) const { return device == o.device && inode == o.inode; }
    };
    enum class Found { File, Missing, Failed };

    // Opens the folder (its path may pass through links); make: the folder is made first
    // when it is missing.
    explicit FolderFiles(const QString &folder, bool make = false);
    ~FolderFiles();
    FolderFiles(const FolderFiles &) = delete;
    FolderFiles &operator=(const FolderFiles &) = delete;

    const QString &folder() const { return m_folder; }
    QString path(const QString &name) const { return m_folder + u'/' + name; }

    // The name as it stands: a regular file, missing (also when the folder is), or anything
    // else (a link, a folder, a pipe) with its reason.
    Found look(const QString &name, Stat &stat, QString &error) const;
    // The file's bytes, of at most limit bytes: the name must be a regular file before it is
    // opened, and the same file once open.
    Found read(const QString &name, int64_t limit, QByteArray &content, Stat &stat,
               QString &error) const;
    // Writes the content as the name's file, which must still be the file present (nullptr:
    // no file at all), with the owner and rights of like (nullptr: the writer's, 0644).
    // *written: the file it is now.
    bool replace(const QString &name, const QByteArray &content, const Stat *present,
                 const Stat *like, Stat *written, QString &error);
    // Removes the name, which must still be the file present.
    bool remove(const QString &name, const Stat &present, QString &error);

private:
    bool opened(const QString &name, QString &error) const;
    // Whether the name still is the file present (nullptr: that there is none).
    bool still(const QString &name, const Stat *present, QString &error) const;

    QString m_folder;
    int m_fd = -1;
    int m_openError = 0;
};
