/*
 * Runs one whois query as a chain of signals: start() connects, the established connection sends
 * the query, arriving data is passed on piece by piece, and a polling timer notices when the
 * socket has closed. m_running gates every handler, so an event that comes in after Close() has no
 * effect. Server hang-up, time limit, size limit and socket error all lead to end(), which emits
 * finished(), while Close() alone stays silent.
 */
#include "WhoisClient.h"

#include "platform/net/TcpClientControl.h"
#include "services/CodePage1252.h"
#include "services/Resources.h"

#include <QCoreApplication>

namespace {

constexpr int kWatchMs = 50;

} // namespace

WhoisClient::WhoisClient(QObject *parent) : QObject(parent), m_control(new TcpClientControl(this))
{
    m_limit.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, this,
            [this] { WhoisError(AppResources().LoadResString(843)); });
    m_watch.setInterval(kWatchMs);
    connect(&m_watch, &QTimer::timeout, this, &WhoisClient::watch);
    connect(m_control, &TcpClientControl::Connected, this, &WhoisClient::WhoisSend);
    connect(m_control, &TcpClientControl::DataArrival, this, &WhoisClient::WhoisReceive);
    connect(m_control, &TcpClientControl::Error, this,
            [this](int32_t, const QString &description) { WhoisError(description); });
}

WhoisClient::~WhoisClient()
{
    m_running = false;
}

bool WhoisClient::isRunning() const
{
    return m_running;
}

void WhoisClient::Close()
{
    m_running = false;
    m_limit.stop();
    m_watch.stop();
    m_control->Close();
}

void WhoisClient::start(const QString &host, uint16_t port, const QString &query)
{
    Close();
    // Events still queued for the old connection are delivered here, while m_running is false, so
    // the handlers drop them instead of counting them towards the new query.
    QCoreApplication::processEvents();
    m_query = query;
    m_received = 0;
    m_running = true;
    m_control->RemotePort = port;
    m_control->RemoteHost = host;
    m_control->LocalPort = 0;
    m_limit.start(m_timeoutMs);
    m_watch.start();
    m_control->Connect();
}

void WhoisClient::WhoisSend()
{
    if (m_running)
        m_control->SendData(toCp1252(m_query + QStringLiteral("\r\n")));
}

QString WhoisClient::formatPiece(const QString &piece)
{
    // "a\nb" becomes "a", CR LF, CR LF, "b". Each LF grows by one character and the extra break
    // adds two, which is the size reserved.
    QString out;
    out.reserve(piece.size() + piece.count(QLatin1Char('\n')) + 2);
    qsizetype from = 0;
    for (qsizetype lf = piece.indexOf(QLatin1Char('\n')); lf >= 0;
         lf = piece.indexOf(QLatin1Char('\n'), from)) {
        out += QStringView(piece).sliced(from, lf - from);
        out += QStringLiteral("\r\n");
        from = lf + 1;
    }
    out += QStringLiteral("\r\n");
    out += QStringView(piece).sliced(from);
    return out;
}

void WhoisClient::WhoisReceive()
{
    if (!m_running)
        return;
    QByteArray bytes = m_control->GetData();
    if (bytes.isEmpty())
        return;
    // With a limit of 10 and 8 bytes received, a piece of 5 is cut to 2 and the error follows. A
    // reply of exactly the limit raises none.
    const bool over = m_received + bytes.size() > m_maxBytes;
    if (over)
        bytes.truncate(m_maxBytes - m_received);
    m_received += bytes.size();
    emit text(formatPiece(fromCp1252(bytes)));
    if (over)
        WhoisError(AppResources().sprintf(844, {QVariant(int32_t(m_maxBytes))}));
}

void WhoisClient::WhoisError(const QString &description)
{
    if (!m_running)
        return;
    emit text(QStringLiteral("\r\nError : ") + description);
    end();
}

void WhoisClient::watch()
{
    const int16_t state = m_control->State();
    if (!m_running ||
        (state != TcpClientControl::sckClosing && state != TcpClientControl::sckClosed))
        return;
    // The server has ended the reply; what it sent last is still waiting.
    WhoisReceive();
    end();
}

void WhoisClient::end()
{
    if (!m_running)
        return;
    // Close() clears m_running before the signal goes out, so a later call, as in watch() after
    // WhoisReceive() has hit the size limit, returns early.
    Close();
    emit finished();
}
