// The import of the list-resource file into the store. Every input starts with the kind
// marker, so that the fuzzer reaches the lists; the store changes are rolled back.
#include "FuzzSupport.h"

#include "platform/RegistryStore.h"
#include "services/Base64.h"
#include "services/ListImport.h"
#include "services/ProgramError.h"

#include <QDir>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir storeFolder(QDir("/dev/shm").exists()
                                         ? QStringLiteral("/dev/shm/brontel-fuzz-store-XXXXXX")
                                         : QDir::tempPath() + "/brontel-fuzz-store-XXXXXX");
    static const bool installed = [] {
        ProcessInstance<RegistryStore>::set(
            std::make_unique<RegistryStore>(storeFolder.filePath("registry.db")));
        return true;
    }();
    (void)installed;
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
