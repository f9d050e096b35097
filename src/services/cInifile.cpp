/*
 * Parses a whole INI file into sections and entries in file order and answers every query from
 * that parsed copy. Each query goes through load, which parses again only when the path, size or
 * modification time differs. Value looks up one key, while the enumerations pass their names
 * through a NUL-separated list, so that they are cut at the same length as the text from Sections.
 */
#include "cInifile.h"

#include "CodePage1252.h"

#include <QFile>
#include <QFileInfo>

#include <vector>

namespace {

struct Entry {
    QString key;
    QString value;
    // Tells a bare "key" line from "key=": the first makes Value return the default, the second an
    // empty text.
    bool hasValue = false;
};

struct Group {
    QString name;
    std::vector<Entry> entries;
};

} // namespace

struct cInifile::Parsed {
    QString path;
    qint64 size = -1;
    QDateTime modified;
    std::vector<Group> sections; // in file order, duplicates kept

    const Group *find(const QString &name) const
    {
        // A "[]" section is kept by the parser, so its keys do not fall to the section before it,
        // but it cannot be looked up.
        if (name.isEmpty())
            return nullptr;
        for (const auto &s : sections) {
            if (s.name.compare(name, Qt::CaseInsensitive) == 0)
                return &s;
        }
        return nullptr;
    }
};

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f';
}

QStringView trimmed(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

// The names as the reader hands them over: each ended by a NUL, cut to what fits into the
// list buffer with its closing NUL.
QString joinForList(const QStringList &names)
{
    QString list;
    for (const auto &n : names) {
        list += n;
        list += QChar(u'\0');
    }
    if (list.size() + 1 > cInifile::kListChars) {
        // Cut to 8190 characters, plus the NUL added here and the closing one, makes 8192. The
        // last name may be shortened by the cut.
        list.truncate(cInifile::kListChars - 2);
        list += QChar(u'\0');
    }
    return list;
}

// Walks a NUL-separated list up to its end or an empty name.
QStringList splitList(const QString &list)
{
    QStringList names;
    qsizetype start = 0;
    while (start < list.size()) {
        const qsizetype nul = list.indexOf(QChar(u'\0'), start);
        if (nul < 0 || nul == start)
            break;
        names.append(list.mid(start, nul - start));
        start = nul + 1;
    }
    return names;
}

void parse(const QString &text, std::vector<Group> &sections)
{
    Group *current = nullptr; // keys before the first section belong nowhere
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const QStringView line = trimmed(QStringView(text).mid(pos, end - pos));
        pos = end;
        // Testing CR and then LF takes CR LF as one line end, and either character alone as well.
        if (pos < n && text[pos] == u'\r')
            ++pos;
        if (pos < n && text[pos] == u'\n')
            ++pos;

        if (line.isEmpty() || line[0] == u';')
            continue;
        if (line[0] == u'[') {
            const qsizetype close = line.indexOf(u']');
            // Without "]" the line is ignored and the keys after it still go to the current
            // section. Text behind the bracket is dropped.
            if (close < 0)
                continue;
            sections.push_back({trimmed(line.mid(1, close - 1)).toString(), {}});
            // The pointer is taken anew after each push_back, since growth of the vector can move
            // the groups.
            current = &sections.back();
            continue;
        }
        if (!current)
            continue;
        Entry entry;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) {
            entry.key = line.toString();
        } else {
            entry.key = trimmed(line.left(eq)).toString();
            entry.value = trimmed(line.mid(eq + 1)).toString();
            entry.hasValue = true;
        }
        // A line such as "=5" has no key and is dropped.
        if (!entry.key.isEmpty())
            current->entries.push_back(std::move(entry));
    }
}

} // namespace

cInifile::cInifile() = default;
cInifile::~cInifile() = default;
// Copies share the parsed file, which is const; a later load in one object replaces only its own
// pointer.
cInifile::cInifile(const cInifile &other) = default;
cInifile &cInifile::operator=(const cInifile &other) = default;

// The returned pointer belongs to the cache and holds until the next load of this object. A null
// result means there is no readable file, and the cache is then dropped.
const cInifile::Parsed *cInifile::load() const
{
    const QFileInfo info(m_path);
    if (m_path.isEmpty() || !info.isFile()) {
        m_cache.reset();
        return nullptr;
    }
    // The time is taken before the content is read, so a file rewritten in between differs at the
    // next call and is parsed again.
    const QDateTime modified = info.lastModified();
    if (m_cache && m_cache->path == m_path && m_cache->size == info.size() &&
        m_cache->modified == modified)
        return m_cache.get();

    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_cache.reset();
        return nullptr;
    }
    auto parsed = std::make_shared<Parsed>();
    parsed->path = m_path;
    parsed->size = info.size();
    parsed->modified = modified;
    parse(fromCp1252(file.readAll()), parsed->sections);
    m_cache = std::move(parsed);
    return m_cache.get();
}

QString cInifile::Value() const
{
    QString def = m_default;
    while (!def.isEmpty() && def.back() == u' ')
        def.chop(1);
    def.truncate(kValueChars);

    const Parsed *p = load();
    const Group *group = p ? p->find(trimmed(m_section).toString()) : nullptr;
    if (!group)
        return def;
    const QString key = trimmed(m_key).toString();
    for (const auto &e : group->entries) {
        // The first entry of that name decides, even when it has no value; later duplicates are
        // not reached.
        if (e.key.compare(key, Qt::CaseInsensitive) != 0)
            continue;
        if (!e.hasValue)
            return def;
        QString v = e.value;
        // Two characters are needed, so a lone quote stays. One pair is removed before the cut, so
        // the quotes do not count towards the 254 characters.
        if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
            v = v.mid(1, v.size() - 2);
        v.truncate(kValueChars);
        return v;
    }
    return def;
}

void cInifile::EnumerateCurrentSection(QStringList &names, int &count) const
{
    names.clear();
    count = 0;
    const Parsed *p = load();
    const Group *group = p ? p->find(trimmed(m_section).toString()) : nullptr;
    if (!group)
        return;
    QStringList keys;
    for (const auto &e : group->entries)
        keys.append(e.key);
    names = splitList(joinForList(keys));
    count = static_cast<int>(names.size());
}

QString cInifile::Sections() const
{
    const Parsed *p = load();
    if (!p)
        return QString();
    QStringList all;
    for (const auto &s : p->sections) {
        // An empty name would put a NUL where splitList expects a name and end the list early.
        if (!s.name.isEmpty())
            all.append(s.name);
    }
    return joinForList(all);
}

void cInifile::EnumerateAllSections(QStringList &names, int &count) const
{
    names = splitList(Sections());
    count = static_cast<int>(names.size());
}
