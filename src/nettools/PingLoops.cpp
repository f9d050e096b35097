/*
 * Turns the typed echo count into a verdict, a key decision or a number, each time through
 * parseNumber, so the three agree on what counts as a number.
 */
#include "PingLoops.h"

#include "services/NumberText.h"
#include "services/RoundHalfEven.h"

PingLoopsVerdict PingLoopsCheck(const QString &text)
{
    const std::optional<double> v = parseNumber(text);
    if (!v)
        return {850, {}};
    if (*v > 999)
        return {851, QStringLiteral("999")};
    if (*v < 1)
        return {851, QStringLiteral("1")};
    return {};
}

bool PingLoopsKeyAccepted(const QString &text, QChar key, bool backspace)
{
    return backspace || parseNumber(text + key).has_value();
}

int16_t PingLoopsCount(const QString &text)
{
    const std::optional<double> v = parseNumber(text);
    if (!v)
        return 0;
    // The clamp comes before the cast, so "70000" gives 999 instead of a value int16_t cannot
    // hold; "2.5" gives 2.
    return int16_t(std::clamp(roundHalfEven(*v), 1.0, 999.0));
}
