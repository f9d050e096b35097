#include "PhoneEntry.h"

#include "Connections.h"
#include "DialupTexts.h"
#include "platform/dialup/DialupErrors.h"
#include "platform/dialup/DialupService.h"
#include "services/ProgramError.h"

PhoneEntry::PhoneEntry(std::shared_ptr<RasShared> shared) : m_shared(std::move(shared)) {}

void PhoneEntry::setEntryname(const QString &strNewName)
{
    if (m_shared->phoneEntryFill <= 0) {
        m_shared->lastErrorNumber = 1115;
        m_shared->lastErrorText = DialupLanguageText(60001);
        throw ProgramError(0x8004045Bu, DialupLanguageText(60001),
                           QStringLiteral("Let EntryName - PhoneEntry"));
    }
    m_entryName = strNewName;
    LoadEntryData();
}

void PhoneEntry::setIndex(int16_t index)
{
    if (m_shared->phoneEntryFill > 0)
        m_index = index;
}

std::shared_ptr<Connection> PhoneEntry::DialEntry(bool boolAsync)
{
    (void)boolAsync;
    if (m_shared->connectionsObject)
        return m_shared->connectionsObject->VBAddConnection(m_entryName, QString());
    Connections own(m_shared);
    return own.VBAddConnection(m_entryName, QString());
}

void PhoneEntry::EditEntry()
{
    if (const uint32_t r = dialupService().editEntry(QString(), m_entryName))
        ShowDialupFailure(r, QStringLiteral("PhoneEntry - EditEntry"));
}

uint32_t PhoneEntry::fcnRasGetEntryDialParams(DialParamsRecord &record)
{
    uint32_t result = DialupError::kInvalidSize;
    for (const uint32_t s : DialupSize::kDialParams) {
        record = DialParamsRecord{};
        record.size = s;
        record.entryName = m_entryName;
        bool saved = false;
        result = dialupService().getEntryDialParams(QString(), record, saved);
        if (result == 0)
            break;
    }
    return result;
}

void PhoneEntry::UnpackDialParams(const DialParamsRecord &record)
{
    m_phoneNumber = record.phoneNumber;
    m_callbackNumber = record.callbackNumber;
    m_userName = record.userName;
    m_password = record.password;
    m_domain = record.domain;
}

uint32_t PhoneEntry::GetEntryProperties(EntryPropertiesRecord &record)
{
    DialupService &service = dialupService();
    uint32_t recordSize = 0;
    const uint32_t first = service.getEntryProperties(QString(), nullptr, nullptr, recordSize);
    if (first != 0 && first != DialupError::kBufferTooSmall)
        return first;
    uint32_t bytes = 0;
    const uint32_t r = service.getEntryProperties(QString(), &m_entryName, nullptr, bytes);
    if (r != DialupError::kBufferTooSmall)
        return r;
    record = EntryPropertiesRecord{};
    record.size = recordSize;
    return service.getEntryProperties(QString(), &m_entryName, &record, bytes);
}

void PhoneEntry::LoadEntryData()
{
    // An entry that cannot be found under the name the enumeration gave (a name longer
    // than the records hold) is reported once per run, with a time-out: the start-up and
    // every later enumeration go on.
    auto report = [this](uint32_t r, const QString &label) {
        if (r != DialupError::kEntryNotFound) {
            ShowDialupFailure(r, label);
            return;
        }
        if (m_shared->unreadableEntries.contains(m_entryName))
            return;
        m_shared->unreadableEntries.insert(m_entryName);
        ShowDialupFailure(r, label, 10);
    };
    // The data always comes from the default phonebook.
    DialParamsRecord params;
    if (const uint32_t r = fcnRasGetEntryDialParams(params)) {
        report(r, QStringLiteral("PhoneEntry - fcnRasGetEntryDialParams"));
        return;
    }
    UnpackDialParams(params);
    EntryPropertiesRecord props;
    if (const uint32_t r = GetEntryProperties(props)) {
        report(r, QStringLiteral("PhoneEntry - fcnRasGetEntryDialParams2"));
        return;
    }
    m_phoneNumber = (props.options & 1u)
                        ? props.areaCode + QLatin1Char(' ') + props.localPhoneNumber
                        : props.localPhoneNumber;
}
