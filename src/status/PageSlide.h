#pragma once

#include <cstdint>

// The path of a page slide: the strips move one pixel every kPixelMs towards the page
// selected last. Asked once per frame of the display, it gives where the slide is at that
// moment, all the pixels due since the last frame at once.
class PageSlide {
public:
    static constexpr int kPixelMs = 5; // 100 pixels in half a second

    explicit PageSlide(int x) : m_x(x) {}

    // The position elapsedMs after the start, moving towards target.
    int advance(int64_t elapsedMs, int target);
    int x() const { return m_x; }

private:
    int m_x;
    int64_t m_steps = 0; // the pixels moved so far
};
