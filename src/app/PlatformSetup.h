#pragma once

// Wires what the lower layers cannot reach themselves: the shared helpers' message box,
// error text and running settings, and, unless BRONTEL_PLATFORM=sim, the backend that
// really ends the session.
void installPlatform();
