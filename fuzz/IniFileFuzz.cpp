// The INI reader.
#include "FuzzSupport.h"

#include "services/cInifile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    cInifile ini;
    ini.setPath(fuzzFile(data, size, ".ini"));
    QStringList sections;
    int count = 0;
    ini.EnumerateAllSections(sections, count);
    (void)ini.Sections();
    // The caps hold one input to 8 * 16 = 128 value reads, however many names it lists. The
    // section must be set before its keys are listed, and the key before Value().
    for (const QString &section : sections.mid(0, 8)) {
        ini.setSection(section);
        QStringList keys;
        ini.EnumerateCurrentSection(keys, count);
        for (const QString &key : keys.mid(0, 16)) {
            ini.setKey(key);
            (void)ini.Value();
        }
    }
    return 0;
}
