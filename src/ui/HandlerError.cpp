/*
 * Turns the exception being handled into the program's error box. The bare throw in
 * currentErrorNumber and in the overload that takes only a source needs an active exception:
 * called outside a catch block, it ends the program through std::terminate. A ProgramError reaches
 * ErrorText as an object, other exceptions only as a number.
 */
#include "HandlerError.h"

#include "services/MsgBoxCodes.h"
#include "services/ProgramError.h"
#include "ui/ErrorText.h"
#include "ui/MsgBox.h"

#include <exception>
#include <new>

int32_t currentErrorNumber()
{
    try {
        throw;
    } catch (const ProgramError &e) {
        return e.signedNumber();
    } catch (const std::bad_alloc &) {
        return 7;
    } catch (...) {
        return 51;
    }
}

void showHandlerError(int32_t number, const QString &source)
{
    ShowMsgBox(ErrorText(number, source), MsgBoxCode::Critical, QStringLiteral("BRONTEL"), 0);
}

void showHandlerError(const ProgramError &error, const QString &source)
{
    ShowMsgBox(ErrorText(error, source), MsgBoxCode::Critical, QStringLiteral("BRONTEL"), 0);
}

void showHandlerError(const QString &source)
{
    try {
        throw;
    } catch (const ProgramError &e) {
        showHandlerError(e, source);
    } catch (...) {
        showHandlerError(currentErrorNumber(), source);
    }
}
