#include "cHeaderField.h"

QStringView trimBlanks(QStringView text)
{
    qsizetype a = 0;
    qsizetype b = text.size();
    while (a < b && text[a] == u' ')
        ++a;
    while (b > a && text[b - 1] == u' ')
        --b;
    return text.sliced(a, b - a);
}

void cHeaderField::SetData(const QString &name, QStringView content)
{
    m_field = name;
    m_content = trimBlanks(content).toString();
}

void cHeaderField::appendLine(const QString &name, QStringView more)
{
    // The content has no blanks at its ends and CR LF is none: only more's end is trimmed.
    qsizetype end = more.size();
    while (end > 0 && more[end - 1] == u' ')
        --end;
    m_field = name;
    m_content += QStringLiteral("\r\n");
    m_content += more.first(end);
}
