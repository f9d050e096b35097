#include "PhoneEntries.h"

#include "DialupTexts.h"
#include "PhoneEntry.h"
#include "platform/dialup/DialupErrors.h"
#include "platform/dialup/DialupService.h"
#include "services/ProgramError.h"

#include <algorithm>

PhoneEntries::PhoneEntries(std::shared_ptr<RasShared> shared) : m_shared(std::move(shared))
{
    GetAllEntries(QString());
}

std::shared_ptr<PhoneEntry> PhoneEntries::PhoneEntry()
{
    if (!m_slot)
        m_slot = std::make_shared<::PhoneEntry>(m_shared);
    return m_slot;
}

void PhoneEntries::setPhoneEntry(std::shared_ptr<::PhoneEntry> entry)
{
    m_slot = std::move(entry);
}

uint32_t PhoneEntries::GetAllEntries(const QString &phonebook)
{
    DialupService &service = dialupService();
    // Size query, largest record first: only a refused size tries the next one.
    uint32_t bytes = 0;
    uint32_t n = 0;
    for (const uint32_t s : DialupSize::kEntryName) {
        QList<EntryNameRecord> probe(1);
        probe[0].size = s;
        bytes = 0;
        n = 0;
        if (service.enumEntries(phonebook, probe, bytes, n) != DialupError::kInvalidSize)
            break;
    }
    if (n == 0)
        return 0;

    const uint32_t e = bytes / n;
    QList<EntryNameRecord> records(qsizetype(std::min<uint32_t>(n, INT16_MAX)));
    records[0].size = e;
    uint32_t returned = 0;
    if (const uint32_t r = service.enumEntries(phonebook, records, bytes, returned)) {
        // The buffer holds no names then: the enumeration ends, the old entries stay.
        ShowDialupFailure(r, QStringLiteral("GetAllEntries"));
        return r;
    }
    records.resize(std::min<qsizetype>(records.size(), returned));

    std::vector<std::shared_ptr<::PhoneEntry>> built;
    ++m_shared->phoneEntryFill;
    try {
        for (int i = 0; i < records.size(); ++i) {
            auto p = std::make_shared<::PhoneEntry>(m_shared);
            p->setIndex(static_cast<int16_t>(i));
            p->setEntryname(records[i].entryName);
            if (e <= 264) {
                p->setPhonebookPath(phonebook);
            } else {
                p->setWin2000_SystemPhonebook(records[i].flags & 1u);
                p->setPhonebookPath(records[i].phonebookPath);
            }
            built.push_back(std::move(p));
        }
    } catch (const ProgramError &) {
        --m_shared->phoneEntryFill;
        return DialupError::kEntryNotFound;
    }
    --m_shared->phoneEntryFill;
    m_shared->phoneEntries = std::move(built);
    m_count = static_cast<int16_t>(m_shared->phoneEntries.size());
    return 0;
}

int16_t PhoneEntries::Count()
{
    if (const uint32_t r = GetAllEntries(QString())) {
        ShowDialupFailure(r, QStringLiteral("PhoneEntries - Count"));
        return 0;
    }
    return m_count;
}

void PhoneEntries::addEntry()
{
    if (const uint32_t r = dialupService().createEntry(QString())) {
        ShowDialupFailure(r, QStringLiteral("PhoneEntries - addEntry"));
        return;
    }
    if (const uint32_t r = GetAllEntries(QString()))
        ShowDialupFailure(r, QStringLiteral("PhoneEntries - addEntryCount"));
}
