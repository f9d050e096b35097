/*
 * Looks for the program file only when the backend is the pppd one; any other backend counts as
 * present.
 */
#include "DialupLibrary.h"

#include "DialupService.h"
#include "PppDialup.h"

#include <QFileInfo>

bool DialupLibraryPresent()
{
    auto *ppp = dynamic_cast<PppDialup *>(&dialupService().backend());
    if (!ppp)
        return true;
    const QFileInfo program(ppp->options().pppd);
    return program.isFile() && program.isExecutable();
}
