#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>

#include <optional>

// Numbers as text in the user's number format: the default QLocale's decimal separator,
// its minus sign and no grouping. What these write, parseNumber reads back.

// Up to the given number of significant digits (15 for 8-byte floats, 7 for 4-byte ones),
// trailing zeros dropped; an exponent for very large or small numbers.
QString formatNumber(double value, int significantDigits = 15);
QString formatNumber(qint64 value);

// Whole numbers as formatNumber(qint64) writes them, the locale's digits and minus sign
// looked up once: for a text that takes many numbers in a row. A locale whose numbers are
// not its digits in a row after its minus sign is written by formatNumber itself.
class WholeNumberForm {
public:
    WholeNumberForm();
    void append(QString &out, qint64 value) const;
    // Whether the digits are written here, not by formatNumber.
    bool direct() const { return m_direct; }

private:
    void compose(QString &out, qint64 value) const;

    QString m_digits[10];
    QString m_minus;
    bool m_ascii = false; // the digits are 0-9
    bool m_direct = false;
};

// The number a text reads as in the user's number format: blanks at both ends ignored,
// grouping separators and an exponent accepted. nullopt for anything else ("", " ",
// "XXX", "1a", infinities).
std::optional<double> parseNumber(const QString &text);

// The Qt format of the long time form the values below are written in: the locale's long
// time format without its time zone.
QString longTimeFormat(const QLocale &locale);

// The text of any value as settings store it: truth values "True" and "False", numbers by
// formatNumber (float kinds with their own precision), a date and time in the general date
// form (short date, long time; a date at midnight without time, a bare time without
// date), texts as they are, nothing as the empty text.
QString valueText(const QVariant &value);
