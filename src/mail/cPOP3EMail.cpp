/*
 * Stores a message, giving each new header a fresh field list.
 */
#include "cPOP3EMail.h"

void cPOP3EMail::SetMessage(const QString &header, const QString &body)
{
    m_body = body;
    m_header = header;
    m_fields = cHeaderFields();
    m_fields.ParseHeader(header);
}
