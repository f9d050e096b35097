/*
 * Loads a language library, which is a Qt binary resource file, and serves its texts by number and
 * its pictures by name or number. Load checks the file, registers its bytes under a fresh root and
 * has readTable validate strings.tbl; findEntry and LoadResString rely on that and read the table
 * without further bounds tests. m_registered must keep its buffer while it is registered, since Qt
 * and an uncompressed m_table point into it. sprintf fills values into texts, and the free
 * functions at the end deal with the language in use.
 */
#include "Resources.h"

#include "platform/system/ProcessInstance.h"
#include "services/FormatPattern.h"
#include "services/ProgramError.h"
#include "services/ResourceFileCheck.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QResource>
#include <QStyle>
#include <QtEndian>

#include <atomic>

namespace {

// Layout of strings.tbl, as the build writes it: magic, count, count index entries of
// (number, offset, length), then UTF-16LE text; offsets and lengths in UTF-16 units.
constexpr char kMagic[8] = {'B', 'R', 'S', 'T', 'R', '1', '\0', '\0'};
// Eight bytes of magic and four of count; an index entry is three four-byte numbers.
constexpr qsizetype kHeaderSize = 12;
constexpr qsizetype kEntrySize = 12;
// Far above any language library; a larger file is not read.
constexpr qint64 kMaxLibrarySize = 32 << 20;

// The caller must know that four bytes lie at this place; it need not be aligned.
uint32_t readU32(const QByteArray &data, qsizetype at)
{
    return qFromLittleEndian<uint32_t>(data.constData() + at);
}

// A new root for each registration keeps the paths of two loaded libraries apart. The counter is
// atomic, so two threads cannot draw the same number.
QString uniqueRoot()
{
    static std::atomic<unsigned> counter{0};
    return QStringLiteral("/brontel-language-%1").arg(++counter);
}

// Bare LF to CR LF (a CR LF stays as it is), then the escape "\n" to CR LF.
QString normaliseLineBreaks(const QString &text)
{
    if (!text.contains(u'\n') && !text.contains(u'\\'))
        return text;
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Looks back in the source text, not in out. An LF at the very start has nothing before it
        // and gets its CR as well.
        if (c == u'\n' && (i == 0 || text.at(i - 1) != u'\r'))
            out += u'\r';
        out += c;
    }
    out.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
    return out;
}

// Indexed by Picture::Kind, so the order must stay bitmap 0, icon 1, cursor 2.
const char *const kFolders[] = {"bitmap", "icon", "cursor"};

// Sets out only when it returns true. Truth values and floating kinds do not count as whole
// numbers, and neither does one beyond 32 bits: a UInt of 3000000000 gives false, and
// LoadResPicture and sprintf then throw as for a wrong kind.
bool isWholeNumber(const QVariant &v, int32_t &out)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        if (!ok || n < INT32_MIN || n > INT32_MAX)
            return false;
        out = static_cast<int32_t>(n);
        return true;
    }
    default:
        return false;
    }
}

// The name of a value's kind in an error description.
QString kindName(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        return QStringLiteral("Empty");
    case QMetaType::Nullptr:
        return QStringLiteral("Nothing");
    case QMetaType::Double:
        return QStringLiteral("Double");
    case QMetaType::Float:
        return QStringLiteral("Single");
    case QMetaType::Bool:
        return QStringLiteral("Boolean");
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
        return QStringLiteral("Date");
    case QMetaType::QObjectStar:
        return QStringLiteral("Object");
    default:
        // Other kinds appear under Qt's own type name, such as "QByteArray".
        return QString::fromLatin1(v.typeName());
    }
}

