#pragma once

// The current UTC as the time functions see it, from the program's clock and the time-zone
// layer, asked afresh at every call. Points in time are date values.

// The current UTC: the local time plus the zone's bias of its state (the local time itself
// when the zone cannot be read).
double GetUtcNow();

// A local date value as UTC by the zone's current bias, as GetUtcNow does with the clock.
double LocalToUtc(double local);
// And back: a UTC date value as local time by the zone's current bias.
double UtcToLocal(double utc);
