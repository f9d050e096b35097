/*
 * Connects the whois client with the diagnostics window through a set of callbacks, so the page
 * logic runs without knowing the window's widgets. A query parses the address boxes, writes the
 * parsed texts back, records the domain, dials, and starts the client, whose text then flows into
 * the result box. m_hangUpPending links each dial to its hang-up: it is set just before the client
 * starts, and whoever ends the query clears it before hanging up. That can be the client's
 * finished(), the next query or unload().
 */
#include "WhoisPage.h"

#include "AddressBar.h"
#include "FormPing.h"
#include "Internet.h"
#include "ResultBox.h"
#include "UrlHistory.h"
#include "WhoisServer.h"

#include "services/Resources.h"
#include "ui/TabStrip.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Calls a window callback if one is set. An unset one yields a default value, such as an empty
// string, so a partly filled Window works.
template <class F, class... A> auto call(const F &f, A &&...args)
{
    using R = decltype(f(std::forward<A>(args)...));
    if (f)
        return f(std::forward<A>(args)...);
    return R();
}

} // namespace

WhoisTarget WhoisAddressParse(const QString &domainBox, const QString &topLevelBox,
                              const std::function<QString(int)> &topLevelName)
{
    // The parse works on this local copy with an empty host text, and its results are read back
    // from bar.
    AddressBarTexts bar{QString(), domainBox, topLevelBox};
    const QString target = AddressBarParse(bar, topLevelName);
    WhoisTarget t;
    t.topLevel = bar.topLevel;
    if (AddressBarIsAddress(target)) {
        t.address = true;
        t.query = target;
        // For an address the caller's own top-level text is handed back, not what the parse left
        // in bar.
        t.topLevel = topLevelBox;
        return t;
    }
    t.domain = bar.domain;
    const QString top = bar.topLevel.trimmed();
    // "example" with "com" or with ".com" both give "example.com".
    t.query = t.domain + (top.startsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".")) + top;
    return t;
}

WhoisPage::WhoisPage(QWidget *page)
{
    // Beside the window's prompt the two options, beside its filter boxes the server.
    LabelServer = new QLabel(page);
    LabelServer->setGeometry(250, 60, 84, 22);
    ComboWhois = new QComboBox(page);
    ComboWhois->setEditable(false);
    ComboWhois->setGeometry(334, 60, 282, 22); // to the page's right margin
    // The first option spans x 170 to 340, the second 342 to 536, as its text is longer.
    for (int i = 0; i < 2; ++i) {
        Option1[i] = new QRadioButton(page);
        Option1[i]->setGeometry(170 + 172 * i, 6, 170 + 24 * i, 22);
    }
    Option1[0]->setChecked(true);
    connect(&m_client, &WhoisClient::text, this,
            [this](const QString &t) { call(m_window.appendResult, t); });
    // Close() does not emit finished(), so the paths that call it directly have to do this hang-up
    // themselves.
    connect(&m_client, &WhoisClient::finished, this, [this] {
        if (!m_hangUpPending)
            return;
        m_hangUpPending = false;
        call(m_window.ToolHangUp);
    });
    applyTexts();
}

WhoisPage::WhoisPage(FormPing &w, RegisterPage &page) : WhoisPage(static_cast<QWidget *>(&page))
{
    // The callbacks hold a reference to the window and read its boxes at the time of the call, so
    // the window must outlive the page's use of them.
    Window h;
    h.domainText = [&w] { return w.BoxDomain->currentText(); };
    h.setDomainText = [&w](const QString &t) { w.BoxDomain->setEditText(t); };
    h.topLevelText = [&w] { return w.BoxTopLevel->currentText(); };
    h.setTopLevelText = [&w](const QString &t) { w.BoxTopLevel->setEditText(t); };
    h.topLevelName = [](int n) { return ReadTopLevelDomain(n); };
    h.UrlHistorySave = [&w](const QString &domain) {
        UrlHistorySave(domain, w.BoxHost->currentText(), w.BoxTopLevel->currentText());
    };
    h.setResult = [&w](const QString &t) {
        w.Text1[2]->setText(t);
        // Paints the new heading at once, because the dial and the name look-up that follow run
        // before control returns to the event loop.
        w.Text1[2]->repaint();
    };
    h.appendResult = [&w](const QString &t) { w.Text1[2]->appendText(t); };
    h.setRunEnabled = [&w](bool on) {
        w.Bef_PING[2]->setEnabled(on);
        if (on)
            w.unsetCursor();
        else
            w.setCursor(Qt::WaitCursor);
    };
    // What the dial returns is kept in the page, since the hang-up that needs it comes later, from
    // another event.
    h.ToolDial = [this, &w] { m_dialSaved = w.toolDial(); };
    h.ToolHangUp = [this, &w] { w.toolHangUp(m_dialSaved); };
    h.IpFromHostName = [](const QString &name) {
        SocketsInitialize();
        const QString found = IpFromHostName(name);
        SocketsCleanup();
        return found;
    };
    m_window = std::move(h);
}

