#pragma once

#include "cHeaderFields.h"

#include <QString>

// One message as the POP3 client hands it out: its header block, split into fields as soon
// as it is set, and its body.
class cPOP3EMail {
public:
    cHeaderFields &HeaderFields() { return m_fields; }
    const cHeaderFields &HeaderFields() const { return m_fields; }
    QString Epilog() const { return {}; }
    QString Prolog() const { return {}; }
    const QString &Header() const { return m_header; }
    const QString &Body() const { return m_body; }

    void SetMessage(const QString &header, const QString &body);

private:
    cHeaderFields m_fields;
    QString m_header;
    QString m_body;
};
