#include "WhoisPage.h"

#include "AddressText.h"
#include "WhoisServer.h"

#include "services/Resources.h"
#include "ui/UiFont.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QRadioButton>

namespace {

template <class F, class... A> auto call(const F &f, A &&...args)
{
    using R = decltype(f(std::forward<A>(args)...));
    if (f)
        return f(std::forward<A>(args)...);
    return R();
}

} // namespace

WhoisTarget WhoisAddressParse(const QString &domainBox, const QString &topLevelBox,
                              const std::function<bool(const QString &)> &listed)
{
    WhoisTarget t;
    QString d = domainBox.trimmed();
    const qsizetype scheme = d.indexOf(QStringLiteral("://"));
    if (scheme >= 0)
        d = d.mid(scheme + 3);
    const qsizetype slash = d.indexOf(QLatin1Char('/'));
    if (slash >= 0)
        d.truncate(slash);
    t.topLevel = topLevelBox;
    if (isInetAddress(d)) {
        t.address = true;
        t.query = d;
        return t;
    }
    QStringList labels = d.split(QLatin1Char('.'));
    if (d.endsWith(QLatin1Char('.')))
        labels.removeLast();
    qsizetype n = labels.size();
    if (n > 1 && listed && listed(labels.at(n - 1))) {
        t.topLevel = QLatin1Char('.') + labels.at(n - 1);
        --n;
    }
    t.domain = n > 0 ? labels.at(n - 1) : QString();
    const QString top = t.topLevel.trimmed();
    t.query = t.domain + (top.startsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".")) + top;
    return t;
}

WhoisPage::WhoisPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WhoisPage"));
    setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25));
    LabelServer = new QLabel(this);
    LabelServer->setGeometry(0, 4, 90, 20);
    ComboWhois = new QComboBox(this);
    ComboWhois->setEditable(false);
    ComboWhois->setGeometry(92, 2, 330, 22);
    for (int i = 0; i < 2; ++i) {
        Option1[i] = new QRadioButton(this);
        Option1[i]->setGeometry(92 + 170 * i, 28, 166, 20);
    }
    Option1[0]->setChecked(true);
    resize(430, 52);
    connect(&m_client, &WhoisClient::text, this,
            [this](const QString &t) { call(m_window.appendResult, t); });
    connect(&m_client, &WhoisClient::finished, this, [this] {
        if (!m_hangUpPending)
            return;
        m_hangUpPending = false;
        call(m_window.ToolHangUp);
    });
    applyTexts();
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
    for (int32_t i = 0; !WhoisServer(i).isEmpty(); ++i)
        ComboWhois->addItem(whoisServerItem(i), i);
    ComboWhois->setCurrentIndex(0);
}

void WhoisPage::topLevelChosen(const QString &topLevelName)
{
    const int32_t server = whoisServerForTopLevel(topLevelName);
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
    const QString host = WhoisServer(ComboWhois->currentData().toInt(), &description);
    call(m_window.setResult,
         AppResources().LoadResString(852) + host + QStringLiteral(" - ") + description);

    const WhoisTarget target =
        WhoisAddressParse(domain, call(m_window.topLevelText), m_window.topLevelListed);
    QString query = target.query;
    if (target.address) {
        Option1[1]->setChecked(true);
    } else {
        call(m_window.setTopLevelText, target.topLevel);
        call(m_window.setDomainText, target.domain);
    }
    call(m_window.UrlHistorySave, call(m_window.domainText));

    // A query that is still running ends here, so its hang-up does not wait for the new one.
    m_client.Close();
    if (m_hangUpPending) {
        m_hangUpPending = false;
        call(m_window.ToolHangUp);
    }
    call(m_window.ToolDial);
    call(m_window.appendResult, QStringLiteral("\r\n") + AppResources().LoadResString(846) +
                                    QLatin1Char(' ') + query + QStringLiteral("\r\n\r\n"));
    call(m_window.setRunEnabled, false);
    if (Option1[1]->isChecked() && !target.address) {
        const QString found = call(m_window.IpFromHostName, query);
        if (!found.isEmpty())
            query = found;
    }
    m_hangUpPending = true;
    m_client.start(m_targetHost.isEmpty() ? host : m_targetHost, m_port, query);
    call(m_window.setRunEnabled, true);
}
