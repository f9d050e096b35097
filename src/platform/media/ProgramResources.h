#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringView>

// The program's own artwork and sounds, compiled into the binary from resources/art
// (brontel_art.qrc; regenerate with resources/art/make_art.py and make_sounds.py).
//
// Resource paths, all below ":/brontel/":
//   icon/<n>/<size>.png                icons 100 (offline) and 101-109 (the nine online frames,
//                                      101 also while dialling); icon ENVELOPE: mail waiting.
//                                      Each at 16, 32, 48 and 64 pixels (kIconSizes), drawn
//                                      for that size; icons carry their own alpha.
//   bitmap/<n>.png                     bitmaps by number, opaque, strips of equal cells:
//                                      100  15 menu icons of 16 x 16, RGB(0,255,255) is transparent
//                                      102  4 level LEDs of 9 x 9 (dark red, red, dark green,
//                                           green), black is transparent
//                                      500-504  the LED digits 0-9, 12 x 17 each, black is
//                                           transparent; 500 + LEDColor: green, red, yellow,
//                                           cyan, magenta
//   image/<NAME>.png                   bitmaps by name, opaque:
//                                      CLOSE_OBEN, CLOSE_UNTEN, ICON_OBEN, ICON_UNTEN, ROLL_OBEN,
//                                      ROLL_UNTEN 13 x 13; TORIS 76 x 90; LOGO 240 x 72;
//                                      LOGOSMALL 32 x 32; ALARM1, ALARM2 123 x 11;
//                                      !Brief_dgn/_drt/_ge/_gn/_rt 16 x 10; !Uhr_dgn/_drt/_ge/
//                                      _gn/_rt 11 x 11; !zz_dgn/_drt/_ge/_rt 9 x 10;
//                                      CPUMETER 50 x 50 (the CPU dial face);
//                                      WORLDMAP 450 x 230, plate carree over the whole globe:
//                                        x = floor((lon + 180) / 360 * 450),
//                                        y = floor((90 - lat) / 180 * 230);
//                                      the status window's LED banks, colour c = LEDColor 0-4:
//                                      LED0 (blank digit 12 x 17), LED_MaE_<u + 10 c> (unit u:
//                                      0 Byte, 1 kB, 2 MB, 3 GB; 23 x 17), LED2pkt_<c> (colon,
//                                      5 x 17), LEDpkt_<c> (point, 4 x 17), LEDstrich_<c>
//                                      (dash, 12 x 17)
//   wave/<n>.wav, wave/SONAR.wav       sounds 1000-1007 and SONAR: RIFF WAVE, 16-bit PCM, mono,
//                                      22050 Hz
//
// Numbers and names are looked up without regard to case ("Sonar" finds SONAR); an unknown
// one gives a null image or icon and empty bytes. Loaded resources are kept, so repeated
// look-ups (the tray animation every 155 ms) cost a hash look-up.
namespace ProgramResources {

enum class Kind { Icon, Bitmap, Wave };

// One file of the resources. An icon has one entry per size.
struct Entry {
    Kind kind;
    QString name; // as the program addresses it: "100", "CLOSE_OBEN", "SONAR"
    QString path; // ":/brontel/..."
    QSize size;   // pixels of the whole file; empty for sounds
    int cells;    // number of equal cells side by side (1 for a single picture)
};

// Every resource file the program knows, icons first, then bitmaps, then sounds.
const QList<Entry> &all();

// The sizes every icon is drawn at, smallest first.
inline constexpr int kIconSizes[] = {16, 32, 48, 64};

// Icons by number (100-109) or name (ENVELOPE); every size in one QIcon, so that Qt takes
// the nearest to the size asked for.
QIcon icon(int number);
QIcon icon(QStringView name);
// One size (of kIconSizes) of an icon as an image with alpha.
QImage iconImage(int number, int size);
QImage iconImage(QStringView name, int size);

// Bitmaps by number (100, 102, 500-504) or name (CLOSE_OBEN, !Brief_dgn, ...).
QImage bitmap(int number);
QImage bitmap(QStringView name);
QPixmap bitmapPixmap(int number);
QPixmap bitmapPixmap(QStringView name);
// One cell (0-based) of a strip bitmap; null outside the strip.
QImage bitmapCell(int number, int cell);

// The LED banks by LED colour 0-4 (null outside); digit 0-9, unit 0-3.
QImage ledDigit(int colour, int digit);
QImage ledBlank();
QImage ledUnit(int unit, int colour);
QImage ledColon(int colour);
QImage ledPoint(int colour);
QImage ledDash(int colour);

// Wave file bytes (RIFF header included) by number (1000-1007) or name (SONAR, also "1000").
QByteArray wave(int number);
QByteArray wave(QStringView name);

// The resource path of a number or name, empty when unknown; size picks the icon file.
QString path(Kind kind, QStringView name, int size = 16);

} // namespace ProgramResources
