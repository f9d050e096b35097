/*
 * Reads and writes the numbered time-server records in the registry and lists them in a combo box.
 * The unnamed value of the list key holds the chosen number, and both the combo box and a read of
 * record 0 start from it. The selection functions take the list's name, so other numbered lists
 * can share them.
 */
#include "TimeServers.h"

#include "platform/store/RegistryValue.h"
#include "services/ListImport.h"
#include "services/SettingsStore.h"
#include "services/cRegistry.h"

#include <QCollator>
#include <QComboBox>
#include <QSignalBlocker>

#include <algorithm>
#include <optional>
#include <utility>

namespace {
cRegistry listKey(const char *key = TimeServerListKey)
{
    return cRegistry(RegRoot::CurrentUser, SettingsKey(QString::fromLatin1(key)));
}

// The number the list key's unnamed value holds, "1" when it is missing; none when it holds
// something else.
std::optional<int32_t> storedSelection(cRegistry &key)
{
    key.setDefault(QStringLiteral("1"));
    const QString text = key.Value().toString();
    // Text that is present but no number, an empty string included, gives nullopt, so callers can
    // tell it from a missing value, which reads as 1.
    if (IsListNumber(text))
        return text.trimmed().toInt();
    return std::nullopt;
}
} // namespace

bool IsListNumber(const QString &text)
{
    bool ok = false;
    // Surrounding blanks are accepted, as in " 7 ", and so is a sign; "7a", empty text or a number
    // too large for an int is refused.
    text.trimmed().toInt(&ok);
    return ok;
}

int32_t SelectedListNumber(const char *list)
{
    cRegistry key = listKey(list);
    if (const std::optional<int32_t> n = storedSelection(key))
        return *n;
    key.setValueType(RegType::Text);
    key.setValue(QStringLiteral("1"));
    return 1;
}

void SelectListNumber(const char *list, int32_t number)
{
    cRegistry key = listKey(list);
    key.setValueType(RegType::Text);
    key.setValue(QString::number(number));
}

bool ReadTimeServer(int32_t number, TimeServerRecord &server)
{
    try {
        const QString list = QString::fromLatin1(TimeServerListKey);
        if (number == 0) {
            // The selection reads as the list and the settings dialog show it.
            cRegistry key = listKey();
            // Falls back to 1 without writing to the registry, unlike SelectedListNumber, which
            // repairs the stored value.
            number = storedSelection(key).value_or(1);
        }
        const QString section = list + QLatin1Char('\\') + QString::number(number);
        server.HostURL = ReadSetting(section, QStringLiteral("HostURL"));
        server.HostIP = ReadSetting(section, QStringLiteral("HostIP"));
        server.Name = ReadSetting(section, QStringLiteral("Name"));
        bool ok = false;
        const int type = ReadSetting(section, QStringLiteral("Type")).trimmed().toInt(&ok);
        // The type must fit the record's 16-bit field; without this check 65537 would be cut to 1
        // and pass for another type.
        if (!ok || type < -32768 || type > 32767)
            return false;
        server.Type = int16_t(type);
        return true;
    } catch (...) {
        return false;
    }
}

int32_t SelectedTimeServer()
{
    return SelectedListNumber(TimeServerListKey);
}

void SelectTimeServer(int32_t number)
{
    SelectListNumber(TimeServerListKey, number);
}

int32_t FillTimeServerCombo(QComboBox *combo)
{
    // Filling selects nothing; only the selection of the stored server is a choice.
    QSignalBlocker quiet(combo);
    combo->clear();
    QStringList names;
    int32_t count = 0;
    listKey().EnumerateSections(names, count);
    QList<std::pair<QString, int32_t>> items;
    for (const QString &sub : std::as_const(names)) {
        if (!IsListNumber(sub))
            continue;
        const QString name = ReadSetting(QString::fromLatin1(TimeServerListKey) +
                                             QLatin1Char('\\') + sub,
                                         QStringLiteral("Name"));
        items.append({name, sub.trimmed().toInt()});
    }
    // The list shows its items sorted by text, as a sorted combo box keeps them.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Names that compare equal keep the order in which the registry listed them.
    std::stable_sort(items.begin(), items.end(),
                     [&](const auto &a, const auto &b) { return collator.compare(a.first, b.first) < 0; });
    for (const auto &[name, number] : std::as_const(items))
        combo->addItem(name, number);
    // Qt selects the first item added to an empty combo box. Clearing that while signals are still
    // blocked lets the selection below be reported as a change even when it falls on index 0.
    combo->setCurrentIndex(-1);
    const int32_t selected = SelectedTimeServer();
    quiet.unblock();
    // findData gives -1 for a number that is not listed, which leaves nothing selected and sends
    // no change signal.
    combo->setCurrentIndex(combo->findData(selected));
    return combo->count();
}
