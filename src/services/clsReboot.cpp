#include "clsReboot.h"

#include "platform/Backend.h"
#include "platform/SessionEnd.h"

int32_t clsReboot::RebootNow()
{
    return Backend<SessionEnd>::get().request(m_mode);
}
