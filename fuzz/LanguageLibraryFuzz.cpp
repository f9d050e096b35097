// The language library reader: a damaged file is no library and harms nothing.
#include "FuzzSupport.h"

#include "services/Resources.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Resources r;
    r.Load(fuzzFile(data, size, ".rcc"));
    for (int32_t id : r.textNumbers())
        (void)r.LoadResString(id);
    (void)r.LoadResString(1);
    // Look-ups walk every registered library.
    (void)QFile::exists(QStringLiteral(":/no/such/file"));
    return 0;
}
