#include "ErrorText.h"

QString ErrorText(int32_t number, const QString &source)
{
    const uint32_t k = static_cast<uint32_t>(number) - 0x80040000u;
    QString line = QStringLiteral("Dec: %1        Hex: %2")
                       .arg(number)
                       .arg(QString::number(static_cast<uint32_t>(number), 16).toUpper());
    QString description;
    if (k > 0 && k < 65535) {
        line += QStringLiteral("        int: %1").arg(k);
        description = QStringLiteral("(No such error) - BRONTEL");
    } else {
        description = QStringLiteral("(No such error) - WINDOWS");
    }
    return description + "\r\n" + line + "\r\n(" + source + ")";
}
