#pragma once

#include "services/Picture.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>

// One language library: a data-only file BR_<Language>.rcc, registered under a map root of
// its own so that several can be open at once. Texts are read by number, messages with
// values are built by sprintf. Loading never runs code of the file.
class Resources {
public:
    Resources();
    ~Resources();
    Resources(const Resources &) = delete;
    Resources &operator=(const Resources &) = delete;

    // Unloads the current library, remembers sFile and loads it when not empty. A missing
    // or unusable file (also a damaged one) leaves the object without a library; nothing
    // is reported.
    void Load(const QString &sFile);
    void Unload();
    // The name given to the last Load, also when that failed or was unloaded since.
    QString ResourceFilename() const { return m_fileName; }
    bool isLoaded() const { return !m_root.isEmpty(); }
    // Counts the loads and unloads: texts read before stay valid while it stays the same.
    uint32_t generation() const { return m_generation; }

    // The text with that number, bare LF and the escape "\n" turned into CR LF; empty when
    // there is no library or no such text.
    QString LoadResString(int32_t id) const;
    // An image of the library by number (integer) or name (text); bitmapResourceType
    // 0 bitmap, 1 icon, 2 cursor. Any other kind of id raises program error 3.
    Picture LoadResPicture(const QVariant &id, int32_t bitmapResourceType) const;
    // The system's predefined images by their Windows numbers (icons 32512-32517,
    // cursors 32512-32651, a few bitmaps); empty for an unknown number.
    Picture LoadResStdBitmap(int32_t stdID) const;
    Picture LoadResStdIcon(int32_t stdID) const;
    Picture LoadResStdCursor(int32_t stdID) const;
    // message: a text number, "#" and a text number, or a literal text. Escapes \\ \t \r
    // \n \[; placeholders [] [*] [(] [\] [pattern] and numbered [1:...] to [9:...].
    // Raises program errors 1 (missing ']'), 2 (missing value) and 3 (message of a wrong
    // kind) with the descriptions callers expect.
    QString sprintf(const QVariant &message, const QVariantList &values = {}) const;

    // The numbers the loaded table holds, ascending.
    QList<int32_t> textNumbers() const;

private:
    struct Entry {
        uint32_t number;
        uint32_t offset;
        uint32_t length;
    };
    Entry entryAt(uint32_t index) const;
    bool findEntry(int32_t id, Entry &found) const;
    bool readTable();

    QString m_fileName;
    // The file's bytes as checked and registered: Qt reads them in place.
    QByteArray m_registered;
    QString m_root;
    QByteArray m_table;
    uint32_t m_count = 0;
    uint32_t m_generation = 0;
};

// The program's language library.
Resources &AppResources();

// Language number of the loaded library (its text 0): 1 English, 2 German, other numbers
// other languages. Set by the start-up and after a change of language.
int32_t &LanguageIndex();
// Text 0 of a library as a number; 0 when it is not one (or no library is loaded).
int32_t LanguageNumber(const Resources &library);
// Position in the program's own three-entry lists (English, German, "???"): 0 for
// LanguageIndex 1, 1 for 2, 2 for anything else.
int LanguageSlot();
// One of the program's own texts: english, german or "???" by LanguageIndex.
QString LanguagePick(const QString &english, const QString &german);
