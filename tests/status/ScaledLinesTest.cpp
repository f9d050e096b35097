// The one-pixel lines of the status displays at every screen scale a desktop uses: each
// stays whole, as no child in front of it takes the row of the screen it shares with it.
#include "DetailsRecord.h"
#include "StatusTestSupport.h"

#include "services/LedScheme.h"
#include "status/FormAlert.h"
#include "status/FormAnzeige1.h"
#include "status/FormDetails1.h"
#include "ui/frmTip.h"

#include <QImage>

#include <cmath>
#include <functional>

namespace {

// A horizontal or vertical line of a window, in window pixels, both ends included.
struct Line {
    const char *name;
    QPoint from, to;
    QColor colour;
};

// The window drawn into a picture of that device pixel ratio, as a screen of that scale
// shows it.
QImage drawnAt(QWidget *window, double scale)
{
    QImage image(int(std::ceil(window->width() * scale)), int(std::ceil(window->height() * scale)),
                 QImage::Format_ARGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    window->render(&image);
    image.setDevicePixelRatio(1);
    return image;
}

// The longest run of the line's colour along the line, over the device rows (or columns) the
// line's pixels cover.
int longestRun(const QImage &image, const Line &line, double scale)
{
    const bool across = line.from.y() == line.to.y();
    const int at = across ? line.from.y() : line.from.x();
    const int from = across ? line.from.x() : line.from.y();
    const int to = across ? line.to.x() : line.to.y();
    const int length = across ? image.width() : image.height();
    const int breadth = across ? image.height() : image.width();
    const QRgb colour = line.colour.rgb();
    int best = 0;
    for (int d = int(std::floor(at * scale));
         d < std::min(int(std::ceil((at + 1) * scale)), breadth); ++d) {
        int run = 0;
        for (int t = int(std::floor(from * scale));
             t < std::min(int(std::ceil((to + 1) * scale)), length); ++t) {
            run = (across ? image.pixel(t, d) : image.pixel(d, t)) == colour ? run + 1 : 0;
            best = std::max(best, run);
        }
    }
    return best;
}

// The raised frame a skinned body draws at its edges (window pixels).
QList<Line> bodyFrame(const QWidget *body)
{
    const QRect r = body->geometry();
    const int x = r.x(), y = r.y(), W = r.width(), H = r.height();
    const QColor light(255, 255, 255), shadow(132, 132, 132);
    return {{"frame top", {x, y}, {x + W - 3, y}, light},
            {"frame left", {x, y}, {x, y + H - 3}, light},
            {"frame bottom", {x + 2, y + H - 1}, {x + W - 1, y + H - 1}, shadow},
            {"frame right", {x + W - 1, y + 2}, {x + W - 1, y + H - 1}, shadow}};
}

class ScaledLinesTest : public StatusTest {};

TEST_F(ScaledLinesTest, EveryLineIsWholeAtEveryScale)
{
    struct Window {
        const char *name;
        std::function<QWidget *()> open;
        std::function<QList<Line>(QWidget *)> lines;
    };
    const Window windows[] = {
        {"FormAnzeige1", [] { return FormAnzeige1::Show(nullptr); },
         [](QWidget *) {
             // The send LED at 163, 73 stands in front of the upper line's right end.
             return QList<Line>{{"Line1(0)", {24, 79}, {162, 79}, LedSchemeMiddle()},
                                {"Line1(1)", {20, 145}, {167, 145}, LedSchemeMiddle()}};
         }},
        {"FormDetails1",
         [] {
             storeDetailsRecord();
             appState().OnlineFlag = true;
             Details_Aktualisieren(true);
             appState().OnlineFlag = false;
             return FormDetails1::current();
         },
         [](QWidget *w) { return bodyFrame(static_cast<FormDetails1 *>(w)->picBody); }},
        {"FormAlert",
         [] {
             appState().IdleSeconds = 330;
             return FormAlert::Show(nullptr);
         },
         [](QWidget *w) { return bodyFrame(static_cast<FormAlert *>(w)->picBody); }},
        {"frmTip",
         [] {
             auto *tip = new frmTip;
             tip->open();
             return tip;
         },
         [](QWidget *w) { return bodyFrame(static_cast<frmTip *>(w)->picBody); }},
    };
    for (const Window &window : windows) {
        SCOPED_TRACE(window.name);
        QWidget *w = window.open();
        ASSERT_TRUE(w);
        QCoreApplication::processEvents();
        for (double scale : {1.0, 1.25, 1.5, 1.75, 2.0}) {
            const QImage image = drawnAt(w, scale);
            for (const Line &line : window.lines(w)) {
                const int length = line.to.x() - line.from.x() + line.to.y() - line.from.y() + 1;
                EXPECT_GE(longestRun(image, line, scale), length * scale - 2)
                    << line.name << " at scale " << scale;
            }
        }
    }
}

} // namespace
