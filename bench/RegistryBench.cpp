// The settings the program reads at start-up, and the save record it rewrites every three
// seconds while online, against a real store file.
#include "platform/store/RegistryStore.h"
#include "services/SettingsStore.h"
#include "services/cRegistry.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Picks the read call in readStartupSettings. Dword rows have nullptr for stored, because the
// table holds text only and the Store constructor writes those values through writeDword.
enum class Kind { Text, Bool, Number, Dword };

struct Setting {
    const char *section;
    const char *name;
    Kind kind;
    const char *stored; // nullptr: not stored
};

// Two rows, LeerLaufMSG.ZEIT and Listen\TLD, are written nowhere, so each pass also covers
// look-ups that find no value. A new Dword row needs its own writeDword call in Store, or it is
// read as missing too.
const Setting kStartup[] = {
    {"Global", "LEDColor", Kind::Number, "0"},
    {"Global", "StatusCOLOR", Kind::Number, "1"},
    {"Global", "ModemSpeed", Kind::Number, "0"},
    {"Global", "Bericht", Kind::Bool, "True"},
    {"Global", "StatusON", Kind::Bool, "True"},
    {"Global", "StatusTOP", Kind::Bool, "True"},
    {"Global", "mod1000", Kind::Bool, "False"},
    {"Global", "StatusANIM", Kind::Bool, "True"},
    {"Global", "AnzCPU", Kind::Bool, "True"},
    {"Global", "SlowCPU", Kind::Bool, "False"},
    {"Global", "LeerlaufToleranz", Kind::Number, "35"},
    {"Global", "SoundOn", Kind::Bool, "True"},
    {"Global", "ATime", Kind::Bool, "True"},
    {"Global", "ATimeOption", Kind::Number, "1"},
    {"Global", "ATimeOption2", Kind::Number, "0"},
    {"Global", "ATimerServer", Kind::Number, "0"},
    {"Global", "Sync", Kind::Text, "05.03.24 14:07:09"},
    {"Global", "SyncTime", Kind::Number, "1,25"},
    {"Global", "DisConnectRun", Kind::Dword, nullptr},
    {"Compatibility", "LeerLaufMSG.ON", Kind::Bool, "True"},
    {"Compatibility", "LeerLaufMSG.ZEIT", Kind::Number, nullptr},
    {"Compatibility", "LeerLaufMSG.ZEIT1", Kind::Number, "5"},
    {"Compatibility", "LeerLaufMSG.TON", Kind::Number, "1"},
    {"Compatibility", "LeerlaufOFF.ON", Kind::Bool, "True"},
    {"Compatibility", "LeerlaufOFF.Zeit", Kind::Number, "7"},
    {"Compatibility", "LeerlaufOFF.TON", Kind::Number, "0"},
    {"Compatibility", "LeerlaufRESET", Kind::Bool, "True"},
    {"Compatibility", "mitte", Kind::Number, "1"},
    {"", "DataPath", Kind::Text, "/home/user/Documents/Brontel/"},
    {"", "LanguageDLL", Kind::Text, "/usr/lib/brontel/BR_English.rcc"},
    {"", "LastVNR", Kind::Text, "/usr/lib/brontel/BRRES.VNR"},
    {"", "Major", Kind::Dword, nullptr},
    {"Optionen", "Tipps", Kind::Number, "1"},
    {"Optionen", "ExProtokoll", Kind::Number, "0"},
    {"eMail Check", "OFFLINE", Kind::Dword, nullptr},
    {"eMail Check", "Zeit", Kind::Dword, nullptr},
    {"eMail Check", "PROVIDER", Kind::Text, "My Provider"},
    {"RegSave", "SaveFlag", Kind::Text, "-1"},
    {"Listen\\TimeServer", "", Kind::Text, "1"},
    {"Listen\\CityList", "", Kind::Text, "3"},
    {"Listen\\TLD", "", Kind::Text, nullptr},
    {"Position\\FormAnzeige1", "Status", Kind::Number, "0"},
    {"Position\\FormAnzeige1", "Top", Kind::Number, "120"},
    {"Position\\FormAnzeige1", "Left", Kind::Number, "900"},
};
// Read and written for every account. kValuesRead counts these names as a literal 6, so a name
// added here must be added there as well.
const char *const kAccountValues[] = {"ON", "OK", "USER", "PASS", "Server", "Port"};
constexpr int kAccounts = 3;

