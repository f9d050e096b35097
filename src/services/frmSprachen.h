#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <cstdint>

class QLabel;
class QListWidget;
class QPushButton;

// The language choice: finds the language libraries BR_*.rcc beside the program, lets the
// user pick one by its language name and stores the chosen path in LanguageDLL. It shows
// only fixed texts, since it may run before any library is loaded.
class frmSprachen : public QDialog {
    Q_OBJECT
public:
    explicit frmSprachen(QWidget *parent = nullptr);
    ~frmSprachen() override;

    // The full path of the chosen library (also written to LanguageDLL), "" when the user
    // leaves with Exit, "XXX" when no library is installed. mute suppresses the notice of
    // the one-library case. Never throws; the window is closed when it returns.
    QString SelectLanguage(bool mute);

    // The folder searched for libraries; the program folder unless set.
    QString folder() const { return m_folder; }
    void setFolder(const QString &folder) { m_folder = folder; }

    // -1 while undecided, 0 for Exit, otherwise the 1-based record of the chosen entry.
    int choice() const { return m_choice; }
    QListWidget *List1() const { return m_list; }
    QPushButton *Command1(int index) const { return index == 0 ? m_ok : m_exit; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void reject() override;

private:
    struct Record {
        int32_t number;
        QString name;
        QString file;
    };

    QString choose(bool mute);
    QString chooseInWindow(const QStringList &files);
    void okClicked();

    QString m_folder;
    QList<Record> m_records;
    int m_choice = -1;
    QListWidget *m_list = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_exit = nullptr;
    QLabel *m_picture = nullptr;
};

// Loads the window for one choice and unloads it again.
QString SelectLanguage(bool mute);
