/*
 * Turns limits and usage into percentages, warning and arming flags and box corners, without
 * changing the record or drawing; the caller carries the decision out.
 */
#include "LimitDecision.h"

#include "services/RoundHalfEven.h"

#include <algorithm>
#include <cmath>

namespace {
int percent(double used, double limit)
{
    const double p = std::floor(used / limit * 100);
    // An infinite ratio counts as used up and NaN as 0, since neither may be cast to int.
    if (!std::isfinite(p))
        return p > 0 ? 100 : 0;
    return static_cast<int>(std::clamp(p, 0.0, 100.0));
}
} // namespace

LimitDecision limitDecision(const AlarmLimitRecord &limit, double seconds, double bytes)
{
    LimitDecision d;
    if (!limit.AlarmActiv)
        return d;
    d.active = true;
    if (limit.vol > 0 && limit.VolActiv)
        d.v = percent(bytes, limit.vol);
    if (limit.ZeitActiv && limit.Zeit > 0)
        d.t = percent(seconds, limit.Zeit);
    if ((d.v == 100 || d.t == 100) && limit.Warnung > 0 && limit.WarnungActiv) {
        d.warnText = d.v == 100 ? 156 : 157;
        d.storeDisarmed = limit.Warnung == 1;
    }
    // An unwatched limit stays at 0 and so never blocks rearming.
    if (d.v < 100 && d.t < 100 && !limit.WarnungActiv)
        d.rearm = true;
    return d;
}

LimitBox limitBox(const AlarmLimitRecord &limit, const LimitDecision &d, bool volume, int W, int H)
{
    LimitBox box;
    const bool both = limit.VolActiv && limit.ZeitActiv;
    const int p = volume ? d.v : d.t;
    // W 123 at 50 % gives 61.5, rounded to the even 62; 100 % gives 0.
    box.left = roundHalfEvenToInt32(W - W / 100.0 * p);
    box.right = W;
    box.top = volume || !both ? 0 : H / 2;
    box.bottom = !volume || !both ? H : H / 2;
    box.red = p == 100;
    return box;
}
