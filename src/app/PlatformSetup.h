#pragma once

struct RunConfiguration;

// Wires what the lower layers cannot reach themselves: the backends of the run
// configuration, the shared helpers' message box, error text and running settings, and,
// unless the platform is simulated, the backend that really ends the session and the one
// that really sets the clock.
void installPlatform(const RunConfiguration &config);

// Around the making of the application object, through variables that are set only while
// the display is connected, so that programs started later do not inherit them; a value the
// user set stands:
// - QT_QPA_PLATFORM: the platform of the run configuration (X under a Wayland session when
//   there is an X display);
// - QT_XCB_NO_MITSHM: on X11 the pixels of a repaint go to the server in the request, not
//   through shared memory, whose reuse waits for a round trip to the server at every repaint
//   (the program's windows are small, and the tray icon repaints about six times a second).
struct DisplayPreparation {
    bool platform = false;
    bool noMitShm = false;
};
DisplayPreparation prepareDisplayConnection(const RunConfiguration &config);
// Takes the variables away again and says once on standard error what does not work on the
// platform Qt took.
void displayConnected(const DisplayPreparation &prepared);
