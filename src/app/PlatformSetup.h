#pragma once

// Wires what the lower layers cannot reach themselves: the shared helpers' message box,
// error text and running settings, and, unless BRONTEL_PLATFORM=sim, the backend that
// really ends the session and the one that really sets the clock.
void installPlatform();
