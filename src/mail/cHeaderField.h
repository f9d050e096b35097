#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

// One field of a message header: its name and its content.
class cHeaderField {
public:
    const QString &Field() const { return m_field; }
    const QString &Content() const { return m_content; }
    // The content without blanks at either end (tabs stay).
    void SetData(const QString &name, QStringView content);
    // SetData(name, Content() + CR LF + more), in the time of more alone.
    void appendLine(const QString &name, QStringView more);

private:
    QString m_field;
    QString m_content;
};
Q_DECLARE_TYPEINFO(cHeaderField, Q_RELOCATABLE_TYPE);

// The text without blanks at either end; other white space stays.
QStringView trimBlanks(QStringView text);
