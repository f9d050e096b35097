/*
 * Copies the city, time server and top-level domain lists from a list-resource file, an ini file
 * with one section per list, into the current user's registry. CheckRegistryLists calls
 * CreateRegistryList for each list whose key is missing; that settles the file's path, has
 * LocateFile confirm the file and its marker, and runs importList for the lists asked for.
 * listSpec links a list number to its registry key, section and field names. The path found is
 * kept in the setting LastVNR for the next call.
 */
#include "ListImport.h"

#include "platform/desktop/FileOpenDialog.h"
#include "platform/store/RegistryStore.h"
#include "platform/system/ProcessInstance.h"
#include "services/Base64.h"
#include "services/ListRecords.h"
#include "services/ProgramError.h"
#include "services/SettingsStore.h"
#include "services/cInifile.h"
#include "services/cRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

struct ListSpec {
    const char *key;     // below the settings root
    const char *section; // of the list-resource file
    const QStringList *fields;
};

const ListSpec &listSpec(int32_t list)
{
    // The order of the rows fixes the list numbers. The index is not checked here: callers must
    // pass 1 to 3, as the loop in CheckRegistryLists and the argument test in CreateRegistryList
    // ensure.
    static const ListSpec specs[] = {
        {CityListKey, "CityList", &CityRecord::valueNames()},
        {TimeServerListKey, "TimeServerList", &TimeServerRecord::valueNames()},
        {TopLevelDomainListKey, "TopLevelDomainList", &TopLevelDomainRecord::valueNames()},
    };
    return specs[list - 1];
}

QString settingsKey(const char *listKey)
{
    return SettingsKey(QString::fromLatin1(listKey));
}

QString defaultListFile()
{
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QString::fromLatin1(ListResourceFileName));
}

// Reads one section and writes its records in one registry transaction, so a list is
// never left half imported. Returns the number of records, 0 when the section is empty,
// a line has fewer fields than a record or a key is no registry key name (empty or with
// a "\", which would write outside the record).
int32_t importList(const QString &file, int32_t list)
{
    const ListSpec &spec = listSpec(list);
    cInifile ini;
    ini.setPath(file);
    ini.setSection(QString::fromLatin1(spec.section));
    QStringList keys;
    int32_t count = 0;
    ini.EnumerateCurrentSection(keys, count);
    if (count <= 0)
        return 0;

    // All lines are read and checked before the first write, so one bad line leaves the registry
    // as it was.
    QList<QPair<QString, QStringList>> records;
    records.reserve(count);
    for (const QString &key : keys) {
        ini.setKey(key);
        // A line holds the fields in the order of valueNames(), parted by "|"; any beyond those
        // are ignored.
        const QStringList fields = ini.Value().split(QLatin1Char('|'));
        const QString name = key.trimmed();
        if (fields.size() < spec.fields->size() || name.isEmpty() || name.contains(u'\\'))
            return 0;
        records.append({name, fields});
    }

    const QString listKey = settingsKey(spec.key);
    RegistryTransaction transaction;
    for (const auto &[name, fields] : records) {
        cRegistry reg(RegRoot::CurrentUser, listKey + "\\" + name);
        reg.setValueType(RegType::Text);
        for (qsizetype i = 0; i < spec.fields->size(); ++i) {
            reg.setValueKey(spec.fields->at(i));
            reg.setValue(fields.at(i));
        }
    }
    if (!transaction.commit())
        return 0;
    return count;
}

} // namespace

int32_t CheckRegistryLists()
{
    int32_t failed = 0;
    for (int32_t list = 1; list <= 3; ++list) {
        cRegistry reg(RegRoot::CurrentUser, settingsKey(listSpec(list).key));
        if (reg.KeyExists())
            continue;
        int32_t select = list;
        // CreateRegistryList replaces the marker by a path, so each list starts with a fresh one.
        // A file the user picked for one list is found through LastVNR by the next.
        QString file = NotSetMarker;
        try {
            if (CreateRegistryList(select, file) <= 0)
                ++failed;
        } catch (const ProgramError &) {
            ++failed;
        }
    }
    return failed;
}

int32_t CreateRegistryList(int32_t &SelectList, QString &FileName)
{
    if (SelectList < 0 || SelectList > 3)
        throw ProgramError::fromCode(
            7001, QStringLiteral("Create Registry List"),
            QStringLiteral("Create Registry List - Wrong Argument SelectList = ") +
                QString::number(SelectList));
    if (FileName == NotSetMarker) {
        FileName = ReadSetting(QString(), QStringLiteral("LastVNR"));
        if (FileName == NotSetMarker)
            FileName = defaultListFile();
    }
    // LocateFile turns the marker it is given into its Base64 form: each import hands it a
    // fresh copy of the plain marker.
    QString marker = QString::fromLatin1(ListResourceMarker);
    if (!LocateFile(FileName, true, marker, QStringLiteral("VNR")))
        return 0;
    // Stored only after the file has passed the marker test, so a wrong file is not remembered.
    WriteText(QString(), QStringLiteral("LastVNR"), FileName);

    int32_t count = 0;
    const int32_t first = SelectList == 0 ? 1 : SelectList;
    const int32_t last = SelectList == 0 ? 3 : SelectList;
    for (int32_t list = first; list <= last; ++list)
        count = importList(FileName, list);
    return count;
}

bool LocateFile(QString &path, bool ask, QString &marker, const QString &extension)
{
    // This comes before the file test: the caller's marker is changed even when the result is
    // false, and a second call with it would encode it twice.
    if (!marker.isEmpty())
        marker = Base64().Encode(marker);
    bool found = !path.isEmpty() && QFileInfo::exists(path);
    if (!found && ask) {
        const QString pattern = QStringLiteral("*.") + extension;
        QString patterns = pattern;
        // For "VNR" the filter becomes "*.VNR *.vnr", so both spellings match where file names are
        // case-sensitive.
        if (pattern.toLower() != pattern)
            patterns += QLatin1Char(' ') + pattern.toLower();
        const QString title = QCoreApplication::applicationName() + QStringLiteral(" - ") + path;
        const QString chosen =
            ProcessInstance<FileOpenDialog>::get().getOpenFileName(title, pattern, patterns);
        if (!chosen.isEmpty()) {
            path = chosen;
            found = true;
        }
    }
    if (marker.isEmpty() || !found)
        return found;
    // A file chosen in the dialog has to pass this test too; if it fails, path keeps the chosen
    // file though the result is false.
    cInifile ini;
    ini.setPath(path);
    ini.setSection(QStringLiteral("KWS"));
    ini.setKey(QStringLiteral("WERT1"));
    ini.setDefault(NotSetMarker);
    return ini.Value() == marker;
}

bool LocateFile(const QString &path)
{
    // Copies are needed because the other overload takes references it may write to.
    QString p = path;
    QString noMarker;
    return LocateFile(p, false, noMarker, QString());
}
