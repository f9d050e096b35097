#pragma once

#include "RasShared.h"

#include <QString>

#include <cstdint>
#include <memory>

class PhoneEntry;

// The entries of the dial-up phonebook. The list is made anew at construction, by every
// Count and after a new entry was created; an enumeration that finds none keeps the
// entries and the count of the previous one.
class PhoneEntries {
public:
    explicit PhoneEntries(std::shared_ptr<RasShared> shared);

    // A free object slot of the collection; reading it while empty creates an empty one.
    std::shared_ptr<::PhoneEntry> PhoneEntry();
    void setPhoneEntry(std::shared_ptr<::PhoneEntry> entry);
    // Enumerates anew; 0 after a failure, which is shown.
    int16_t Count();
    // Opens the dialog for a new entry and enumerates anew.
    void addEntry();

private:
    uint32_t GetAllEntries(const QString &phonebook);

    std::shared_ptr<RasShared> m_shared;
    std::shared_ptr<::PhoneEntry> m_slot;
    int16_t m_count = 0;
};
