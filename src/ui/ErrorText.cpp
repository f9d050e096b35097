/*
 * Builds the text of an error box from an error number. Both public forms end in one helper, which
 * sorts the number into the program's own range or the system's and tries one source of text after
 * another until one is not empty.
 */
#include "ErrorText.h"

#include "RuntimeErrorText.h"

#include "UiHooks.h"

#include "platform/system/SystemMessageText.h"
#include "services/ProgramError.h"
#include "services/Resources.h"

namespace {
QString errorText(int32_t number, const QString &source, const QString &ownDescription)
{
    // Unsigned on purpose: numbers outside the program's range wrap to large values and fail the
    // test below. For -2147220904 (hex 80040258) k is 600; for 53 it is far above 65535.
    const uint32_t k = static_cast<uint32_t>(number) - 0x80040000u;
    QString line = QStringLiteral("Dec: %1        Hex: %2")
                       .arg(number)
                       .arg(QString::number(static_cast<uint32_t>(number), 16).toUpper());
    QString description;
    if (k > 0 && k < 65535) {
        // The limit keeps the resource number, 30000 + k, at 65535 or below; k 600 reads string
        // 30600.
        if (k <= 35535)
            description = AppResources().LoadResString(int32_t(30000 + k));
        line += QStringLiteral("        int: %1").arg(k);
        if (description.isEmpty() && k >= 600)
            description = UiHooks::instance().rasText(int32_t(k));
        if (description.isEmpty())
            description = ownDescription;
        if (description.isEmpty())
            description = QStringLiteral("(No such error) - BRONTEL");
    } else {
        // Reached also for k 0 and 65535. Run-time error texts are asked for only from 1 to 999.
        if (number > 0 && number < 1000)
            description = RuntimeErrorText(number);
        // A file error that names its file ("Path not found: /x/y") says more.
        if (!description.isEmpty() && ownDescription.size() > description.size() &&
            ownDescription.startsWith(description, Qt::CaseInsensitive))
            description = ownDescription;
        // The system's text keeps its closing line break.
        if (description.isEmpty())
            description = SystemMessageText(static_cast<uint32_t>(number));
        if (description.isEmpty())
            description = ownDescription;
        if (description.isEmpty())
            description = QStringLiteral("(No such error) - WINDOWS");
    }
    return description + "\r\n" + line + "\r\n(" + source + ")";
}
} // namespace

// Without a description of its own, a number that no source knows ends with the fixed "No such
// error" text.
QString ErrorText(int32_t number, const QString &source)
{
    return errorText(number, source, QString());
}

QString ErrorText(const ProgramError &error, const QString &source)
{
    return errorText(error.signedNumber(), source, error.description());
}
