#pragma once

#include "WindowFocus.h"
#include "WindowKeys.h"

#include <QString>
#include <QWidget>

#include <array>

class QLabel;
class QPushButton;

// The about box: title, version, company, file description and folder of the program, two
// lines with the registered user, links to the maker's web page, and a button that starts
// the system information program. A plain dialog with the system's frame (fixed in size, it
// asks for no minimise or maximise button, also as a toolbar window, see About); it opens
// centred and active, stays on top while open, also of the status window,
// closes on Esc, presses OK on Enter, and saves its position and zooms into the tray when
// it closes.
class AbSplash : public QWidget {
    Q_OBJECT
public:
    // Fills the window and shows it without modality, owned by frmParent. With lUserName
    // empty the user lines are the registered owner and organisation.
    static AbSplash *About(QWidget *frmParent, QString &lUserName, QString &lUserInfo);

    // The registered owner and organisation, each from the first place that has it: the
    // system's registration, the setup's user information, and for the owner the
    // account's full name; else "USER INFORMATION NOT AVAILABLE" and "".
    static QString registeredOwner();
    static QString registeredOrganization();

    QLabel *imgIcon;
    QLabel *lblTitle;
    QLabel *lblVersion;
    QLabel *lblCompanyName;
    std::array<QLabel *, 2> lblCopyright1;
    QLabel *lblFileDescription;
    QLabel *lblMisc;
    QLabel *lblUserName;
    QLabel *lblUserInfo;
    QLabel *lblPathEXE;
    QLabel *lblWarning;
    QPushButton *cmdOK;
    QPushButton *cmdSysInfo;

    // The button's click: starts the system information program and closes the box, or
    // tells that it cannot be started.
    void cmdSysInfo_Click();
    // A click on a link line (lblCompanyName, lblCopyright1 (0)): the maker's web page.
    void openMakersPage();
    // A click on lblCopyright1 (1): the credits message.
    void showCredits();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit AbSplash(QWidget *owner);
    bool m_unloading = false;
    WindowKeys m_keys;
    WindowFocus m_focus;
};
