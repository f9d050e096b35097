/*
 * Checks the pictures, icons and sounds compiled into the program against fixed tables of names,
 * sizes and counts. The entry list from ProgramResources::all() drives the broad tests, and one
 * test compares that list with the files really found under the resource root, so a file missing
 * on either side shows up. Sounds are judged by a small WAVE parser kept here, apart from the
 * program's own reader, and strips by counting the cells that differ from their transparent
 * colour.
 */
#include "platform/media/ProgramResources.h"

#include <QColor>
#include <QDirIterator>
#include <QSet>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using ProgramResources::Entry;
using ProgramResources::Kind;

namespace {

// What parseWave found. The numbers mean something only when ok is true; a file refused half way
// may leave some of them filled in.
struct WaveInfo {
    bool ok = false;
    int format = 0, channels = 0, rate = 0, bits = 0;
    double seconds = 0;
};

// Walks the RIFF chunks of a WAVE file; only what a player needs to start it.
WaveInfo parseWave(const QByteArray &b)
{
    WaveInfo w;
    if (b.size() < 12 || !b.startsWith("RIFF") || b.mid(8, 4) != "WAVE")
        return w;
    const auto u32 = [&b](qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); };
    const auto u16 = [&b](qsizetype at) { return qFromLittleEndian<quint16>(b.constData() + at); };
    // The RIFF size leaves out its own four bytes and the "RIFF" before it, so a file of 1000
    // bytes must state 992.
    if (u32(4) + 8 != quint32(b.size()))
        return w;
    qsizetype at = 12;
    bool fmt = false;
    // A chunk header takes 8 bytes, so fewer than that at the end stop the walk instead of being
    // read past the end.
    while (at + 8 <= b.size()) {
        const QByteArray id = b.mid(at, 4);
        const quint32 len = u32(at + 4);
        // The length comes from the file itself, so it is checked against the bytes present before
        // the body is touched. Widening it to qsizetype keeps a huge value from wrapping the sum.
        if (at + 8 + qsizetype(len) > b.size())
            return w;
        // A "fmt " body shorter than 16 bytes lacks the bits field read at offset 22 of the chunk,
        // so it is passed over and a later "data" chunk then finds no format.
        if (id == "fmt " && len >= 16) {
            w.format = u16(at + 8);
            w.channels = u16(at + 10);
            w.rate = int(u32(at + 12));
            w.bits = u16(at + 22);
            fmt = true;
        } else if (id == "data" && fmt && w.rate > 0 && w.channels > 0 && w.bits > 0) {
            // Bytes divided by bytes per second: 22050 bytes of 16-bit mono at 22050 Hz are 22050
            // / (22050 * 1 * 2) = 0.5 seconds.
            w.seconds = double(len) / (w.rate * w.channels * (w.bits / 8));
            w.ok = true;
        }
        // Chunks start at even offsets. A body of 5 bytes is followed by one pad byte that its
        // length does not count, so the step is 8 + 5 + 1 = 14.
        at += 8 + len + (len & 1);
    }
    return w;
}

// Counts the list entries of one kind; the comparison adds 1 for a match and 0 otherwise.
int countOf(Kind kind)
{
    int n = 0;
    for (const Entry &e : ProgramResources::all())
        n += e.kind == kind;
    return n;
}

// Cells of a strip that hold at least one pixel other than the transparent colour.
int drawnCells(const QImage &strip, int cellWidth, QRgb key)
{
    // The strip's width must be a multiple of cellWidth, since the last cell is scanned over its
    // full width. A 240 pixel strip with cells of 16 gives 15 rounds.
    int drawn = 0;
    for (int c = 0; c * cellWidth < strip.width(); ++c) {
        bool any = false;
        // Both loops end at the first differing pixel. The mask drops the alpha byte, so a pixel
        // with the key's colour counts as empty whatever its opacity.
        for (int y = 0; y < strip.height() && !any; ++y)
            for (int x = c * cellWidth; x < (c + 1) * cellWidth && !any; ++x)
                any = (strip.pixel(x, y) & 0xFFFFFF) != (key & 0xFFFFFF);
        drawn += any;
    }
    return drawn;
}

} // namespace

