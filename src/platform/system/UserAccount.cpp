/*
 * Looks up the entry of the real user id in the password database, with the re-entrant call, whose
 * strings live in a buffer of this function's own.
 */
#include "UserAccount.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

QString UserAccount::fullName() const
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd *found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_gecos)
        return {};
    const QString gecos = QString::fromLocal8Bit(found->pw_gecos);
    return gecos.section(QLatin1Char(','), 0, 0).trimmed();
}
