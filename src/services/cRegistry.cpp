/*
 * Gives one registry value, addressed by class key, section and value name, as a QVariant, and
 * converts between that and the bytes in RegistryStore. Reading remembers the stored type in
 * m_valueType, and setValue chooses its format by it, so a read before a write keeps the kind of
 * value. Writes create the key first. Failures that are reported are thrown as ProgramError, with
 * texts from a lookup that all objects share and that setLanguageText should install beforehand.
 */
#include "cRegistry.h"

#include "platform/store/RegistryStore.h"
#include "platform/system/WindowsVersion.h"
#include "services/NumberText.h"
#include "services/ProgramError.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QtEndian>

#include <cmath>
#include <limits>
#include <optional>

namespace {

std::function<QString(int32_t)> &languageText()
{
    // Built at first use, so the lookup can be installed at any time, even while other statics are
    // being set up.
    static std::function<QString(int32_t)> lookup;
    return lookup;
}

QString text(int32_t id)
{
    const auto &lookup = languageText();
    // Calling an empty std::function would throw, so without a lookup the error texts are merely
    // empty.
    return lookup ? lookup(id) : QString();
}

QString executableName()
{
    // Qt knows the executable's path only once the application object exists.
    if (!QCoreApplication::instance())
        return QStringLiteral("brontel");
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

// A second "%" at least two places after the first one.
bool isExpandable(const QString &value)
{
    // "%%" does not count, but "100% of 50%" does, with signs at 3 and 10. It is stored as
    // expandable text, and reading leaves it as it is unless a variable has that odd name.
    const qsizetype first = value.indexOf(QLatin1Char('%'));
    return first >= 0 && value.indexOf(QLatin1Char('%'), first + 2) >= 0;
}

// Every %name% whose name is set in the environment becomes its value; anything else
// stays as it is.
QString expandEnvironment(const QString &value)
{
    QString out;
    qsizetype pos = 0;
    while (pos < value.size()) {
        const qsizetype open = value.indexOf(QLatin1Char('%'), pos);
        if (open < 0) {
            out += QStringView(value).mid(pos);
            break;
        }
        out += QStringView(value).mid(pos, open - pos);
        const qsizetype close = value.indexOf(QLatin1Char('%'), open + 1);
        if (close < 0) {
            out += QStringView(value).mid(open);
            break;
        }
        const QString name = value.mid(open + 1, close - open - 1);
        const QByteArray key = name.toLocal8Bit();
        if (!name.isEmpty() && qEnvironmentVariableIsSet(key.constData()))
            out += qEnvironmentVariable(key.constData());
        else
            out += QStringView(value).mid(open, close - open + 1);
        // Scanning goes on behind the closing sign even when the name was unknown, so that sign
        // cannot open another name: in "%x%HOME%" with x unset, HOME is not replaced.
        pos = close + 1;
    }
    return out;
}

// The first four bytes (fewer when shorter, missing high bytes 0), little-endian.
int32_t littleEndian(const QByteArray &data)
{
    uint32_t n = 0;
    // The step through uint8_t keeps a byte of 0x80 or more from being sign-extended over the
    // higher bytes.
    for (int i = 0; i < 4 && i < data.size(); ++i)
        n |= static_cast<uint32_t>(static_cast<uint8_t>(data[i])) << (8 * i);
    return static_cast<int32_t>(n);
}

// Missing bytes count as 0 at the low end: the bytes 01 02 give 0x01020000, where littleEndian
// gives 0x0201.
int32_t bigEndian(const QByteArray &data)
{
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i)
        n = (n << 8) | (i < data.size() ? static_cast<uint8_t>(data[i]) : 0u);
    return static_cast<int32_t>(n);
}

QString storedText(const QByteArray &data)
{
    // Only one closing NUL is taken off, so the NULs between the parts of a multi-text remain in
    // the result.
    return QString::fromUtf8(data.endsWith('\0') ? data.left(data.size() - 1) : data);
}

// Whether a value is an integer of any width, and of which kind.
enum class IntegerKind { None, Signed, Unsigned };
IntegerKind integerKind(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return IntegerKind::Signed;
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return IntegerKind::Unsigned;
    // Booleans and floating-point numbers land here too, so wholeNumber refuses them and
    // storedForm treats them separately.
    default:
        return IntegerKind::None;
    }
}

