#pragma once

#include <QString>

#include <cstdint>

// The settings section of the mail check; each account is a subkey of it.
inline const QString kMailAccountsSection = QStringLiteral("eMail Check");

// One mail account, as kept in the subkey of kMailAccountsSection named after its display
// name.
// Plain values without checks.
class clsKonto {
public:
    QString Key;            // its 1-based position, as text, when it was added
    QString Bezeichnung;    // display name, also the name of its registry subkey
    bool PopEin = false;    // takes part in the mail check
    bool PopVerify = false; // confirmed by a test login
    QString UserPass;       // the stored (scrambled) form, never the plain password
    QString UserName;
    int32_t PopPort = 0;
    QString PopServer;
};
