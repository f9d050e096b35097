#pragma once

// Puts the address tools window into the tray menu (items AT0 to AT2), and the whois and
// TCP/IP pages into the diagnostics window.
void installNetTools();
