#include "WhoisClient.h"

#include "services/CodePage1252.h"
#include "services/Resources.h"

#include <QCoreApplication>
#include <QTcpSocket>

WhoisClient::WhoisClient(QObject *parent) : QObject(parent)
{
    m_limit.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, this, [this] {
        if (!m_running)
            return;
        WhoisError(AppResources().LoadResString(843));
    });
}

WhoisClient::~WhoisClient()
{
    m_running = false;
    delete m_socket;
}

bool WhoisClient::isRunning() const
{
    return m_running;
}

void WhoisClient::Close()
{
    m_running = false;
    m_limit.stop();
    if (m_socket) {
        QTcpSocket *s = m_socket;
        m_socket = nullptr;
        s->disconnect(this);
        s->abort();
        s->deleteLater();
    }
}

void WhoisClient::start(const QString &host, uint16_t port, const QString &query)
{
    Close();
    QCoreApplication::processEvents();
    m_query = query;
    m_received = 0;
    m_running = true;
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::connected, this, &WhoisClient::WhoisSend);
    connect(m_socket, &QTcpSocket::readyRead, this, &WhoisClient::WhoisReceive);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        if (e == QAbstractSocket::RemoteHostClosedError) {
            WhoisReceive();
            end();
        } else {
            WhoisError(m_socket ? m_socket->errorString() : QString());
        }
    });
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        WhoisReceive();
        end();
    });
    m_limit.start(m_timeoutMs);
    m_socket->connectToHost(host, port);
}

void WhoisClient::WhoisSend()
{
    if (m_socket)
        m_socket->write(toCp1252(m_query + QStringLiteral("\r\n")));
}

QString WhoisClient::formatPiece(const QString &piece)
{
    QString out;
    QString s = piece;
    for (qsizetype lf = s.indexOf(QLatin1Char('\n')); lf >= 0; lf = s.indexOf(QLatin1Char('\n'))) {
        out += s.left(lf) + QStringLiteral("\r\n");
        s = s.mid(lf + 1);
    }
    return out + QStringLiteral("\r\n") + s;
}

void WhoisClient::WhoisReceive()
{
    if (!m_socket || !m_running)
        return;
    QByteArray bytes = m_socket->readAll();
    if (bytes.isEmpty())
        return;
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

void WhoisClient::end()
{
    if (!m_running)
        return;
    Close();
    emit finished();
}
