/*
 * Keeps the history of looked-up domains in the user's settings and reads the numbered list of
 * top-level domains. The default value of the URL key holds the domain saved last, and each
 * remembered domain has a subkey with its host, top level and creation stamp. Key names are
 * escaped on the way in and unescaped on the way out, so callers deal in plain domains only. The
 * stamps decide which entry is trimmed first and which is reported as newest.
 */
#include "UrlHistory.h"

#include "platform/store/RegistryValue.h"
#include "platform/system/Clock.h"
#include "services/ListImport.h"
#include "services/RoundHalfEven.h"
#include "services/SettingsStore.h"
#include "services/cRegistry.h"

#include <QDateTime>

namespace {

const QString kUrlKey = SettingsKey(QStringLiteral("URL"));
// No list is this long; the bound keeps a damaged list from looping on.
constexpr int32_t kMaxRecords = 100000;
constexpr int kMaxKeyName = 255;

QString tldKey()
{
    return SettingsKey(QString::fromLatin1(TopLevelDomainListKey));
}

// An empty value name addresses the default value of the key, here and in writeText.
QString readText(const QString &key, const QString &name)
{
    cRegistry r(RegRoot::CurrentUser, key, name);
    r.setDefault(QString());
    return r.Value().toString();
}

// The texts are the user's: stored as typed, never expanded.
void writeText(const QString &key, const QString &name, const QString &value)
{
    cRegistry(RegRoot::CurrentUser, key, name).setText(value);
}

QStringList subkeys()
{
    cRegistry r(RegRoot::CurrentUser, kUrlKey);
    QStringList names;
    int32_t count = 0;
    r.EnumerateSections(names, count);
    return names.mid(0, count);
}

QString createdAt(const QString &keyName)
{
    return readText(kUrlKey + u'\\' + keyName, QStringLiteral("create"));
}

// The stamp sorts as text: the oldest first, a missing one before all.
const QString kStampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

} // namespace

// Kind falls back to 0 when Ripe is missing, is not a number or cannot be rounded to 16 bits. An
// empty return value means there is no such record, which is how TopLevelListItems finds the end.
QString ReadTopLevelDomain(int32_t n, QString &descr, int16_t &kind)
{
    const QString key = tldKey() + u'\\' + QString::number(n);
    descr = readText(key, QStringLiteral("Descr"));
    const QString ripe = readText(key, QStringLiteral("Ripe")).trimmed();
    bool ok = false;
    const double v = ripe.toDouble(&ok);
    const int16_t k = ok ? roundHalfEvenToInt16(v, &ok) : 0;
    kind = ok ? k : 0;
    return readText(key, QStringLiteral("TopLevelName"));
}

QString ReadTopLevelDomain(int32_t n)
{
    QString descr;
    int16_t kind = 0;
    return ReadTopLevelDomain(n, descr, kind);
}

QString UrlHistoryKeyName(const QString &domain)
{
    // The percent sign must be escaped before the backslash, or the one in a fresh %5C would be
    // escaped again. For example, a\b% becomes a%5Cb%25.
    QString name = domain;
    name.replace(u'%', QStringLiteral("%25"));
    name.replace(u'\\', QStringLiteral("%5C"));
    // The limit applies to the escaped text: 254 characters including one percent sign grow to 256
    // and are refused with an empty name.
    if (name.isEmpty() || name.size() > kMaxKeyName)
        return {};
    return name;
}

QString UrlHistoryDomainOfKey(const QString &keyName)
{
    QString d = keyName;
    // This runs in the reverse order of the escaping. A typed %5C is stored as %255C, which holds
    // no %5C to match here, and the next step turns it back into %5C; swapping the steps would
    // yield a backslash.
    d.replace(QStringLiteral("%5C"), QStringLiteral("\\"), Qt::CaseInsensitive);
    d.replace(QStringLiteral("%25"), QStringLiteral("%"));
    return d;
}

