#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// Creates a launcher (a desktop entry) in a start list's folder: the name it shows and the
// command it runs, typed or chosen with the file dialog. OK writes the entry and closes;
// a name or command that cannot be used is refused with a message and the dialog stays.
class NewLauncherDialog : public QDialog {
    Q_OBJECT
public:
    NewLauncherDialog(const QString &folder, QWidget *owner);

    // The entry written by OK; "" until then.
    QString written() const { return m_written; }

    QLineEdit *NameText;
    QLineEdit *CommandText;
    QPushButton *Browse;
    QPushButton *Ok;
    QPushButton *Cancel;

    // A program path in the command's quoting: quoted when it holds more than plain letters.
    static QString quotedProgram(const QString &path);

    void accept() override;

private:
    void browse();

    QString m_folder;
    QString m_written;
};
