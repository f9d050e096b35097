/*
 * Small text tools without state of their own: some cut or complete strings, others turn a number
 * into display text. Those that take a non-const QString change the caller's text as well as
 * returning a result. The number formatters turn NaN into 0 first and round halves to even for
 * whole units.
 */
#include "TextHelpers.h"

#include "AppState.h"
#include "FormatPattern.h"
#include "NumberText.h"
#include "RoundHalfEven.h"

#include <QTime>

#include <cmath>

QString CutToken(QString &text, const QString &delimiter)
{
    if (delimiter.isEmpty())
        return {};
    const qsizetype at = text.indexOf(delimiter, 0, Qt::CaseSensitive);
    if (at < 0) {
        QString all;
        all.swap(text);
        return all;
    }
    QString head = text.left(at);
    text.remove(0, at + delimiter.size());
    return head;
}

QString AddBackslash(QString &text)
{
    if (!text.endsWith(QLatin1Char('/')))
        text += QLatin1Char('/');
    return text;
}

QString AddBackslash(const QString &text)
{
    QString copy = text;
    return AddBackslash(copy);
}

QString StripNull(const QString &text)
{
    const qsizetype at = text.indexOf(QChar(0));
    return at < 0 ? QString() : text.left(at);
}

QString FormatBytes(double count)
{
    if (std::isnan(count))
        count = 0;
    if (count < 1000)
        return formatNumber(static_cast<qint64>(roundHalfEven(count))) + QStringLiteral(" Byte");
    static const char *const units[] = {"", "kB", "MB", "GB"};
    const double factor = RunningSettings().mod1000 ? 1000.0 : 1024.0;
    double v = count / factor;
    int steps = 1;
    // With factor 1024, 1500000 becomes 1464.84, is divided once more and ends as 1.43 with MB;
    // 1000 stops at once as 0.98 with kB.
    while (v >= 1000 && steps < 3) {
        v /= factor;
        ++steps;
    }
    return Format(v, QStringLiteral("##0.00")) + QLatin1String(units[steps]);
}

QString FormatSeconds(double seconds)
{
    if (std::isnan(seconds))
        seconds = 0;
    // The sign is kept apart because the wrap works on the absolute value: -90000 leaves 3600,
    // shown as "-" and one o'clock.
    const bool negative = seconds < 0;
    // Whole seconds, halves to even; a day or more starts again from midnight.
    const double whole = std::fmod(roundHalfEven(std::fabs(seconds)), 86400.0);
    const QTime t = QTime(0, 0).addSecs(static_cast<int>(whole));
    const QString text = valueText(t);
    return negative ? QStringLiteral("-") + text : text;
}

QString withoutAccessKey(const QString &caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // Skipping the mark copies the next character unexamined, so "A && &B" gives "A & B"; a
        // "&" at the very end stays.
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        out += caption[i];
    }
    return out;
}
