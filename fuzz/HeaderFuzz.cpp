// Fuzzes the header parser with any text, as single bytes of the code page.
#include "mail/cHeaderFields.h"
#include "services/CodePage1252.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString header = fromCp1252(QByteArrayView(reinterpret_cast<const char *>(data),
                                                     qsizetype(size)));
    cHeaderFields fields;
    fields.ParseHeader(header);
    (void)fields.Item(QStringLiteral("Subject")).Content();
    (void)fields.Item(QStringLiteral("From")).Content();
    for (int32_t i = 0; i <= fields.Count() + 1; ++i)
        (void)fields.Item(i).Field();
    (void)decodeQ(header);
    return 0;
}
