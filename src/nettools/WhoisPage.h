#pragma once

#include "FormPingPage.h"
#include "WhoisClient.h"
#include "ToolDial.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>

class FormPing;
class QComboBox;
class QLabel;
class QRadioButton;
class QWidget;
class RegisterPage;

// The whois target of the address bar, parsed as for a ping but leaving the host box
// alone: an address goes as it is; for a name the query is the domain label, "." unless
// the top-level text begins with one, and the top-level text.
struct WhoisTarget {
    QString query;
    bool address = false;
    QString domain;   // the new domain box text (names only)
    QString topLevel; // the top-level box text afterwards
};
WhoisTarget WhoisAddressParse(const QString &domainBox, const QString &topLevelBox,
                              const std::function<QString(int)> &topLevelName);

// Page 2 of the network diagnostics window: the whois server list ComboWhois, the choice
// between a domain and a network query, and the query itself, whose reply goes into the
// window's result box. Its controls go onto the page it is given; what it needs of the
// window comes in Window.
class WhoisPage : public QObject, public FormPingPage {
    Q_OBJECT
public:
    static constexpr uint16_t kWhoisPort = 43;

    struct Window {
        std::function<QString()> domainText;
        std::function<void(const QString &)> setDomainText;
        std::function<QString()> topLevelText;
        std::function<void(const QString &)> setTopLevelText;
        // The TopLevelName of record n of the top-level-domain list ("" ends it).
        std::function<QString(int)> topLevelName;
        std::function<void(const QString &)> UrlHistorySave;
        std::function<void(const QString &)> setResult;
        std::function<void(const QString &)> appendResult;
        std::function<void(bool)> setRunEnabled;
        // The tool dialling around the query, and the name look-up of a network query.
        std::function<void()> ToolDial;
        std::function<void()> ToolHangUp;
        std::function<QString(const QString &)> IpFromHostName;
    };

    // The page of the diagnostics window.
    WhoisPage(FormPing &window, RegisterPage &page);
    // Controls on any widget, the window given by setWindow (tests).
    explicit WhoisPage(QWidget *page);
    ~WhoisPage() override;

    void setWindow(Window window) { m_window = std::move(window); }
    // Sends every query to this host and port in place of the chosen server's (tests: a
    // loopback server).
    void setTarget(const QString &host, uint16_t port)
    {
        m_targetHost = host;
        m_port = port;
    }

    // Fills ComboWhois from the server table and selects its first item.
    void load() override;
    void applyTexts() override;
    // The WHOIS button.
    void run() override { WhoisQuery(); }
    void WhoisQuery();
    // A top-level domain was chosen: selects its server, if the table names one.
    void topLevelChosen(const QString &topLevelName) override;
    // The address kind of the domain box: an address chooses the network query.
    void addressKindChanged(bool isAddress) override;
    // Closes the connection and hangs up one dialled for it (the window unloads).
    void unload() override;

    WhoisClient &client() { return m_client; }

    QComboBox *ComboWhois = nullptr;
    std::array<QRadioButton *, 2> Option1{};
    QLabel *LabelServer = nullptr;

private:
    Window m_window;
    WhoisClient m_client;
    // What the dial for the running query switched off, given back by its hang-up.
    ToolDialSaved m_dialSaved;
    QString m_targetHost;
    uint16_t m_port = kWhoisPort;
    bool m_hangUpPending = false;
};
