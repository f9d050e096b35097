/*
 * Reads and clears the error held in the shared state, so a clear reaches every holder of that
 * state.
 */
#include "RASError.h"

RASError::RASError(std::shared_ptr<RasShared> shared) : m_shared(std::move(shared)) {}

int32_t RASError::ErrorNumber() const
{
    return m_shared->lastErrorNumber;
}

QString RASError::Description() const
{
    return m_shared->lastErrorText;
}

void RASError::Clear()
{
    m_shared->lastErrorNumber = 0;
    m_shared->lastErrorText.clear();
}
