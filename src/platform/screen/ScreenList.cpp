/*
 * Lists the monitors Qt reports and finds the one that belongs to a rectangle or a handle.
 * QtScreenList turns Qt's screens into ScreenInfo values under numbers of its own, kept in a table
 * that even the const calls extend. The two static searches work on whatever list the caller
 * passes, and the pointer they return points into that list, so the list must outlive it.
 */
#include "ScreenList.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <vector>

namespace {

// Any two rectangles may come in (a point from the bus): counted in wider numbers, as Qt's
// own rectangle arithmetic overflows at the ends of int.
int64_t overlap(const QRect &a, const QRect &b)
{
    // QRect's right() is the last column inside, hence the + 1: spans 0..99 and 50..149 share 99 -
    // 50 + 1 = 50 columns.
    const int64_t w = std::min<int64_t>(a.right(), b.right()) - std::max(a.left(), b.left()) + 1;
    const int64_t h = std::min<int64_t>(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) + 1;
    return w > 0 && h > 0 ? w * h : 0;
}

double distanceSquared(const QRect &a, const QRect &b)
{
    // The gap on this axis, 0 where the spans meet: 0..99 against 150..199 gives 51.
    const double dx = std::max({0.0, double(b.left()) - a.right(), double(a.left()) - b.right()});
    const double dy = std::max({0.0, double(b.top()) - a.bottom(), double(a.top()) - b.bottom()});
    return dx * dx + dy * dy;
}

class QtScreenList : public ScreenList {
public:
    QList<ScreenInfo> screens() const override
    {
        QList<ScreenInfo> out;
        for (QScreen *s : QGuiApplication::screens())
            out.append({handleOf(s), s->geometry(), s->availableGeometry()});
        return out;
    }
    int32_t primary() const override
    {
        QScreen *s = QGuiApplication::primaryScreen();
        return s ? handleOf(s) : 0;
    }
    bool hasMonitorFunctions() const override { return true; }
    QSize screenSize() const override
    {
        QScreen *s = QGuiApplication::primaryScreen();
        return s ? s->geometry().size() : QSize();
    }

private:
    // A screen keeps its number while it exists; numbers are never reused.
    int32_t handleOf(QScreen *s) const
    {
        // A QPointer turns null when its screen is destroyed, so a new screen at the same address
        // does not inherit the old number.
        for (const auto &[screen, handle] : m_handles)
            if (screen == s)
                return handle;
        m_handles.emplace_back(s, m_next);
        return m_next++;
    }

    mutable std::vector<std::pair<QPointer<QScreen>, int32_t>> m_handles;
    // Starts at 1 because primary() answers 0 for no screen.
    mutable int32_t m_next = 1;
};

} // namespace

std::unique_ptr<ScreenList> ScreenList::makeDefault()
{
    return std::make_unique<QtScreenList>();
}

const ScreenInfo *ScreenList::nearest(const QList<ScreenInfo> &screens, const QRect &rect,
                                      bool *overlaps)
{
    const ScreenInfo *best = nullptr;
    int64_t bestArea = 0;
    for (const ScreenInfo &s : screens) {
        const int64_t area = s.geometry.isEmpty() ? 0 : overlap(s.geometry, rect);
        // With bestArea starting at 0, a screen that shares no pixel with rect is not chosen here
        // and is left to the distance pass.
        if (area > bestArea) {
            best = &s;
            bestArea = area;
        }
    }
    if (overlaps)
        *overlaps = best != nullptr;
    if (best)
        return best;
    double bestDistance = 0;
    for (const ScreenInfo &s : screens) {
        if (s.geometry.isEmpty())
            continue;
        const double d = distanceSquared(s.geometry, rect);
        // The first screen with a size is taken whatever its distance, since bestDistance holds no
        // real value until then.
        if (!best || d < bestDistance) {
            best = &s;
            bestDistance = d;
        }
    }
    return best;
}

const ScreenInfo *ScreenList::find(const QList<ScreenInfo> &screens, int32_t handle)
{
    for (const ScreenInfo &s : screens)
        if (s.handle == handle)
            return &s;
    return nullptr;
}
