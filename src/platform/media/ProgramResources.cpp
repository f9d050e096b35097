/*
 * Gives access to the icons, bitmaps and sounds built into the program. A fixed table lists each
 * resource with its path, size and cell count; a hash over it turns kind, name and size into a
 * position. The public functions look a path up there and load it through a cache shared by all
 * threads. What is not in the table comes back as an empty value, not as an error.
 */
#include "platform/media/ProgramResources.h"

#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>
#include <QPixmap>

namespace ProgramResources {
namespace {

const QString kRoot = QStringLiteral(":/brontel/");

// Builds the table by rule instead of reading the resource tree, so a new file can be found only
// after it is added here. The sizes are stated, not measured, and bitmapCell cuts by them.
QList<Entry> buildTable()
{
    QList<Entry> t;
    auto add = [&t](Kind kind, const QString &name, const QString &rel, QSize size, int cells) {
        t.append({kind, name, kRoot + rel, size, cells});
    };
    // Adds one row per size, all under the same name; loadIcon relies on every icon having every
    // size.
    auto iconFiles = [&add](const QString &name) {
        for (int s : kIconSizes)
            add(Kind::Icon, name, QStringLiteral("icon/%1/%2.png").arg(name).arg(s), QSize(s, s),
                1);
    };
    for (int n = 100; n <= 109; ++n)
        iconFiles(QString::number(n));
    iconFiles(QStringLiteral("ENVELOPE"));

    auto numbered = [&add](int n, QSize size, int cells) {
        add(Kind::Bitmap, QString::number(n), QStringLiteral("bitmap/%1.png").arg(n), size, cells);
    };
    // The last argument is the number of equal cells side by side: 240 / 15 gives cells 16 wide,
    // 36 / 4 gives 9, and the sheets 500 to 504 have 120 / 10 = 12.
    numbered(100, QSize(240, 16), 15);
    numbered(102, QSize(36, 9), 4);
    for (int n = 500; n <= 504; ++n)
        numbered(n, QSize(120, 17), 10);

    auto named = [&add](const QString &name, QSize size) {
        add(Kind::Bitmap, name, QStringLiteral("image/%1.png").arg(name), size, 1);
    };
    for (const char *n :
         {"CLOSE_OBEN", "CLOSE_UNTEN", "ICON_OBEN", "ICON_UNTEN", "ROLL_OBEN", "ROLL_UNTEN"})
        named(QString::fromLatin1(n), QSize(13, 13));
    named(QStringLiteral("TORIS"), QSize(76, 90));
    named(QStringLiteral("LOGO"), QSize(240, 72));
    named(QStringLiteral("LOGOSMALL"), QSize(32, 32));
    named(QStringLiteral("ALARM1"), QSize(123, 11));
    named(QStringLiteral("ALARM2"), QSize(123, 11));
    for (const char *s : {"dgn", "drt", "ge", "gn", "rt"})
        named(QStringLiteral("!Brief_") + QLatin1String(s), QSize(16, 10));
    for (const char *s : {"dgn", "drt", "ge", "gn", "rt"})
        named(QStringLiteral("!Uhr_") + QLatin1String(s), QSize(11, 11));
    // This set has no "gn" picture, unlike the two above.
    for (const char *s : {"dgn", "drt", "ge", "rt"})
        named(QStringLiteral("!zz_") + QLatin1String(s), QSize(9, 10));
    named(QStringLiteral("CPUMETER"), QSize(50, 50));
    named(QStringLiteral("WORLDMAP"), QSize(450, 230));
    named(QStringLiteral("LED0"), QSize(12, 17));
    for (int c = 0; c < 5; ++c) {
        // The number joins colour and unit, colour in the tens: colour 2 and unit 3 give
        // LED_MaE_23. ledUnit builds the same name.
        for (int u = 0; u < 4; ++u)
            named(QStringLiteral("LED_MaE_%1").arg(u + 10 * c), QSize(23, 17));
        named(QStringLiteral("LED2pkt_%1").arg(c), QSize(5, 17));
        named(QStringLiteral("LEDpkt_%1").arg(c), QSize(4, 17));
        named(QStringLiteral("LEDstrich_%1").arg(c), QSize(12, 17));
    }

    for (int n = 1000; n <= 1007; ++n)
        add(Kind::Wave, QString::number(n), QStringLiteral("wave/%1.wav").arg(n), QSize(), 1);
    add(Kind::Wave, QStringLiteral("SONAR"), QStringLiteral("wave/SONAR.wav"), QSize(), 1);
    return t;
}

// Key of the look-up hash: kind, folded name and (for icons) the size.
QString key(Kind kind, QStringView name, int size)
{
    // Folding the name makes look-ups ignore case. The size counts only for icons and is 0
    // otherwise, so a bitmap is found whatever size is passed.
    return QString::number(int(kind)) + QLatin1Char('/') + name.toString().toCaseFolded() +
           QLatin1Char('/') + QString::number(kind == Kind::Icon ? size : 0);
}

// Maps keys to positions in all(). The positions stay right because the table is not changed once
// built.
const QHash<QString, int> &index()
{
    static const QHash<QString, int> h = [] {
        QHash<QString, int> out;
        const auto &t = all();
        for (int i = 0; i < t.size(); ++i)
            out.insert(key(t[i].kind, t[i].name, t[i].size.width()), i);
        return out;
    }();
    return h;
}

// One lock for all the caches below. It is not recursive.
QMutex &cacheMutex()
{
    static QMutex m;
    return m;
}

// Loads a resource once; later look-ups return the kept value.
template <typename T, typename Load> T cached(const QString &path, Load load)
{
    // Each type and loader has its own hash, as the template makes a separate static for each.
    static QHash<QString, T> cache;
    QMutexLocker lock(&cacheMutex());
    auto it = cache.constFind(path);
    if (it != cache.constEnd())
        return *it;
    // Runs with the lock held, so a loader must not call cached() again, directly or through
    // loadImage; it would wait for itself forever. A failed load is kept as well and not repeated.
    T value = load();
    cache.insert(path, value);
    return value;
}

// Every resource picture is a PNG. Naming the format keeps Qt from asking each image
// plugin whether it reads the file, which would load them all.
QImage readPng(const QString &path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// An unknown resource arrives as an empty path and ends here, before it can reach the cache.
QImage loadImage(const QString &path)
{
    if (path.isEmpty())
        return {};
    return cached<QImage>(path, [&path] { return readPng(path); });
}

// Joins all sizes of an icon into one QIcon. The path of the first size stands for the whole icon,
// both to test whether the name exists and as the cache key. Needs a running QGuiApplication
// because of QPixmap.
QIcon loadIcon(QStringView name)
{
    const QString small = path(Kind::Icon, name, kIconSizes[0]);
    if (small.isEmpty())
        return {};
    return cached<QIcon>(small, [&] {
        QIcon icon;
        // Uses readPng, not loadImage, because the cache lock is already held here. A size that
        // cannot be read is left out.
        for (int size : kIconSizes)
            if (const QImage image = readPng(path(Kind::Icon, name, size)); !image.isNull())
                icon.addPixmap(QPixmap::fromImage(image));
        return icon;
    });
}

// The range matches the sheets 500 to 504 and the five colours of the LED pictures in the table.
bool validColour(int colour)
{
    return colour >= 0 && colour <= 4;
}

} // namespace

const QList<Entry> &all()
{
    static const QList<Entry> table = buildTable();
    return table;
}

// Returns an empty string for an unknown resource. For an icon the size must be one of kIconSizes;
// there is no nearest match.
QString path(Kind kind, QStringView name, int size)
{
    const auto &h = index();
    auto it = h.constFind(key(kind, name, size));
    return it == h.constEnd() ? QString() : all().at(*it).path;
}

QIcon icon(int number)
{
    return loadIcon(QString::number(number));
}

QIcon icon(QStringView name)
{
    return loadIcon(name);
}

QImage iconImage(int number, int size)
{
    return iconImage(QString::number(number), size);
}

QImage iconImage(QStringView name, int size)
{
    return loadImage(path(Kind::Icon, name, size));
}

QImage bitmap(int number)
{
    return bitmap(QString::number(number));
}

QImage bitmap(QStringView name)
{
    return loadImage(path(Kind::Bitmap, name));
}

// Only the image is cached; the pixmap is made anew on each call.
QPixmap bitmapPixmap(int number)
{
    return QPixmap::fromImage(bitmap(number));
}

QPixmap bitmapPixmap(QStringView name)
{
    return QPixmap::fromImage(bitmap(name));
}

// Cuts one cell out of a sheet, counted from 0 at the left. Sheet 500 has cells 12 wide, so cell 3
// is the part from x = 36 to 47 at full height. The sheet comes from the cache and the result is a
// copy.
QImage bitmapCell(int number, int cell)
{
    const auto &h = index();
    auto it = h.constFind(key(Kind::Bitmap, QString::number(number), 0));
    if (it == h.constEnd())
        return {};
    const Entry &e = all().at(*it);
    if (cell < 0 || cell >= e.cells)
        return {};
    const int w = e.size.width() / e.cells;
    return loadImage(e.path).copy(cell * w, 0, w, e.size.height());
}

// Colour 2 and digit 7 give cell 7 of sheet 502. bitmapCell checks the digit.
QImage ledDigit(int colour, int digit)
{
    return validColour(colour) ? bitmapCell(500 + colour, digit) : QImage();
}

QImage ledBlank()
{
    return bitmap(QStringLiteral("LED0"));
}

QImage ledUnit(int unit, int colour)
{
    // The unit must be checked too: unit 10 in colour 0 would otherwise name the picture of colour
    // 1, unit 0.
    if (!validColour(colour) || unit < 0 || unit > 3)
        return {};
    return bitmap(QStringLiteral("LED_MaE_%1").arg(unit + 10 * colour));
}

QImage ledColon(int colour)
{
    return validColour(colour) ? bitmap(QStringLiteral("LED2pkt_%1").arg(colour)) : QImage();
}

QImage ledPoint(int colour)
{
    return validColour(colour) ? bitmap(QStringLiteral("LEDpkt_%1").arg(colour)) : QImage();
}

QImage ledDash(int colour)
{
    return validColour(colour) ? bitmap(QStringLiteral("LEDstrich_%1").arg(colour)) : QImage();
}

QByteArray wave(int number)
{
    return wave(QString::number(number));
}

// Returns the whole file, or an empty array when the name is unknown or the file cannot be read.
QByteArray wave(QStringView name)
{
    const QString p = path(Kind::Wave, name);
    if (p.isEmpty())
        return {};
    return cached<QByteArray>(p, [&p] {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    });
}

} // namespace ProgramResources
