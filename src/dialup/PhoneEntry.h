#pragma once

#include "RasShared.h"
#include "platform/dialup/DialupRecords.h"

#include <QString>

#include <cstdint>
#include <memory>

// One phonebook entry with its stored dial parameters, loaded when an enumeration sets its
// name.
class PhoneEntry {
public:
    explicit PhoneEntry(std::shared_ptr<RasShared> shared);

    QString Entryname() const { return m_entryName; }
    // Loads the entry's data; refused outside an enumeration.
    void setEntryname(const QString &strNewName);
    // Dials the entry and waits; boolAsync has no effect.
    std::shared_ptr<Connection> DialEntry(bool boolAsync = false);
    void EditEntry();
    QString PhoneNumber() const { return m_phoneNumber; }
    QString CallbackNumber() const { return m_callbackNumber; }
    QString UserName() const { return m_userName; }
    QString PhonebookPath() const { return m_phonebookPath; }
    void setPhonebookPath(const QString &path) { m_phonebookPath = path; }
    QString Password() const { return m_password; }
    QString Domain() const { return m_domain; }
    int16_t Index() const { return m_index; }
    // Ignored outside an enumeration.
    void setIndex(int16_t index);
    bool Win2000_SystemPhonebook() const { return m_systemPhonebook; }
    void setWin2000_SystemPhonebook(bool bolnewPbk) { m_systemPhonebook = bolnewPbk; }

private:
    void LoadEntryData();
    uint32_t fcnRasGetEntryDialParams(DialParamsRecord &record);
    void UnpackDialParams(const DialParamsRecord &record);
    uint32_t GetEntryProperties(EntryPropertiesRecord &record);

    std::shared_ptr<RasShared> m_shared;
    QString m_entryName;
    QString m_phoneNumber;
    QString m_callbackNumber;
    QString m_userName;
    QString m_password;
    QString m_domain;
    QString m_phonebookPath;
    int16_t m_index = 0;
    bool m_systemPhonebook = false;
};
