/*
 * Hands the fuzz targets their input as bytes or as a file, and a settings store, keeping both
 * files in one temporary folder made at first use.
 */
#include "FuzzSupport.h"

#include "platform/store/RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
QTemporaryDir &folder()
{
    static QTemporaryDir dir(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/brontel-fuzz-XXXXXX")
                                                      : QDir::tempPath() + "/brontel-fuzz-XXXXXX");
    return dir;
}
} // namespace

QByteArray fuzzBytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

QString fuzzFile(const uint8_t *data, size_t size, const char *suffix)
{
    // The same suffix gives the same path, so each input replaces the last; Truncate keeps no tail
    // of a longer one.
    const QString path = folder().filePath(QStringLiteral("input") + QLatin1String(suffix));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    return path;
}

void useFuzzStore()
{
    // A static initialiser runs once, so later calls keep the first store.
    static const bool installed = [] {
        ProcessInstance<RegistryStore>::set(
            std::make_unique<RegistryStore>(folder().filePath(QStringLiteral("registry.db"))));
        return true;
    }();
    (void)installed;
}