TEST(ProgramResources, EveryImageLoadsWithItsSizeAndCells)
{
    for (const Entry &e : ProgramResources::all()) {
        // Sounds have neither size nor cells; SoundsAreShortPcmWaves covers them.
        if (e.kind == Kind::Wave)
            continue;
        SCOPED_TRACE(e.path.toStdString());
        // An icon name stands for several pictures, so the width is needed to pick the one this
        // entry describes.
        const QImage img = e.kind == Kind::Icon
                               ? ProgramResources::iconImage(e.name, e.size.width())
                               : ProgramResources::bitmap(e.name);
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.size(), e.size);
        ASSERT_GE(e.cells, 1);
        // Cells share the strip's width equally, so a remainder would mean a wrong cell count or a
        // badly cut picture.
        EXPECT_EQ(e.size.width() % e.cells, 0);
        // Loading the listed path directly must give the same picture as the lookup by name, which
        // ties the two ways together.
        EXPECT_EQ(img, QImage(e.path));
    }
}

TEST(ProgramResources, NumberedResourcesAsTheProgramAddressesThem)
{
    struct Case {
        int number;
        QSize size;
        int cells;
        QSize cell;
    };
    const Case cases[] = {
        {100, {240, 16}, 15, {16, 16}}, {102, {36, 9}, 4, {9, 9}},
        {500, {120, 17}, 10, {12, 17}}, {501, {120, 17}, 10, {12, 17}},
        {502, {120, 17}, 10, {12, 17}}, {503, {120, 17}, 10, {12, 17}},
        {504, {120, 17}, 10, {12, 17}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(ProgramResources::bitmap(c.number).size(), c.size);
        // The first and last cells must exist, and the indexes just outside must give a null
        // image. For bitmap 100, 240 / 16 = 15 cells, so 14 is the last valid index and 15 is
        // refused.
        EXPECT_EQ(ProgramResources::bitmapCell(c.number, 0).size(), c.cell);
        EXPECT_EQ(ProgramResources::bitmapCell(c.number, c.cells - 1).size(), c.cell);
        EXPECT_TRUE(ProgramResources::bitmapCell(c.number, c.cells).isNull());
        EXPECT_TRUE(ProgramResources::bitmapCell(c.number, -1).isNull());
    }
}

TEST(ProgramResources, EveryTrayIconComesIn16To64Pixels)
{
    // Each tray state and the envelope, drawn at each size a panel of any scale asks for.
    const QList<QSize> sizes = {{16, 16}, {32, 32}, {48, 48}, {64, 64}};
    QStringList names;
    // Ten numbered icons and the envelope make 11 names, which at four sizes give the 44 icon
    // entries counted further down.
    for (int n = 100; n <= 109; ++n)
        names << QString::number(n);
    names << QStringLiteral("ENVELOPE");
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QIcon icon = ProgramResources::icon(name);
        ASSERT_FALSE(icon.isNull());
        // Lists compare in order, so the sizes must also come smallest first.
        EXPECT_EQ(icon.availableSizes(), sizes);
        for (const QSize &size : sizes) {
            const QImage image = ProgramResources::iconImage(name, size.width());
            // The ratio of 1.0 keeps the pixmap at exactly the asked pixels on a scaled display.
            // Images of different formats never compare equal, hence the conversion first.
            EXPECT_EQ(image.size(), size);
            // Qt hands out the picture drawn for the size, not another one scaled.
            EXPECT_EQ(icon.pixmap(size, 1.0).toImage().convertToFormat(image.format()), image);
        }
    }
}

TEST(ProgramResources, StripsHoldTheirCellsOnTheTransparentColour)
{
    // The transparent colour differs by strip, and a wrong one would make empty cells count as
    // drawn. Pixel (0, 0) is background in the strips checked here.
    const QImage menu = ProgramResources::bitmap(100);
    EXPECT_EQ(menu.pixel(0, 0) & 0xFFFFFF, 0x00FFFFu); // cyan is the menu list's transparent colour
    EXPECT_EQ(drawnCells(menu, 16, qRgb(0, 255, 255)), 15);
    EXPECT_EQ(drawnCells(ProgramResources::bitmap(102), 9, qRgb(0, 0, 0)), 4);
    for (int n = 500; n <= 504; ++n) {
        const QImage digits = ProgramResources::bitmap(n);
        EXPECT_EQ(digits.pixel(0, 0) & 0xFFFFFF, 0u) << n; // black is the digit list's
        // ten different figures
        QSet<QByteArray> seen;
        for (int d = 0; d < 10; ++d) {
            // With four bytes to a pixel the lines have no padding, so the raw bytes compared
            // below hold nothing but the picture. Ten digits leaving ten set members proves that
            // no two look alike.
            const QImage cell =
                ProgramResources::ledDigit(n - 500, d).convertToFormat(QImage::Format_RGB32);
            seen.insert(
                QByteArray(reinterpret_cast<const char *>(cell.constBits()), cell.sizeInBytes()));
        }
        EXPECT_EQ(seen.size(), 10) << n;
    }
    // the lit "8" is brighter than the dash in the same colour, and the colours differ
    EXPECT_NE(ProgramResources::ledDigit(0, 8), ProgramResources::ledDigit(1, 8));
}

