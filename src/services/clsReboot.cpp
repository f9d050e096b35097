#include "clsReboot.h"

#include "platform/ProcessInstance.h"
#include "platform/SessionEnd.h"

int32_t clsReboot::RebootNow()
{
    return ProcessInstance<SessionEnd>::get().request(m_mode);
}
