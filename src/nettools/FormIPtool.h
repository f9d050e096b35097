#pragma once

#include "HostsList.h"
#include "ToolDial.h"

#include "ui/SingleWindow.h"
#include "ui/SkinnedWindow.h"

#include <QPointer>
#include <QString>

#include <array>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class RegisterHeader;
class RegisterPage;

// The address tools window: an address looked up by name and a name by address, either
// result taken over into the program's hosts list, and that list with its entry actions.
// It opens on the page MarkerOption names ("0" to "2").
class FormIPtool : public SkinnedWindow, public SingleWindow<FormIPtool> {
    Q_OBJECT
public:
    static constexpr int kWidth = 470;
    static constexpr int kHeight = 350;

    explicit FormIPtool(QWidget *owner = nullptr);
    ~FormIPtool() override;

    // Opens the window, or shows the loaded one.
    static FormIPtool *Show(QWidget *owner);

    // Four octet boxes joined with "." as they stand, and a dotted text cut into them.
    using Octets = std::array<QLineEdit *, 4>;
    static QString BoxesToDotted(const Octets &boxes);
    static void DottedToBoxes(const QString &text, const Octets &boxes);

    void AddressToNameLookup();
    void NameToAddressLookup();
    void HostsTabLookup(int index);
    void LookupResultTakeOver(int index);
    void LookupButtonsUpdate();
    void HostsEntryAdd();
    // A mouse press at pos (viewport pixels) over the list.
    void HostsSelectionUpdate(const QPoint &pos);
    void HostsEntryAction(int index);

    HostsList &hosts() { return m_hosts; }

    RegisterHeader *RegisterTop = nullptr;
    std::array<RegisterPage *, 4> Register{};
    Octets TextIP{};
    QLineEdit *TextDNS = nullptr;
    std::array<QLineEdit *, 2> Answer{};
    QPushButton *Bef_IP2TXT = nullptr;
    QPushButton *Bef_TXT2IP = nullptr;
    std::array<QPushButton *, 2> Bef_uebernahme{};
    std::array<QPushButton *, 3> Bef_Help{};
    QLineEdit *TextHost = nullptr;
    Octets TextIP2{};
    std::array<QPushButton *, 2> Bef_ermitteln{};
    QPushButton *Bef_OK = nullptr;
    QListWidget *ListHosts = nullptr;
    std::array<QPushButton *, 4> mnu_Activ{};
    std::array<QLabel *, 3> Label2{};
    QPushButton *Command1 = nullptr;

protected:
    void onLoad() override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyTexts();
    void buildLookupPage(int index);
    void buildPage2();
    void octetGroup(Octets &boxes, QWidget *page, int x, int y);
    const Octets *groupOf(QObject *box) const;
    void focusNext(QLineEdit *box);
    void fillList(int select);
    // The entry buttons by the kind of the line chosen (nothing for an empty line).
    void entryButtonsFor(const QListWidgetItem *item);
    void entryButtonsByLine();
    void writeHosts();
    // ToolDial, the look-up, ToolHangUp.
    template <class F> void lookUp(F &&work);

    std::array<std::array<QLabel *, 6>, 2> m_steps{};
    QLabel *m_hostLabel = nullptr;
    HostsList m_hosts;
    // The octet box that the third digit of the box before moved the focus to, until a key
    // is pressed there or the focus goes elsewhere.
    QPointer<QLineEdit> m_movedOnTo;
    // One own-connection flag for the three look-ups.
    ToolDialing m_dialing;
};
