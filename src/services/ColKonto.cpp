/*
 * Holds the mail accounts in a list and finds them by 1-based position or by text key. Key lookups
 * go through positionOf(), whose 0 for no match becomes runtime error 5 in Item() and Remove().
 * The slot's key, used for finding, is separate from the Key stored in the account.
 */
#include "ColKonto.h"

#include "services/ProgramError.h"

namespace {
[[noreturn]] void invalidCall()
{
    throw ProgramError(5, QStringLiteral("ColKonto"),
                       QStringLiteral("Invalid procedure call or argument"));
}
} // namespace

clsKonto &ColKonto::Add(const QString &key, const QString &sKey)
{
    // Tested before anything is created, so a refused call leaves the list unchanged. "Work" and
    // "WORK" count as the same key.
    if (!sKey.isEmpty() && positionOf(sKey) > 0)
        throw ProgramError(457, QStringLiteral("ColKonto"),
                           QStringLiteral("This key is already associated with an element of "
                                          "this collection"));
    auto account = std::make_shared<clsKonto>();
    account->Key = key;
    m_items.append(Slot{account, sKey});
    // The slot holds a pointer to the account, so this reference stays good while the list grows
    // or shifts, as long as the account is not removed.
    return *account;
}

clsKonto &ColKonto::Item(int32_t index)
{
    if (index < 1 || index > Count())
        invalidCall();
    return *m_items[index - 1].account;
}

const clsKonto &ColKonto::Item(int32_t index) const
{
    if (index < 1 || index > Count())
        invalidCall();
    return *m_items[index - 1].account;
}

clsKonto &ColKonto::Item(const QString &key)
{
    const int32_t pos = positionOf(key);
    if (pos < 1)
        invalidCall();
    return *m_items[pos - 1].account;
}

void ColKonto::Remove(int32_t index)
{
    if (index < 1 || index > Count())
        invalidCall();
    m_items.removeAt(index - 1);
}

void ColKonto::Remove(const QString &key)
{
    const int32_t pos = positionOf(key);
    if (pos < 1)
        invalidCall();
    m_items.removeAt(pos - 1);
}

// Gives the 1-based position, or 0 for no match. Slots without a key are passed over, so an empty
// key finds nothing.
int32_t ColKonto::positionOf(const QString &key) const
{
    // Collection keys compare without case.
    for (int i = 0; i < m_items.size(); ++i)
        if (!m_items[i].key.isEmpty() && m_items[i].key.compare(key, Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

bool MailCheckActive(const ColKonto &accounts)
{
    for (int32_t i = 1; i <= accounts.Count(); ++i) {
        const clsKonto &a = accounts.Item(i);
        if (a.PopEin && a.PopVerify)
            return true;
    }
    return false;
}
