/*
 * Drives a group of LED images on a strip as one volume or time display. LED_Byte and LEDTime
 * first pass the value through take, which stops unchanged values, then have a face computed and
 * show its glyphs one by one.
 */
#include "LEDCounter.h"

#include "LedBank.h"
#include "LedStrip.h"

#include "services/AppState.h"
#include "services/NumberText.h"
#include "services/Resources.h"

#include <QSize>

namespace {
constexpr QSize kDigit{12, 17};
constexpr QSize kUnit{23, 17};
} // namespace

LEDCounter::LEDCounter(LedStrip &strip, Kind kind, std::initializer_list<int> x, int y)
    : m_strip(&strip), m_kind(kind)
{
    for (int left : x) {
        const bool unit = kind == Volume && m_count == 5;
        const int e = strip.addElement(QRect(QPoint(left, y), unit ? kUnit : kDigit));
        m_element[m_count] = e;
        if (kind == Volume && m_count < 5) {
            const int i = m_count;
            // The source holds this pointer, so the counter must stay alive and in place while the
            // strip can ask for tips.
            strip.setToolTipSource(e, [this, i] { return toolTip(i); });
        }
        ++m_count;
    }
}

QString LEDCounter::toolTip(int element) const
{
    if (m_kind != Volume || element < 0 || element > 4 || !m_hasTip[element])
        return {};
    return LanguagePick(QStringLiteral("Volume: "), QStringLiteral("Volumen: ")) +
           formatNumber(m_tipValue) + QStringLiteral(" Byte");
}

bool LEDCounter::take(double value, double &shown)
{
    if (value == m_tag)
        return false;
    // A negative value asks for a redraw: with 500 stored, -1 leaves the 500 and returns it as
    // shown, which renews the pictures without a new reading.
    if (value >= 0)
        m_tag = value;
    shown = m_tag;
    return true;
}

void LEDCounter::show(int element, const LedGlyph &glyph)
{
    m_shown[element] = glyph;
    m_strip->setPicture(m_element[element], LedBank::current().picture(glyph));
}

void LED_Byte(double byt, LEDCounter &LEDs)
{
    double value = 0;
    if (!LEDs.take(byt, value))
        return;
    const LedByteFace face = ledByteFace(value, RunningSettings().mod1000 ? 1000 : 1024);
    if (face.overflow) {
        for (int i = 0; i < LEDs.count(); ++i)
            LEDs.show(i, face.element[i]);
        return;
    }
    LEDs.m_tipValue = value;
    for (int i = 0; i < 5; ++i) {
        LEDs.show(i, face.element[i]);
        // Blank leading positions give no tip; the others all show the full byte count.
        LEDs.m_hasTip[i] = face.element[i].kind != LedGlyph::Blank;
    }
    LEDs.show(5, face.element[5]);
    LEDs.m_unitTag = face.unit;
}

void LEDTime(double Sekunden, LEDCounter &counter)
{
    double value = 0;
    if (!counter.take(Sekunden, value))
        return;
    const LedTimeFace face = ledTimeFace(value, counter.kind() == LEDCounter::SessionTime ? 0 : 1);
    // Bounded by both counts, so neither the counter's elements nor the face's glyphs are overrun.
    for (int i = 0; i < counter.count() && i < face.count; ++i)
        counter.show(i, face.element[i]);
}
