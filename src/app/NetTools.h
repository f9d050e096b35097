#pragma once

// Puts the address tools window into the tray menu (items AT0 to AT2) with the name
// service for its look-ups, and the whois and TCP/IP pages into the diagnostics window.
void installNetTools();
