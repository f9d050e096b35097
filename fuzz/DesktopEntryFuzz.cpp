// A desktop entry of the start lists, and its command line.
#include "FuzzSupport.h"

#include "platform/desktop/DesktopEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto entry = DesktopEntry::read(fuzzFile(data, size, ".desktop"), QStringLiteral("de_DE"));
    if (entry)
        (void)splitExecLine(entry->exec);
    (void)splitExecLine(QString::fromUtf8(fuzzBytes(data, size)));
    return 0;
}
