#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

// Read access to an INI file (sections in square brackets, "key=value" lines) by the rules
// of the Windows profile reader: the file is Windows-1252 text, section and key names
// compare without case, blanks around names and values are dropped and so are quotes
// (" or ') that enclose a whole value; a value comes back cut to 254 characters and a list
// of names to what fits into 8192 characters. Lines beginning with ";" are comments; the
// first section of a name and the first key of a name in it count. Reading never fails:
// a missing file, section or key gives Default or no names.
class cInifile {
public:
    static constexpr int kValueChars = 254;
    static constexpr int kListChars = 8192;

    cInifile();
    ~cInifile();
    cInifile(const cInifile &other);
    cInifile &operator=(const cInifile &other);

    const QString &Path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }
    const QString &Section() const { return m_section; }
    void setSection(const QString &section) { m_section = section; }
    const QString &Key() const { return m_key; }
    void setKey(const QString &key) { m_key = key; }
    // Trailing blanks of the default are dropped when it is returned, as the reader does.
    const QString &Default() const { return m_default; }
    void setDefault(const QString &value) { m_default = value; }

    // The value of Key in Section of the file Path, or Default.
    QString Value() const;

    // The key names of Section in file order (positions 1..count are names[0..count-1]);
    // count 0 when the section is missing or empty.
    void EnumerateCurrentSection(QStringList &names, int &count) const;

    // The section names of the file, each followed by a NUL character.
    QString Sections() const;
    // The same as a list, empty names skipped.
    void EnumerateAllSections(QStringList &names, int &count) const;

private:
    struct Parsed;
    const Parsed *load() const;

    QString m_path;
    QString m_section;
    QString m_key;
    QString m_default;
    mutable std::shared_ptr<const Parsed> m_cache;
};