// An integer of any width that fits in 32 bits (unsigned ones as their bit pattern).
std::optional<int32_t> wholeNumber(const QVariant &value)
{
    switch (integerKind(value)) {
    case IntegerKind::Signed: {
        const qint64 n = value.toLongLong();
        if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        return static_cast<int32_t>(n);
    }
    case IntegerKind::Unsigned: {
        const quint64 n = value.toULongLong();
        // An unsigned 4294967295 passes and becomes -1, whereas the same number in a signed 64-bit
        // type is out of range above.
        if (n > std::numeric_limits<uint32_t>::max())
            return std::nullopt;
        return static_cast<int32_t>(static_cast<uint32_t>(n));
    }
    case IntegerKind::None:
        break;
    }
    return std::nullopt;
}

// The text a value is stored as: a whole number in plain digits, which every locale reads
// back; everything else (a fraction among them) in the user's form.
QString storedForm(const QVariant &value)
{
    switch (integerKind(value)) {
    case IntegerKind::Signed:
        return QString::number(value.toLongLong());
    case IntegerKind::Unsigned:
        return QString::number(value.toULongLong());
    case IntegerKind::None:
        break;
    }
    const int type = value.typeId();
    if (type == QMetaType::Double || type == QMetaType::Float) {
        // A whole number below the precision of its text (15 or 7 digits): the same digits.
        const double v = value.toDouble();
        const double below = type == QMetaType::Double ? 1e15 : 1e7;
        // 3.0 is stored as "3", while 2.5 and 1e15 take the user's form. The finite and size tests
        // also keep the cast to qint64 in range.
        if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < below)
            return QString::number(static_cast<qint64>(v));
    }
    return valueText(value);
}

// Values that hold a password (mail accounts' PASS, the dial-up passwords kept under
// Compatibility) never show in an error text.
bool holdsSecret(const QString &section, const QString &name)
{
    // One trailing backslash is removed, or the last path part would be empty and
    // "Mail\Compatibility\" would not be recognised.
    QString key = section;
    if (key.endsWith(QLatin1Char('\\')))
        key.chop(1);
    return name.contains(QLatin1String("pass"), Qt::CaseInsensitive) ||
           key.section(QLatin1Char('\\'), -1)
                   .compare(QLatin1String("Compatibility"), Qt::CaseInsensitive) == 0;
}

} // namespace

cRegistry::cRegistry(int32_t classKey, const QString &sectionKey, const QString &valueKey)
    : m_classKey(classKey), m_sectionKey(sectionKey), m_valueKey(valueKey)
{
}

void cRegistry::setLanguageText(std::function<QString(int32_t)> lookup)
{
    languageText() = std::move(lookup);
}

// Does not return: callers go on after it as if the failure case were done with.
void cRegistry::raise(const QString &source, const QString &description) const
{
    throw ProgramError(kErrorNumber, source, description);
}

QString cRegistry::rootAndSection() const
{
    // Begins and ends inside a quotation: the caller's text has to open the quote before the class
    // key, and what follows closes the one around the section.
    return QString::number(m_classKey) + QStringLiteral("',Section: '") + m_sectionKey;
}

bool cRegistry::KeyExists() const
{
    return RegistryStore::instance().keyExists(m_classKey, m_sectionKey);
}

bool cRegistry::CreateKey()
{
    if (RegistryStore::instance().createKey(m_classKey, m_sectionKey) != RegistryStore::Status::Ok)
        raise(text(60003), text(60004) + m_sectionKey);
    return true;
}

bool cRegistry::DeleteKey()
{
    // Windows 95, 98 and ME delete a key together with its subkeys, while the NT line refuses a
    // key that still has some; the flag passes this difference on to the store.
    const bool withSubkeys = windowsFamily() <= 3;
    if (RegistryStore::instance().deleteKey(m_classKey, m_sectionKey, withSubkeys) !=
        RegistryStore::Status::Ok)
        raise(executableName(), text(60005) + rootAndSection());
    return true;
}

bool cRegistry::DeleteValue()
{
    using Status = RegistryStore::Status;
    const Status s = RegistryStore::instance().deleteValue(m_classKey, m_sectionKey, m_valueKey);
    // A bad or missing key is told apart from a failure at the value itself, whose message also
    // names the value.
    if (s == Status::BadKey || s == Status::KeyMissing)
        raise(text(60003), text(60006) + rootAndSection());
    if (s != Status::Ok)
        raise(text(60003),
              text(60005) + rootAndSection() + QStringLiteral("',Key: '") + m_valueKey);
    return true;
}

