#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// The URL history of the address bar (registry key Software\Brontel\URL: the last domain as
// the unnamed value, one subkey per remembered domain with Host, TopLevel and create) and the
// top-level-domain list (Software\Brontel\Listen\TLD: records "1", "2", ... ending at the
// first empty TopLevelName; the unnamed value is the record chosen last).

inline constexpr int kUrlHistoryKeep = 20;

// The TopLevelName of record n ("" when missing), its description and kind (0 generic,
// 1 country code, 2 both; 0 when missing or no number).
QString ReadTopLevelDomain(int32_t n, QString &descr, int16_t &kind);
// The TopLevelName of record n alone.
QString ReadTopLevelDomain(int32_t n);

// Remembers a run on the domain text: the unnamed value becomes it; a domain not yet in the
// history gets a subkey with the host and top-level texts and the time; then the oldest
// entries go while more than 20 are left from before this addition (so 20 grow to 21, and
// the next addition cuts back to 20).
void UrlHistorySave(const QString &domain, const QString &host, const QString &topLevel);

// The remembered domains in the registry's order, and which of them was added last ("" for
// none).
QStringList UrlHistoryDomains(QString *newest = nullptr);
// Host and top-level texts of a remembered domain (each "" when missing); false when the
// domain is not in the history.
bool UrlHistoryEntry(const QString &domain, QString &host, QString &topLevel);

// The subkey name under which a domain text is kept: "\" would split the key path and goes
// in as "%5C" ("%" as "%25"); "" for a text no key can be named after (empty, too long).
QString UrlHistoryKeyName(const QString &domain);
QString UrlHistoryDomainOfKey(const QString &keyName);

// One entry of the top-level box: the name and its record number.
struct TopLevelItem {
    QString name;
    int32_t record = 0;
};
// The records to list for the two filters: kind 0 with generic, kind 1 with country, kind 2
// with either; no other kind.
QList<TopLevelItem> TopLevelListItems(bool generic, bool country);

// The record chosen last ("1" when none is stored); and storing a choice.
QString TopLevelChosen();
void TopLevelChosenSave(int32_t record);
