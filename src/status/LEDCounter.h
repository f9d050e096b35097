#pragma once

#include "LedFace.h"

#include <QString>

#include <array>
#include <cstdint>
#include <initializer_list>

class LedStrip;

// One seven-segment counter of the status window: a row of elements on a strip whose
// pictures are exchanged. A volume counter has five digits and the unit image; the session
// time counter six digits, the month time counters five.
class LEDCounter {
public:
    enum Kind { Volume, SessionTime, MonthTime };

    // Elements at the x positions given (digits, then the unit for a volume counter), all
    // at height y.
    LEDCounter(LedStrip &strip, Kind kind, std::initializer_list<int> x, int y);
    LEDCounter(const LEDCounter &) = delete;
    LEDCounter &operator=(const LEDCounter &) = delete;

    Kind kind() const { return m_kind; }
    // The value last shown (the cache of element 0), 0 for a new counter.
    double tag() const { return m_tag; }
    // The unit last shown (the tag of a volume counter's element 5).
    int unitTag() const { return m_unitTag; }
    // What each element shows.
    const LedGlyph &shown(int element) const { return m_shown[element]; }
    int count() const { return m_count; }
    // The tool tip of an element; "" for none.
    QString toolTip(int element) const;

    LedStrip &strip() const { return *m_strip; }

private:
    friend void LED_Byte(double byt, LEDCounter &LEDs);
    friend void LEDTime(double Sekunden, LEDCounter &counter);
    // The cache step: false when the value is already shown; else the value to show.
    bool take(double value, double &shown);
    void show(int element, const LedGlyph &glyph);

    LedStrip *m_strip;
    Kind m_kind;
    int m_count = 0;
    std::array<int, 6> m_element{};
    std::array<LedGlyph, 6> m_shown{};
    std::array<bool, 5> m_hasTip{};
    double m_tag = 0;
    double m_tipValue = 0;
    int m_unitTag = 0;
};

// Shows byt bytes on a volume counter; a negative value draws again what it holds.
void LED_Byte(double byt, LEDCounter &LEDs);

// Shows Sekunden seconds on a time counter; a negative value draws again what it holds.
void LEDTime(double Sekunden, LEDCounter &counter);