// Fills a store file in a temporary folder and installs it as the process-wide RegistryStore,
// which the settings functions then use. The destructor's body runs before m_dir is destroyed, so
// the store is let go before its folder is deleted.
class Store {
public:
    Store()
    {
        ProcessInstance<RegistryStore>::set(
            std::make_unique<RegistryStore>(m_dir.path() + "/registry.db"));
        // Groups the writes below; without the commit at the end they would be rolled back and the
        // benchmarks would read an empty store.
        RegistryTransaction group;
        for (const Setting &s : kStartup) {
            if (s.stored)
                WriteSetting(s.section, s.name, QString::fromLatin1(s.stored));
        }
        // Major belongs to the root section, written as an empty name, and DisConnectRun to
        // Global. Both get 1, so the reader's test for non-zero counts them.
        for (const char *name : {"Major", "DisConnectRun"})
            writeDword(name == QLatin1String("Major") ? "" : "Global", name, 1);
        writeDword("eMail Check", "OFFLINE", 0);
        writeDword("eMail Check", "Zeit", 10);
        for (int a = 0; a < kAccounts; ++a) {
            // The accounts lie one level below the section that also holds OFFLINE and Zeit, where
            // EnumerateSections looks for them.
            const QString section = QStringLiteral("eMail Check\\Account %1").arg(a);
            for (const char *name : kAccountValues)
                WriteSetting(section, name, QStringLiteral("value of %1").arg(name));
        }
        WriteSetting("RegSave", "SaveArray", saveArray());
        group.commit();
    }
    ~Store() { ProcessInstance<RegistryStore>::reset(); }

    // Random bytes stand in for a record: 300 is a multiple of 3, so Base64 gives 300 / 3 * 4
    // characters without padding.
    static QString saveArray()
    {
        QByteArray record(300, '\0');
        for (char &c : record)
            c = static_cast<char>(QRandomGenerator::global()->bounded(256));
        return QString::fromLatin1(record.toBase64()); // 400 characters
    }

private:
    static void writeDword(const char *section, const char *name, int32_t value)
    {
        // The type is set before the value, so that the number is already a Dword when it is
        // handed over.
        cRegistry reg(RegRoot::CurrentUser, SettingsKey(section), name);
        reg.setValueType(RegType::Dword);
        reg.setValue(value);
    }
    QTemporaryDir m_dir;
};

// The result is a sum that keeps the reads from being optimised away, not a count of stored
// values: ATimeOption with "1" adds 1, while ATimeOption2 with "0" and mod1000 with "False" add
// nothing.
int readStartupSettings()
{
    int found = 0;
    for (const Setting &s : kStartup) {
        switch (s.kind) {
        case Kind::Text:
            // The marker tells a missing value from a stored one, so Listen\TLD adds 0.
            found += ReadSetting(s.section, s.name) != NotSetMarker;
            break;
        case Kind::Bool:
            found += ReadBool(s.section, s.name, false);
            break;
        case Kind::Number:
            found += ReadNumber(s.section, s.name, 0, 3).toInt() != 0;
            break;
        case Kind::Dword: {
            cRegistry reg(RegRoot::CurrentUser, SettingsKey(s.section), s.name);
            reg.setDefault(0);
            found += reg.Value().toInt() != 0;
            break;
        }
        }
    }
    // Opened without a value name, since only the sections below it are wanted. The names come
    // back relative to this section, hence the prefix put before them in the loop.
    cRegistry accounts(RegRoot::CurrentUser, SettingsKey("eMail Check"));
    QStringList names;
    int32_t count = 0;
    accounts.EnumerateSections(names, count);
    for (const QString &name : names) {
        for (const char *value : kAccountValues)
            found += ReadSetting("eMail Check\\" + name, value) != NotSetMarker;
    }
    return found;
}

// The 44 rows of kStartup, 1 for the listing of the account sections, and 3 * 6 account values
// make 63.
constexpr int kValuesRead = static_cast<int>(std::size(kStartup)) + 1 + kAccounts * 6;

void BM_ReadStartupSettings(benchmark::State &state)
{
    // Built before the loop, so that filling the store is not timed.
    Store store;
    for (auto _ : state)
        benchmark::DoNotOptimize(readStartupSettings());
    state.counters["values"] = kValuesRead;
}
BENCHMARK(BM_ReadStartupSettings)->Unit(benchmark::kMillisecond);

// As at start-up: the store file is opened first.
void BM_OpenAndReadStartupSettings(benchmark::State &state)
{
    Store store;
    // A copy of the path, because the first pass replaces the store it was asked from. Each new
    // store opens the same file and so finds the values written by Store.
    const QString file = RegistryStore::instance().file();
    for (auto _ : state) {
        ProcessInstance<RegistryStore>::set(std::make_unique<RegistryStore>(file));
        benchmark::DoNotOptimize(readStartupSettings());
    }
}
BENCHMARK(BM_OpenAndReadStartupSettings)->Unit(benchmark::kMillisecond);

void BM_WriteSaveArray(benchmark::State &state)
{
    Store store;
    // Made once outside the loop, so that neither the random numbers nor the Base64 step is timed.
    // No transaction surrounds the writes, unlike those in the Store constructor.
    const QString record = Store::saveArray();
    for (auto _ : state)
        WriteSetting("RegSave", "SaveArray", record);
    state.counters["chars"] = static_cast<double>(record.size());
}
BENCHMARK(BM_WriteSaveArray)->Unit(benchmark::kMillisecond);

} // namespace

// Defines main, which must be in the global namespace and so follows the closing of the unnamed
// one.
BENCHMARK_MAIN();