WhoisPage::~WhoisPage()
{
    m_client.Close();
}

void WhoisPage::applyTexts()
{
    LabelServer->setText(AppResources().LoadResString(806));
    Option1[0]->setText(QStringLiteral("Abfrage nach Domains"));
    Option1[1]->setText(QStringLiteral("Abfrage nach Netzwerken "));
}

void WhoisPage::load()
{
    ComboWhois->clear();
    // The table index is stored with each item, and WhoisQuery() reads it back to find the host.
    // The first empty host name ends the loop.
    for (int32_t i = 0; !WhoisServer(i).isEmpty(); ++i)
        ComboWhois->addItem(whoisServerItem(i), i);
    ComboWhois->setCurrentIndex(0);
}

void WhoisPage::topLevelChosen(const QString &topLevelName)
{
    const int32_t server = whoisServerForTopLevel(topLevelName);
    // The current server stays selected for a domain without one (-1), and also while the list has
    // not been filled yet.
    if (server >= 0 && server < ComboWhois->count())
        ComboWhois->setCurrentIndex(server);
}

void WhoisPage::addressKindChanged(bool address)
{
    Option1[address ? 1 : 0]->setChecked(true);
}

void WhoisPage::unload()
{
    m_client.Close();
    // A connection dialled for a query whose reply never ended goes with the window.
    if (m_hangUpPending) {
        m_hangUpPending = false;
        call(m_window.ToolHangUp);
    }
}

void WhoisPage::WhoisQuery()
{
    const QString domain = call(m_window.domainText);
    if (domain.trimmed().isEmpty())
        return;
    QString description;
    // With no item selected, currentData() is invalid and toInt() gives 0, the first server of the
    // table.
    const QString host = WhoisServer(ComboWhois->currentData().toInt(), &description);
    call(m_window.setResult,
         AppResources().LoadResString(852) + host + QStringLiteral(" - ") + description);

    const WhoisTarget target =
        WhoisAddressParse(domain, call(m_window.topLevelText), m_window.topLevelName);
    QString query = target.query;
    // An address leaves the text boxes as they are and only switches to the network query. A name
    // goes back into them in its parsed form.
    if (target.address) {
        Option1[1]->setChecked(true);
    } else {
        call(m_window.setTopLevelText, target.topLevel);
        call(m_window.setDomainText, target.domain);
    }
    // The domain box is read again, so the history gets the parsed text and not what was typed.
    call(m_window.UrlHistorySave, call(m_window.domainText));

    // A query that is still running ends here, so its hang-up does not wait for the new one.
    m_client.Close();
    // The run button is enabled again as soon as the client has started, so a second query can
    // come while the first still waits for its reply. The old dial is given back before the new
    // one overwrites its saved state.
    if (m_hangUpPending) {
        m_hangUpPending = false;
        call(m_window.ToolHangUp);
    }
    call(m_window.ToolDial);
    call(m_window.appendResult, QStringLiteral("\r\n") + AppResources().LoadResString(846) +
                                    QLatin1Char(' ') + query + QStringLiteral("\r\n\r\n"));
    call(m_window.setRunEnabled, false);
    // A network query needs an address, so a name is resolved first. If the look-up finds nothing,
    // the name itself is sent. The line already shown in the result box keeps the name in either
    // case.
    if (Option1[1]->isChecked() && !target.address) {
        const QString found = call(m_window.IpFromHostName, query);
        if (!found.isEmpty())
            query = found;
    }
    // Set before start(), so that a finished() raised while the client is still connecting already
    // finds the hang-up due.
    m_hangUpPending = true;
    m_client.start(m_targetHost.isEmpty() ? host : m_targetHost, m_port, query);
    call(m_window.setRunEnabled, true);
}
