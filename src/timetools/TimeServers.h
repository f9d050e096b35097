#pragma once

#include "services/ListRecords.h"

#include <QString>

#include <cstdint>

class QComboBox;

// The time-server list "Listen\TimeServer": one record per numbered subkey; the key's
// unnamed value is the number of the selected server (default "1").

// Reads record number (0: the selected server, number 1 while none or no number is stored).
// Missing texts read "XXX". False when the type cannot be read as a number or the registry
// fails; what was read stays set.
bool ReadTimeServer(int32_t number, TimeServerRecord &server);

// The chosen record of a numbered list below the settings root (servers, cities): the
// number the list key's unnamed value holds, "1" when it is missing; a value that is no
// number is rewritten to "1".
int32_t SelectedListNumber(const char *listKey);
void SelectListNumber(const char *listKey, int32_t number);
// Whether a subkey name or stored text is a record number.
bool IsListNumber(const QString &text);

int32_t SelectedTimeServer();
void SelectTimeServer(int32_t number);

// Fills the combo box with the servers' names, sorted, each with its number as item data,
// and selects the selected server (no selection when it is not listed). Returns the count.
int32_t FillTimeServerCombo(QComboBox *combo);
