#pragma once

struct RunConfiguration;

// Wires what the lower layers cannot reach themselves: the backends of the run
// configuration, the shared helpers' message box, error text and running settings, and,
// unless the platform is simulated, the backend that really ends the session and the one
// that really sets the clock.
void installPlatform(const RunConfiguration &config);

// Around the making of the application object: on X11 the pixels of a repaint then go to
// the server in the request, not through shared memory, whose reuse waits for a round trip
// to the server at every repaint (the program's windows are small, and the tray icon
// repaints about six times a second). The variable QT_XCB_NO_MITSHM is set only while the
// display is connected, so that programs started later do not inherit it; a value the user
// set stands.
bool prepareDisplayConnection();
void displayConnected(bool prepared);
