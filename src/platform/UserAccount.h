#pragma once

#include "ProcessInstance.h"

#include <QString>

// The account the program runs under. Tests put an instance of their own in its place.
class UserAccount {
public:
    virtual ~UserAccount() = default;

    static UserAccount &instance() { return ProcessInstance<UserAccount>::get(); }
    static void set(std::unique_ptr<UserAccount> account)
    {
        ProcessInstance<UserAccount>::set(std::move(account));
    }
    static void reset() { ProcessInstance<UserAccount>::reset(); }

    // The full name of the account (the first field of its comment entry); empty when the
    // account has none.
    virtual QString fullName() const;
};
