#pragma once

#include <QString>

// One field of a message header: its name and its content.
class cHeaderField {
public:
    const QString &Field() const { return m_field; }
    const QString &Content() const { return m_content; }
    // The content without blanks at either end (tabs stay).
    void SetData(const QString &name, const QString &content);

private:
    QString m_field;
    QString m_content;
};

// The text without blanks at either end; other white space stays.
QString trimBlanks(const QString &text);
