/*
 * Keeps a recent list as numbered registry values. The number of values under the key is taken as
 * the length of the list, so the key should hold nothing but "1", "2" and so on without gaps.
 */
#include "RecentList.h"

#include "platform/store/RegistryStore.h"
#include "services/cRegistry.h"

#include <QStringList>

#include <algorithm>

namespace {

constexpr int32_t kMaxEntries = 20;

int32_t entryCount(const QString &keyPath)
{
    QStringList names;
    int32_t count = 0;
    cRegistry(RegRoot::CurrentUser, keyPath).EnumerateValues(names, count);
    return count;
}

QString entry(const QString &keyPath, int32_t position)
{
    cRegistry reg(RegRoot::CurrentUser, keyPath, QString::number(position));
    reg.setDefault(QString());
    return reg.Value().toString();
}

// Entries are the user's folders: stored as they are, never expanded.
void store(const QString &keyPath, int32_t position, const QString &text)
{
    cRegistry(RegRoot::CurrentUser, keyPath, QString::number(position)).setText(text);
}

} // namespace

int32_t RecentListAdd(const QString &keyPath, const QString &newEntry)
{
    const int32_t count = entryCount(keyPath);
    if (count == 0) {
        store(keyPath, 1, newEntry);
        return 1;
    }
    // Only 19 old entries are read: the 20th would move to place 21, and is overwritten by the
    // 19th instead.
    const int32_t n = std::min(count, kMaxEntries - 1);
    QStringList entries;
    for (int32_t i = 1; i <= n; ++i) {
        entries << entry(keyPath, i);
        if (entries.last() == newEntry)
            return i;
    }
    // Opened after the search, so a known entry writes nothing. The old entries are in memory by
    // now, and no write can destroy one still needed.
    RegistryTransaction group;
    for (int32_t i = n; i >= 1; --i)
        store(keyPath, i + 1, entries[i - 1]);
    store(keyPath, 1, newEntry);
    group.commit();
    return 1;
}

QString RecentListGet(const QString &keyPath)
{
    const int32_t n = std::min(entryCount(keyPath), kMaxEntries);
    QStringList entries;
    for (int32_t i = 1; i <= n; ++i)
        entries << entry(keyPath, i);
    return entries.join(QLatin1Char('|'));
}
