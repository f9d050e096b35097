#pragma once

struct RunConfiguration;

// Wires what the lower layers cannot reach themselves: the backends of the run
// configuration, the shared helpers' message box, error text and running settings, and,
// unless the platform is simulated, the backend that really ends the session and the one
// that really sets the clock.
void installPlatform(const RunConfiguration &config);