QVariant cRegistry::Value()
{
    const auto stored = RegistryStore::instance().value(m_classKey, m_sectionKey, m_valueKey);
    // The default comes back unconverted, and m_valueType keeps what it held before.
    if (!stored)
        return m_default;
    m_valueType = static_cast<int32_t>(stored->type);
    switch (stored->type) {
    case RegType::Text:
    case RegType::MultiText:
        return storedText(stored->data);
    case RegType::ExpandText:
        return expandEnvironment(storedText(stored->data));
    case RegType::DwordBigEndian:
        return bigEndian(stored->data);
    default:
        // Other types, binary among them, come back as the number in their first four bytes.
        return littleEndian(stored->data);
    }
}

// Makes sure the key exists before a value is written, or throws. The value is passed in only for
// the message, where holdsSecret decides whether it is shown.
void cRegistry::createForWrite(const QVariant &value) const
{
    if (RegistryStore::instance().createKey(m_classKey, m_sectionKey) == RegistryStore::Status::Ok)
        return;
    const QString shown =
        holdsSecret(m_sectionKey, m_valueKey) ? QStringLiteral("(hidden)") : valueText(value);
    raise(text(60003), QStringLiteral("Failed to set registry value ") + valueAddress() +
                           QStringLiteral("' to value: '") + shown + QStringLiteral("'"));
}

QString cRegistry::valueAddress() const
{
    // For class 5, section S and value K this gives "Key: '5',Section: 'S',Key: 'K", with the last
    // quote left open for the caller.
    return QStringLiteral("Key: '") + rootAndSection() + QStringLiteral("',Key: '") + m_valueKey;
}

// Writes plain text whatever m_valueType says: percent signs do not make it expandable, and an
// empty text stays empty, unlike in setValue.
void cRegistry::setText(const QString &value)
{
    createForWrite(value);
    RegistryStore::instance().setValue(m_classKey, m_sectionKey, m_valueKey,
                                       RegValue{RegType::Text, value.toUtf8() + '\0'});
}

void cRegistry::setValue(const QVariant &value)
{
    auto &store = RegistryStore::instance();
    createForWrite(value);
    RegValue stored;
    switch (m_valueType) {
    case RegType::Text:
    case RegType::ExpandText: {
        QString t = storedForm(value);
        // An empty text is stored as one blank, so a later read gives " " and not "".
        if (t.isEmpty())
            t = QStringLiteral(" ");
        stored.type = isExpandable(t) ? RegType::ExpandText : RegType::Text;
        // The NUL added here is the one storedText takes off when reading.
        stored.data = t.toUtf8() + '\0';
        break;
    }
    case RegType::Binary:
        // The message gives only the address of the value, not its content.
        if (value.typeId() != QMetaType::QByteArray)
            raise(text(60003),
                  QStringLiteral("Failed to set registry binary value ") + valueAddress());
        stored.type = RegType::Binary;
        stored.data = value.toByteArray();
        break;
    case RegType::Dword:
    case RegType::DwordBigEndian: {
        const auto n = wholeNumber(value);
        // A value that is no integer, such as the text "12" or 2.0, or does not fit is dropped
        // without an error, and the stored one stays.
        if (!n)
            return;
        // A value read as big-endian is written back as an ordinary Dword, with type and byte
        // order changed together.
        stored.type = RegType::Dword;
        stored.data.resize(4);
        qToLittleEndian(*n, stored.data.data());
        break;
    }
    default:
        // For the remaining types nothing is written, though the key has been created by now.
        return;
    }
    store.setValue(m_classKey, m_sectionKey, m_valueKey, stored);
}

bool cRegistry::EnumerateValues(QStringList &names, int32_t &count) const
{
    RegistryStore::instance().valueNames(m_classKey, m_sectionKey, names);
    count = static_cast<int32_t>(names.size());
    return true;
}

bool cRegistry::EnumerateSections(QStringList &names, int32_t &count) const
{
    const auto s = RegistryStore::instance().subkeyNames(m_classKey, m_sectionKey, names);
    // Only this status throws; after any other one the count follows from the names. Both outputs
    // are emptied first, so a caller that catches the error finds no partial list.
    if (s == RegistryStore::Status::Failed) {
        names.clear();
        count = 0;
        throw ProgramError::fromCode(kEnumerationError, text(60003),
                                     RegistryStore::instance().lastError());
    }
    count = static_cast<int32_t>(names.size());
    return true;
}