void UrlHistorySave(const QString &domain, const QString &host, const QString &topLevel)
{
    // This is written before any check, so the last domain is remembered even when it is already
    // listed or has no usable key name.
    writeText(kUrlKey, QString(), domain);
    QStringList names = subkeys();
    qsizetype count = names.size();
    const QString key = UrlHistoryKeyName(domain);
    // A domain already listed keeps its first host, top level and stamp, so saving it again does
    // not make it newer.
    if (key.isEmpty() || names.contains(key, Qt::CaseSensitive))
        return;
    const QString path = kUrlKey + u'\\' + key;
    writeText(path, QStringLiteral("Host"), host);
    writeText(path, QStringLiteral("TopLevel"), topLevel);
    writeText(path, QStringLiteral("create"), Clock::instance().now().toString(kStampFormat));
    // Each round must remove one entry; one that cannot be removed ends the trimming.
    while (count > kUrlHistoryKeep) {
        names = subkeys();
        QString oldest;
        QString oldestStamp;
        for (const QString &n : names) {
            const QString stamp = createdAt(n);
            // A strict comparison keeps the first of several equal stamps, and an entry without a
            // stamp is removed before any dated one.
            if (oldest.isEmpty() || stamp < oldestStamp)
                oldest = n, oldestStamp = stamp;
        }
        if (oldest.isEmpty())
            break;
        try {
            cRegistry r(RegRoot::CurrentUser, kUrlKey + u'\\' + oldest);
            r.DeleteKey();
        } catch (...) {
            break;
        }
        const qsizetype now = subkeys().size();
        // A deletion that raised no error but left the number of keys unchanged would otherwise
        // repeat for ever.
        if (now >= names.size())
            break;
        count = now;
    }
}

QStringList UrlHistoryDomains(QString *newest)
{
    QStringList out;
    QString newestStamp;
    QString newestName;
    for (const QString &n : subkeys()) {
        out << UrlHistoryDomainOfKey(n);
        const QString stamp = createdAt(n);
        // Among equal stamps the last one enumerated wins. The result goes by creation, so it can
        // differ from the domain in the default value after an old one was saved again.
        if (newestName.isEmpty() || stamp >= newestStamp)
            newestName = n, newestStamp = stamp;
    }
    if (newest)
        *newest = newestName.isEmpty() ? QString() : UrlHistoryDomainOfKey(newestName);
    return out;
}

bool UrlHistoryEntry(const QString &domain, QString &host, QString &topLevel)
{
    // Cleared first, so a false return never leaves the caller's earlier texts in place.
    host.clear();
    topLevel.clear();
    const QString key = UrlHistoryKeyName(domain);
    if (key.isEmpty())
        return false;
    const QString path = kUrlKey + u'\\' + key;
    cRegistry r(RegRoot::CurrentUser, path);
    // The key itself is tested because an entry may exist with both texts empty.
    if (!r.KeyExists())
        return false;
    // The store keeps an empty text as one blank.
    const auto unblank = [](const QString &t) { return t == u" " ? QString() : t; };
    host = unblank(readText(path, QStringLiteral("Host")));
    topLevel = unblank(readText(path, QStringLiteral("TopLevel")));
    return true;
}

QList<TopLevelItem> TopLevelListItems(bool generic, bool country)
{
    QList<TopLevelItem> out;
    for (int32_t n = 1; n <= kMaxRecords; ++n) {
        QString descr;
        int16_t kind = 0;
        const QString name = ReadTopLevelDomain(n, descr, kind);
        // The first record without a name ends the list, so records behind a gap are not reached.
        if (name.isEmpty())
            break;
        // Kind 2 belongs to both groups. With generic alone and records 1, 2 and 3 of kinds 0, 1
        // and 2, the items carry the numbers 1 and 3, so a position in the result is not a record
        // number.
        if ((generic && kind == 0) || (country && kind == 1) || ((generic || country) && kind == 2))
            out << TopLevelItem{name, n};
    }
    return out;
}

QString TopLevelChosen()
{
    cRegistry r(RegRoot::CurrentUser, tldKey(), QString());
    // Until a choice has been saved, the first record counts as chosen.
    r.setDefault(QStringLiteral("1"));
    return r.Value().toString();
}

void TopLevelChosenSave(int32_t record)
{
    writeText(tldKey(), QString(), QString::number(record));
}