TEST(ProgramResources, NamedBitmapsTable)
{
    struct Case {
        const char *name;
        QSize size;
    };
    const Case cases[] = {
        {"CLOSE_OBEN", {13, 13}}, {"CLOSE_UNTEN", {13, 13}}, {"ICON_OBEN", {13, 13}},
        {"ICON_UNTEN", {13, 13}}, {"ROLL_OBEN", {13, 13}},   {"ROLL_UNTEN", {13, 13}},
        {"TORIS", {76, 90}},      {"LOGO", {240, 72}},       {"LOGOSMALL", {32, 32}},
        {"ALARM1", {123, 11}},    {"ALARM2", {123, 11}},     {"!Brief_dgn", {16, 10}},
        {"!Brief_drt", {16, 10}}, {"!Brief_ge", {16, 10}},   {"!Brief_gn", {16, 10}},
        {"!Brief_rt", {16, 10}},  {"!Uhr_dgn", {11, 11}},    {"!Uhr_drt", {11, 11}},
        {"!Uhr_ge", {11, 11}},    {"!Uhr_gn", {11, 11}},     {"!Uhr_rt", {11, 11}},
        {"!zz_dgn", {9, 10}},     {"!zz_drt", {9, 10}},      {"!zz_ge", {9, 10}},
        {"!zz_rt", {9, 10}},      {"CPUMETER", {50, 50}},    {"WORLDMAP", {450, 230}},
        {"LED0", {12, 17}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProgramResources::bitmap(QString::fromLatin1(c.name)).size(), c.size);
        EXPECT_FALSE(ProgramResources::bitmapPixmap(QString::fromLatin1(c.name)).isNull());
    }
    for (int c = 0; c < 5; ++c) {
        SCOPED_TRACE(c);
        // Four units in five colours; the colour index runs from 0 to 4, as for the digits.
        for (int u = 0; u < 4; ++u)
            EXPECT_EQ(ProgramResources::ledUnit(u, c).size(), QSize(23, 17));
        EXPECT_EQ(ProgramResources::ledColon(c).size(), QSize(5, 17));
        EXPECT_EQ(ProgramResources::ledPoint(c).size(), QSize(4, 17));
        EXPECT_EQ(ProgramResources::ledDash(c).size(), QSize(12, 17));
    }
    // the unit bank is indexed unit + 10 x colour
    EXPECT_EQ(ProgramResources::ledUnit(2, 3),
              ProgramResources::bitmap(QStringLiteral("LED_MaE_32")));
    EXPECT_EQ(ProgramResources::ledBlank().size(), QSize(12, 17));
}

TEST(ProgramResources, NamesIgnoreCaseAndUnknownOnesAreEmpty)
{
    EXPECT_EQ(ProgramResources::wave(QStringLiteral("Sonar")),
              ProgramResources::wave(QStringLiteral("SONAR")));
    EXPECT_FALSE(ProgramResources::wave(QStringLiteral("sonar")).isEmpty());
    // A number and its decimal text lead to the same entry.
    EXPECT_EQ(ProgramResources::wave(QStringLiteral("1006")), ProgramResources::wave(1006));
    EXPECT_EQ(ProgramResources::bitmap(QStringLiteral("!brief_DGN")),
              ProgramResources::bitmap(QStringLiteral("!Brief_dgn")));
    EXPECT_TRUE(ProgramResources::bitmap(101).isNull());
    EXPECT_TRUE(ProgramResources::bitmap(QStringLiteral("NOPE")).isNull());
    EXPECT_TRUE(ProgramResources::icon(110).isNull());
    // Icons exist at 16, 32, 48 and 64 pixels; a width between them gives a null image, not a
    // scaled one.
    EXPECT_TRUE(ProgramResources::iconImage(100, 24).isNull());
    EXPECT_TRUE(ProgramResources::wave(999).isEmpty());
    EXPECT_TRUE(ProgramResources::wave(QString()).isEmpty());
    EXPECT_TRUE(ProgramResources::ledDigit(5, 0).isNull());
    EXPECT_TRUE(ProgramResources::ledDigit(-1, 0).isNull());
    EXPECT_TRUE(ProgramResources::ledUnit(4, 0).isNull());
    EXPECT_TRUE(ProgramResources::ledColon(5).isNull());
    // The path carries the name as listed, not as the caller spelled it. Resource paths are
    // case-sensitive, so the caller's spelling would not open the file.
    EXPECT_EQ(ProgramResources::path(Kind::Bitmap, u"WorldMap"),
              QStringLiteral(":/brontel/image/WORLDMAP.png"));
    EXPECT_EQ(ProgramResources::path(Kind::Icon, u"100", 32),
              QStringLiteral(":/brontel/icon/100/32.png"));
    // Kinds are looked up separately: 100 is both a bitmap and an icon, yet no wave.
    EXPECT_TRUE(ProgramResources::path(Kind::Wave, u"100").isEmpty());
}