// The caller must look at known first: for an unlisted id the returned value is only a filler.
QStyle::StandardPixmap stdIconPixmap(int32_t id, bool &known)
{
    known = true;
    switch (id) {
    case 32512:
        return QStyle::SP_DesktopIcon; // application
    case 32513:
        return QStyle::SP_MessageBoxCritical; // hand / stop
    case 32514:
        return QStyle::SP_MessageBoxQuestion; // question
    case 32515:
        return QStyle::SP_MessageBoxWarning; // exclamation
    case 32516:
        return QStyle::SP_MessageBoxInformation; // asterisk / information
    case 32517:
        return QStyle::SP_ComputerIcon; // system logo
    default:
        known = false;
        return QStyle::SP_CustomBase;
    }
}

QStyle::StandardPixmap stdBitmapPixmap(int32_t id, bool &known)
{
    known = true;
    switch (id) {
    case 32754:
        return QStyle::SP_TitleBarCloseButton;
    case 32753:
        return QStyle::SP_ArrowUp;
    case 32752:
        return QStyle::SP_ArrowDown;
    case 32751:
        return QStyle::SP_ArrowRight;
    case 32750:
        return QStyle::SP_ArrowLeft;
    case 32749:
        return QStyle::SP_TitleBarMinButton;
    case 32748:
        return QStyle::SP_TitleBarMaxButton;
    case 32747:
        return QStyle::SP_TitleBarNormalButton;
    case 32760:
        return QStyle::SP_DialogApplyButton;
    default:
        known = false;
        return QStyle::SP_CustomBase;
    }
}

// Leaves shape untouched for an unlisted id. Two ids, 32640 and 32646, share one shape.
bool stdCursorShape(int32_t id, Qt::CursorShape &shape)
{
    switch (id) {
    case 32512:
        shape = Qt::ArrowCursor;
        return true;
    case 32513:
        shape = Qt::IBeamCursor;
        return true;
    case 32514:
        shape = Qt::WaitCursor;
        return true;
    case 32515:
        shape = Qt::CrossCursor;
        return true;
    case 32516:
        shape = Qt::UpArrowCursor;
        return true;
    case 32640:
        shape = Qt::SizeAllCursor;
        return true;
    case 32642:
        shape = Qt::SizeFDiagCursor;
        return true;
    case 32643:
        shape = Qt::SizeBDiagCursor;
        return true;
    case 32644:
        shape = Qt::SizeHorCursor;
        return true;
    case 32645:
        shape = Qt::SizeVerCursor;
        return true;
    case 32646:
        shape = Qt::SizeAllCursor;
        return true;
    case 32648:
        shape = Qt::ForbiddenCursor;
        return true;
    case 32649:
        shape = Qt::PointingHandCursor;
        return true;
    case 32650:
        shape = Qt::BusyCursor;
        return true;
    case 32651:
        shape = Qt::WhatsThisCursor;
        return true;
    default:
        return false;
    }
}

Picture stylePicture(QStyle::StandardPixmap sp, int size, int32_t kind)
{
    // The style needs a widgets application. Without one, or before it exists, the cast gives null
    // and the picture is empty.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return Picture();
    const QPixmap pix = QApplication::style()->standardIcon(sp).pixmap(size, size);
    // System images are shared: the picture never owns them.
    return PictureFromHandle(pix, kind, false);
}

} // namespace

Resources::Resources() = default;

Resources::~Resources()
{
    // Must run before the members go, or Qt would keep a pointer to freed bytes.
    Unload();
}

