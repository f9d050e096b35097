#pragma once

#include "services/AlarmLimit.h"

#include <cstdint>

// What one call of the limit gauge decides for the connected entry's limits and this
// month's use of it (seconds and bytes, the running connection included).
struct LimitDecision {
    bool active = false;        // AlarmActiv: otherwise nothing is computed, stored or drawn
    int v = 0;                  // volume used, whole percent 0-100
    int t = 0;                  // time used, whole percent 0-100
    int warnText = 0;           // 0 no warning, else the language text of the box (156, 157)
    bool storeDisarmed = false; // after the warning: store WarnungActiv "False" (Warnung 1)
    bool rearm = false;         // both below 100 while disarmed: arm and store "True"
};

LimitDecision limitDecision(const AlarmLimitRecord &limit, double seconds, double bytes);

// The box a bar covers from the right for a share p of the bar's width W: corners
// included, filled and outlined black (red inside when used up). The right edge lies at W,
// just outside the bar, so 0 % shows nothing; with two bars the half line is the outline
// both share.
struct LimitBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool red = false; // used up: the box is red, else black
};

// The volume box (volume true) or the time box of a bar W x H for the decision, with the
// upper and lower half when both limits are watched.
LimitBox limitBox(const AlarmLimitRecord &limit, const LimitDecision &d, bool volume, int W, int H);
