#pragma once

#include "clsKonto.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

// The mail accounts with the check settings. Positions run from 1 to Count in the order of
// adding; an account can also be found under the text key it was added with.
class ColKonto {
public:
    bool OFFLINE = false; // check also while offline, by dialling
    int32_t Interval = 0; // minutes between two scheduled checks
    QString PROVIDER;     // entry dialled for an offline check; empty: the default entry

    // Appends a new account whose Key is key; a non-empty sKey also names it (runtime error
    // 457 when that name is in use).
    clsKonto &Add(const QString &key, const QString &sKey = QString());
    // By 1-based position or by text key; runtime error 5 for a position outside 1 to
    // Count or a key not in use.
    clsKonto &Item(int32_t index);
    const clsKonto &Item(int32_t index) const;
    clsKonto &Item(const QString &key);
    int32_t Count() const { return static_cast<int32_t>(m_items.size()); }
    // The accounts behind the removed one move down by one position.
    void Remove(int32_t index);
    void Remove(const QString &key);

private:
    struct Slot {
        std::shared_ptr<clsKonto> account;
        QString key; // empty: none
    };
    int32_t positionOf(const QString &key) const;

    QList<Slot> m_items;
};

// True when at least one account is both enabled and verified.
bool MailCheckActive(const ColKonto &accounts);
