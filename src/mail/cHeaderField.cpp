#include "cHeaderField.h"

QString trimBlanks(const QString &text)
{
    qsizetype a = 0;
    qsizetype b = text.size();
    while (a < b && text[a] == u' ')
        ++a;
    while (b > a && text[b - 1] == u' ')
        --b;
    return text.mid(a, b - a);
}

void cHeaderField::SetData(const QString &name, const QString &content)
{
    m_field = name;
    m_content = trimBlanks(content);
}
