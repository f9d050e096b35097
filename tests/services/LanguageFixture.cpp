/*
 * Builds language libraries for tests, and broken variants of them. buildLibrary encodes the texts
 * as a binary table, and buildLibraryFile packs that table and any images into a resource file
 * with Qt's rcc tool. Passing a table directly to buildLibraryFile lets a test pack one that
 * encodeTextTable would not produce. Failures are reported to the running test and give an empty
 * path, so callers should check the result.
 */
#include "LanguageFixture.h"

#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {
// Fixes the byte order to little-endian whatever the host uses.
void appendU32(QByteArray &out, uint32_t v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}
} // namespace

// Layout: 8 bytes of signature, the count, 12 bytes of index per text, then all texts as UTF-16.
// Offsets and lengths count code units, not bytes. For 1 "ab" and 5 "c" the index holds 1, 0, 2
// and 5, 2, 1, and the table takes 8 + 4 + 24 + 6 = 42 bytes. The map keeps the index sorted by
// number.
QByteArray encodeTextTable(const std::map<int32_t, QString> &texts)
{
    QByteArray index, data;
    for (const auto &[number, text] : texts) {
        appendU32(index, uint32_t(number));
        appendU32(index, uint32_t(data.size() / 2));
        appendU32(index, uint32_t(text.size()));
        for (const QChar c : text) {
            char b[2];
            qToLittleEndian(c.unicode(), b);
            data.append(b, 2);
        }
    }
    // The length is given because the signature contains zero bytes, at which a plain C string
    // would end.
    QByteArray out("BRSTR1\0\0", 8);
    appendU32(out, uint32_t(texts.size()));
    return out + index + data;
}

QString buildLibraryFile(const QString &folder, const QString &fileName, const QByteArray &table,
                         const QList<FixtureImage> &images)
{
    // Named after the library, so that several can be built in one folder.
    const QString work = folder + "/.work-" + fileName;
    QDir().mkpath(work);
    QStringList entries;
    QFile tbl(work + "/strings.tbl");
    if (!tbl.open(QIODevice::WriteOnly) || tbl.write(table) != table.size()) {
        ADD_FAILURE() << "cannot write the text table";
        return QString();
    }
    tbl.close();
    // The alias is the name inside the library, independent of the work folder.
    entries << QStringLiteral("<file alias=\"strings.tbl\">%1</file>").arg(tbl.fileName());
    for (int i = 0; i < images.size(); ++i) {
        const QString file = QStringLiteral("%1/image%2.png").arg(work).arg(i);
        images[i].image.save(file, "PNG");
        entries << QStringLiteral("<file alias=\"%1\">%2</file>").arg(images[i].path, file);
    }
    QFile qrc(work + "/library.qrc");
    qrc.open(QIODevice::WriteOnly);
    qrc.write(("<RCC><qresource prefix=\"/\">" + entries.join("") + "</qresource></RCC>").toUtf8());
    qrc.close();
    const QString out = folder + "/" + fileName;
    QProcess rcc;
    rcc.start(QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + "/rcc",
              {"--binary", "--no-compress", qrc.fileName(), "-o", out});
    if (!rcc.waitForFinished(30000) || rcc.exitCode() != 0) {
        ADD_FAILURE() << "rcc failed: " << rcc.readAllStandardError().toStdString();
        return QString();
    }
    QDir(work).removeRecursively();
    return out;
}

QString buildLibrary(const QString &folder, const QString &fileName,
                     const std::map<int32_t, QString> &texts, const QList<FixtureImage> &images)
{
    return buildLibraryFile(folder, fileName, encodeTextTable(texts), images);
}

QString shippedLibrary(const QString &language)
{
    return appDir() + "/BR_" + language + ".rcc";
}

QList<DamagedLibrary> damagedCopies(const QByteArray &library)
{
    QList<DamagedLibrary> out;
    const qsizetype n = library.size();
    // Lengths below and around the header, then cuts within the body, down to a single missing
    // byte.
    for (qsizetype length : {qsizetype(3), qsizetype(20), qsizetype(23), n / 3, n / 2, n - 1})
        out.append({QStringLiteral("truncated to %1").arg(length), library.left(length)});
    // An inserted byte shifts everything behind it. The library has to be longer than 200 bytes
    // for n - 200 to be a position in it.
    for (qsizetype at : {qsizetype(24), qsizetype(40), n / 4, n / 2, n - 200, n - 40, n - 2}) {
        QByteArray bytes = library;
        bytes.insert(at, '\x5a');
        out.append({QStringLiteral("byte inserted at %1").arg(at), bytes});
    }
    // The fixed seed gives the same bytes on every run, and it carries on between rounds, so the
    // four bodies differ. The first 24 bytes and the length stay as they were.
    uint32_t seed = 12345;
    for (int round = 0; round < 4; ++round) {
        QByteArray bytes = library.left(24);
        for (qsizetype i = 24; i < n; ++i) {
            seed = seed * 1103515245u + 12345u;
            bytes.append(char(seed >> 16));
        }
        out.append({QStringLiteral("random body %1").arg(round), bytes});
    }
    return out;
}
