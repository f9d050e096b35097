// The import of the list-resource file into the store. Every input starts with the kind
// marker, so that the fuzzer reaches the lists; the store changes are rolled back.
#include "FuzzSupport.h"

#include "platform/store/RegistryStore.h"
#include "services/Base64.h"
#include "services/ListImport.h"
#include "services/ProgramError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    useFuzzStore();
    const QByteArray head = "[KWS]\r\nWERT1=" +
                            Base64().Encode(QString::fromLatin1(ListResourceMarker)).toLatin1() +
                            "\r\n";
    const QByteArray file = head + fuzzBytes(data, size);
    QString path = fuzzFile(reinterpret_cast<const uint8_t *>(file.constData()),
                            size_t(file.size()), ".vnr");
    RegistryTransaction undo; // never committed
    int32_t all = 0;
    try {
        (void)CreateRegistryList(all, path);
    } catch (const ProgramError &) {
    }
    return 0;
}
