#pragma once

#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class Connection;
class Connections;
class PhoneEntry;

// State the dial-up classes share: the objects of the last enumerations that found items,
// the enumerations in progress and the last error. One per engine; the objects an
// enumeration built hold it too, so a caller may keep them after the engine is gone.
struct RasShared {
    std::vector<std::shared_ptr<Connection>> connections;
    std::vector<std::shared_ptr<PhoneEntry>> phoneEntries;
    // Setters take values only while an enumeration of their kind fills objects. Each kind
    // counts its own, so an enumeration run from a message box of another one does not
    // close it.
    int connectionFill = 0;
    int phoneEntryFill = 0;
    int32_t lastErrorNumber = 0;
    QString lastErrorText;
    // The engine's collection, for a phonebook entry that dials.
    Connections *connectionsObject = nullptr;
    // Entries that could not be found under their enumerated name and have been reported:
    // every enumeration reads them again, and a report each time would hold the program up.
    QSet<QString> unreadableEntries;
};