// Drops the old library first, so a failed load leaves nothing loaded instead of the previous
// library. m_fileName holds the name asked for even then.
void Resources::Load(const QString &sFile)
{
    Unload();
    m_fileName = sFile;
    if (sFile.isEmpty())
        return;
    // The size is tested before readAll, so that an oversized file never gets into memory.
    if (!QFileInfo(sFile).isFile() || QFileInfo(sFile).size() > kMaxLibrarySize)
        return;
    QFile file(sFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = file.readAll();
    if (!resourceFileIsIntact(bytes))
        return;
    const QString root = uniqueRoot();
    if (!QResource::registerResource(reinterpret_cast<const uchar *>(bytes.constData()), root))
        return;
    // The copy shares its buffer with bytes, so the pointer given to Qt stays valid when bytes
    // goes out of scope. A call that detaches m_registered would move the buffer away from it.
    m_registered = bytes;
    m_root = root;
    ++m_generation;
    if (!readTable())
        Unload();
}

void Resources::Unload()
{
    // Raised even when nothing was loaded. PreparedMessage only compares for a difference, so the
    // extra steps of a Load do no harm.
    ++m_generation;
    // Qt finds the registration by the same pointer and root, so this has to come before both are
    // cleared.
    if (!m_root.isEmpty())
        QResource::unregisterResource(reinterpret_cast<const uchar *>(m_registered.constData()),
                                      m_root);
    m_root.clear();
    m_registered.clear();
    m_table.clear();
    m_count = 0;
}

// Fills m_table and m_count and checks the whole index once. On false Load unloads everything
// again.
bool Resources::readTable()
{
    QResource res(QLatin1Char(':') + m_root + QStringLiteral("/strings.tbl"));
    if (!res.isValid())
        return false;
    // Uncompressed data is viewed in place within the registered bytes; compressed data is
    // unpacked into a buffer of its own.
    if (res.compressionAlgorithm() == QResource::NoCompression)
        m_table = QByteArray::fromRawData(reinterpret_cast<const char *>(res.data()), res.size());
    else
        m_table = res.uncompressedData();
    if (m_table.size() < kHeaderSize || memcmp(m_table.constData(), kMagic, sizeof kMagic) != 0)
        return false;
    const uint32_t count = readU32(m_table, 8);
    // With 3 entries the text starts at byte 12 + 3 * 12 = 48.
    const qsizetype textStart = kHeaderSize + qsizetype(count) * kEntrySize;
    if (count > 65536 || textStart > m_table.size())
        return false;
    const uint64_t textUnits = uint64_t(m_table.size() - textStart) / 2;
    m_count = count;
    for (uint32_t i = 0; i < count; ++i) {
        const Entry e = entryAt(i);
        // The sum is taken in 64 bits so that it cannot wrap. Numbers must rise strictly, because
        // findEntry searches by halving; this also rules out duplicates.
        if (uint64_t(e.offset) + e.length > textUnits || e.number > 65535 ||
            (i > 0 && entryAt(i - 1).number >= e.number)) {
            m_count = 0;
            return false;
        }
    }
    return true;
}

// Tests no bounds: index must be below the count that readTable compared with the table's size.
Resources::Entry Resources::entryAt(uint32_t index) const
{
    const qsizetype at = kHeaderSize + qsizetype(index) * kEntrySize;
    return {readU32(m_table, at), readU32(m_table, at + 4), readU32(m_table, at + 8)};
}

// Halves the range from lo up to but not including hi. With the numbers 10, 20, 30 and id 30, mid
// is 1, lo becomes 2 and the next step finds it. A negative id is refused first, as the comparison
// is unsigned.
bool Resources::findEntry(int32_t id, Entry &found) const
{
    if (!isLoaded() || id < 0)
        return false;
    uint32_t lo = 0, hi = m_count;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        const Entry e = entryAt(mid);
        if (e.number == uint32_t(id)) {
            found = e;
            return true;
        }
        if (e.number < uint32_t(id))
            lo = mid + 1;
        else
            hi = mid;
    }
    return false;
}

QString Resources::LoadResString(int32_t id) const
{
    Entry e{};
    // A missing text and an empty one look the same to the caller.
    if (!findEntry(id, e))
        return QString();
    // The offset counts UTF-16 units, hence the doubling: with 3 entries, offset 5 is byte 48 + 10
    // = 58.
    const char *text = m_table.constData() + kHeaderSize + qsizetype(m_count) * kEntrySize +
                       qsizetype(e.offset) * 2;
    QString s(e.length, Qt::Uninitialized);
    qFromLittleEndian<char16_t>(text, qsizetype(e.length), s.data());
    return normaliseLineBreaks(s);
}

