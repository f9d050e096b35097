#pragma once

#include "ProcessInstance.h"

#include <QString>

// The account the program runs under (ProcessInstance<UserAccount>). Tests put an instance
// of their own in its place.
class UserAccount {
public:
    virtual ~UserAccount() = default;

    // The full name of the account (the first field of its comment entry); empty when the
    // account has none.
    virtual QString fullName() const;
};
