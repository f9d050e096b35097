#pragma once

// Puts the address tools window into the tray menu (items AT0 to AT2).
void installAddressTools();
