/*
 * Fetches dial-up texts from the application resources and turns a dial-up failure code into a
 * program error shown in a message box.
 */
#include "DialupTexts.h"

#include "services/MsgBoxCodes.h"
#include "services/Resources.h"
#include "ui/ErrorText.h"
#include "ui/MsgBox.h"

QString DialupLanguageText(int32_t id)
{
    return AppResources().LoadResString(id);
}

void ShowDialupFailure(uint32_t code, const QString &label, int32_t timeout)
{
    // The sum is formed unsigned, so code 5 gives 0x80040005, a negative int32_t.
    const int32_t number = static_cast<int32_t>(0x80040000u + code);
    ShowMsgBox(ErrorText(number, label), MsgBoxCode::OkOnly, QStringLiteral("BRONTEL"), timeout);
}
