#include "DialupTexts.h"

#include "ui/ErrorText.h"
#include "ui/MsgBox.h"

QString DialupLanguageText(int32_t id)
{
    // The language library is not wired yet: its texts read as empty until it is.
    (void)id;
    return QString();
}

void ShowDialupFailure(uint32_t code, const QString &label, int32_t timeout)
{
    const int32_t number = static_cast<int32_t>(0x80040000u + code);
    ShowMsgBox(ErrorText(number, label), 0, QStringLiteral("BRONTEL"), timeout);
}
