/*
 * Hands the stored mode to SessionEnd and returns its answer unchanged.
 */
#include "clsReboot.h"

#include "platform/desktop/SessionEnd.h"
#include "platform/system/ProcessInstance.h"

int32_t clsReboot::RebootNow()
{
    return ProcessInstance<SessionEnd>::get().request(m_mode);
}