// The numbers come out in rising order, as the index holds them.
QList<int32_t> Resources::textNumbers() const
{
    QList<int32_t> numbers;
    if (!isLoaded())
        return numbers;
    numbers.reserve(m_count);
    for (uint32_t i = 0; i < m_count; ++i)
        numbers << int32_t(entryAt(i).number);
    return numbers;
}

Picture Resources::LoadResPicture(const QVariant &id, int32_t bitmapResourceType) const
{
    int32_t number = 0;
    QString name;
    // A number is looked up by its decimal text, so 101 and "101" find the same picture.
    if (isWholeNumber(id, number))
        name = QString::number(number);
    else if (id.typeId() == QMetaType::QString)
        name = id.toString();
    else
        throw ProgramError::fromCode(3, QStringLiteral("LoadResPicture"),
                                     QStringLiteral("Resources may only be identified by their id "
                                                    "(integer) or their resource name (string)!"));
    // The range test also guards the index into kFolders. A wrong type gives an empty picture,
    // whereas a wrong kind of id has thrown above.
    if (!isLoaded() || bitmapResourceType < 0 || bitmapResourceType > 2 || name.isEmpty())
        return Picture();
    const QDir dir(QLatin1Char(':') + m_root + QLatin1Char('/') +
                   QLatin1String(kFolders[bitmapResourceType]));
    for (const QString &entry : dir.entryList(QDir::Files)) {
        // The name is compared without its last extension: "Logo" finds "logo.png". The first
        // match ends the search, even when its image cannot be read.
        if (QFileInfo(entry).completeBaseName().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const QPixmap pix(dir.filePath(entry));
        if (pix.isNull())
            return Picture();
        // Given no hot spot, QCursor puts it at the centre of the pixmap.
        if (bitmapResourceType == Picture::KindCursor)
            return PictureFromHandle(QCursor(pix), true);
        return PictureFromHandle(pix, bitmapResourceType, true);
    }
    return Picture();
}

Picture Resources::LoadResStdBitmap(int32_t stdID) const
{
    bool known = false;
    const auto sp = stdBitmapPixmap(stdID, known);
    // Standard bitmaps are asked for at 16 pixels and standard icons at 32; an unlisted id gives
    // an empty picture.
    return known ? stylePicture(sp, 16, Picture::KindBitmap) : Picture();
}

Picture Resources::LoadResStdIcon(int32_t stdID) const
{
    bool known = false;
    const auto sp = stdIconPixmap(stdID, known);
    return known ? stylePicture(sp, 32, Picture::KindIcon) : Picture();
}

Picture Resources::LoadResStdCursor(int32_t stdID) const
{
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (!stdCursorShape(stdID, shape))
        return Picture();
    return PictureFromHandle(QCursor(shape), false);
}

// Finds the text, turns its escapes into characters or bracket forms and then replaces the
// placeholders from left to right. Throws ProgramError code 3 for a message of another kind, 1 for
// a '[' without ']' and 2 for a placeholder without a value. Values left over are ignored.
QString Resources::sprintf(const QVariant &message, const QVariantList &values) const
{
    QString text;
    int32_t number = 0;
    if (isWholeNumber(message, number)) {
        text = LoadResString(number);
    } else if (message.typeId() == QMetaType::QString) {
        text = message.toString();
        if (text.startsWith(u'#')) {
            // "#12" loads text 12. The '#' is gone even when no number follows, so "#abc" becomes
            // "abc".
            text.remove(0, 1);
            bool ok = false;
            const int n = text.trimmed().toInt(&ok);
            if (ok)
                text = LoadResString(n);
        }
    } else {
        throw ProgramError::fromCode(
            3, QStringLiteral("sprintf"),
            QStringLiteral("Expecting a message string or string resource id as parameter "
                           "instead of a '%1'!")
                .arg(kindName(message)));
    }

    // Every escape starts with a backslash; most texts have none.
    if (text.contains(u'\\')) {
        // Double backslashes must go first: as "[\]" the second one can no longer join a following
        // t, r, n or '['. The loop below turns "[\]" into one backslash and "[(]" into a plain
        // '[', which would otherwise open a placeholder.
        text.replace(QStringLiteral("\\\\"), QStringLiteral("[\\]"));
        text.replace(QStringLiteral("\\t"), QStringLiteral("\t"));
        text.replace(QStringLiteral("\\r"), QStringLiteral("\r"));
        text.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
        text.replace(QStringLiteral("\\["), QStringLiteral("[(]"));
    }

    const qsizetype last = values.size() - 1;
    qsizetype p = 0;
    qsizetype k = 0;
    for (;;) {
        const qsizetype open = text.indexOf(u'[', p);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(u']', open + 1);
        if (close < 0)
            throw ProgramError::fromCode(
                1, QStringLiteral("printf"),
                QStringLiteral("Missing ']' after '[' at position %1!").arg(open + 1));
        QString pattern = text.mid(open + 1, close - open - 1);
        const qsizetype saved = k;
        const bool numbered = pattern.size() >= 2 && pattern.at(0) >= u'1' &&
                              pattern.at(0) <= u'9' && pattern.at(1) == u':';
        if (numbered) {
            // A number past the last value takes the last: [9:*] with two values gives the second.
            // With no values k is -1, and a placeholder that needs a value throws below.
            k = std::min<qsizetype>(pattern.at(0).unicode() - u'1', last);
            pattern.remove(0, 2);
        }
        const bool noValue = pattern == u"(" || pattern == u"\\";
        QString replacement;
        if (pattern == u"(") {
            replacement = QStringLiteral("[");
        } else if (pattern == u"\\") {
            replacement = QStringLiteral("\\");
        } else if (!pattern.isEmpty()) {
            if (k < 0 || k > last)
                throw ProgramError::fromCode(
                    2, QStringLiteral("printf"),
                    QStringLiteral("Missing value in printf-call for format string '[%1]'!")
                        .arg(pattern));
            // "*" asks for the value's default text; any other pattern goes to Format.
            replacement =
                pattern == u"*" ? DefaultText(values.at(k)) : Format(values.at(k), pattern);
        }
        text.replace(open, close - open + 1, replacement);
        // The search goes on behind the inserted text, so brackets inside a value are not read as
        // placeholders.
        p = open + replacement.size();
        // A numbered placeholder gives k back: "[*] [3:*] [*]" with a, b, c yields "a c b". An
        // empty "[]" writes nothing but still uses up a value.
        if (numbered)
            k = saved;
        else if (!noValue)
            ++k;
    }
    return text;
}

Resources &AppResources()
{
    return ProcessInstance<Resources>::get();
}

// Hands out a reference, so callers set the index through it too. It starts at 0, which
// LanguageSlot counts as neither of its two languages.
int32_t &LanguageIndex()
{
    static int32_t index = 0;
    return index;
}

// Text 0 of a library is read as its language number; a missing or unreadable one gives 0.
int32_t LanguageNumber(const Resources &library)
{
    bool ok = false;
    const int32_t n = library.LoadResString(0).trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Index 1 gives slot 0, index 2 slot 1, and everything else, the starting 0 included, slot 2.
int LanguageSlot()
{
    switch (LanguageIndex()) {
    case 1:
        return 0;
    case 2:
        return 1;
    default:
        return 2;
    }
}

QString LanguagePick(const QString &english, const QString &german)
{
    switch (LanguageSlot()) {
    case 0:
        return english;
    case 1:
        return german;
    default:
        // Slot 2 has no text here, so the marker shows instead of a wrong language.
        return QStringLiteral("???");
    }
}
