#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <cstdint>
#include <map>

// Builds small language library files for tests, the way the build makes the shipped ones
// (a text table and images in a Qt binary resource).
struct FixtureImage {
    QString path; // inside the library: "bitmap/100.png", "icon/Flag.png", ...
    QImage image;
};

// The text table the build writes for these texts.
QByteArray encodeTextTable(const std::map<int32_t, QString> &texts);

// Writes <folder>/<fileName> holding the table bytes and the images; returns its path,
// or "" (with a test failure) when the resource compiler fails.
QString buildLibraryFile(const QString &folder, const QString &fileName, const QByteArray &table,
                         const QList<FixtureImage> &images = {});
QString buildLibrary(const QString &folder, const QString &fileName,
                     const std::map<int32_t, QString> &texts,
                     const QList<FixtureImage> &images = {});

// The shipped libraries in the program folder.
QString shippedLibrary(const QString &language);



// Damaged copies of a library's bytes, each with a short description: truncated at several
// lengths, one byte inserted at several places, and random bytes behind a valid header.
struct DamagedLibrary {
    QString what;
    QByteArray bytes;
};
QList<DamagedLibrary> damagedCopies(const QByteArray &library);