TEST(ProgramResources, SoundsAreShortPcmWaves)
{
    QSet<QByteArray> distinct;
    for (const Entry &e : ProgramResources::all()) {
        if (e.kind != Kind::Wave)
            continue;
        SCOPED_TRACE(e.name.toStdString());
        const QByteArray bytes = ProgramResources::wave(e.name);
        const WaveInfo w = parseWave(bytes);
        ASSERT_TRUE(w.ok);
        EXPECT_EQ(w.format, 1); // PCM
        EXPECT_EQ(w.channels, 1);
        EXPECT_EQ(w.rate, 22050);
        EXPECT_TRUE(w.bits == 8 || w.bits == 16);
        EXPECT_GE(w.seconds, 0.1);
        EXPECT_LE(w.seconds, 1.5);
        // The set drops equal contents, so nine members for nine waves means that no two names
        // play the same sound.
        distinct.insert(bytes);
    }
    EXPECT_EQ(countOf(Kind::Wave), 9);
    EXPECT_EQ(distinct.size(), 9);
    // The four dots read as the size 0x2E2E2E2E, which cannot match a file of 12 bytes.
    EXPECT_FALSE(parseWave(QByteArray("RIFF....WAVE")).ok);
}

TEST(ProgramResources, TheListNamesEveryCompiledFile)
{
    QSet<QString> listed;
    for (const Entry &e : ProgramResources::all())
        listed.insert(e.path);
    QSet<QString> compiled;
    // The search must go into subfolders, because an icon's sizes lie in a folder of their own, as
    // in icon/100/32.png.
    QDirIterator it(QStringLiteral(":/brontel"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        compiled.insert(it.next());
    EXPECT_EQ(compiled, listed);
    EXPECT_EQ(countOf(Kind::Icon), 44); // 11 icons at 4 sizes
}

TEST(ProgramResources, WorldMapIsPlateCarreeOverTheWholeGlobe)
{
    const QImage map = ProgramResources::bitmap(QStringLiteral("WORLDMAP"));
    ASSERT_EQ(map.size(), QSize(450, 230));
    const auto at = [&map](double lon, double lat) {
        // Longitude and latitude map linearly to pixels. Madrid at -3.7, 40.4 gives x = 176.3 /
        // 360 * 450 = 220 and y = 49.6 / 180 * 230 = 63. The clamp matters at the far edges, where
        // longitude 180 would give column 450, one past the last.
        const int x = std::clamp(int(std::floor((lon + 180) / 360 * 450)), 0, 449);
        const int y = std::clamp(int(std::floor((90 - lat) / 180 * 230)), 0, 229);
        return QColor(map.pixel(x, y));
    };
    struct Place {
        const char *name;
        double lon, lat;
        bool land;
    };
    const Place places[] = {
        {"Madrid", -3.7, 40.4, true},          {"Moscow", 37.6, 55.8, true},
        {"Denver", -105.0, 39.7, true},        {"Brasilia", -47.9, -15.8, true},
        {"Nairobi", 36.8, -1.3, true},         {"Beijing", 116.4, 39.9, true},
        {"Alice Springs", 133.9, -23.7, true}, {"mid Atlantic", -35.0, 30.0, false},
        {"mid Pacific", -150.0, 0.0, false},   {"Indian Ocean", 80.0, -30.0, false},
    };
    for (const Place &p : places) {
        SCOPED_TRACE(p.name);
        const QColor c = at(p.lon, p.lat);
        EXPECT_EQ(c.green() > c.blue(), p.land); // land is green, the sea blue
    }
}
