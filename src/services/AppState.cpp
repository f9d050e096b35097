/*
 * Settles on one caption font and caches it in the shared state; Arial is set first, so it stands
 * without a check that it is installed.
 */
#include "AppState.h"

#include <QFontDatabase>

const QString &AppState::uiFontName()
{
    if (UiFontName.isEmpty()) {
        const QStringList families = QFontDatabase::families();
        UiFontName = QStringLiteral("Arial");
        for (const QString &candidate : {QStringLiteral("Verdana"), QStringLiteral("Tahoma")})
            if (families.contains(candidate, Qt::CaseSensitive)) {
                UiFontName = candidate;
                break;
            }
    }
    return UiFontName;
}
