#pragma once

// Wires what the lower layers cannot reach themselves: the shared helpers' message box and
// error text, and, unless BRONTEL_PLATFORM=sim, the backend that really ends the session.
void installPlatform();
