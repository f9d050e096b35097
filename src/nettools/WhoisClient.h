#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>

class TcpClientControl;

// One whois query over TCP: the query line goes out when the connection is up, the reply
// comes back as text to append to the result box, line by line as it arrives. The local
// port is the one the system chooses. The reply is bounded in size and in time; when it
// has ended (the server hung up, an error, a bound reached) finished() is emitted once, so
// that a connection dialled for the query is hung up only after its reply.
class WhoisClient : public QObject {
    Q_OBJECT
public:
    static constexpr int64_t kMaxReplyBytes = 256 * 1024;
    static constexpr int kReplyTimeoutMs = 30000;

    explicit WhoisClient(QObject *parent = nullptr);
    ~WhoisClient() override;

    // Drops a query still running, then connects to host:port; returns at once.
    void start(const QString &host, uint16_t port, const QString &query);
    // Ends the connection without finished(); nothing on a closed one.
    void Close();
    bool isRunning() const;

    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    void setMaxReplyBytes(int64_t bytes) { m_maxBytes = bytes; }

    // How a received piece of the reply stands in the box: each line up to its LF, then
    // CR LF; after the last LF a CR LF and the rest.
    static QString formatPiece(const QString &piece);

signals:
    void text(const QString &append);
    void finished();

private:
    void WhoisSend();
    void WhoisReceive();
    void WhoisError(const QString &description);
    void end();
    void watch();

    TcpClientControl *m_control = nullptr;
    QTimer m_limit;
    // The control raises nothing when the server hangs up: its state tells.
    QTimer m_watch;
    QString m_query;
    int64_t m_received = 0;
    int64_t m_maxBytes = kMaxReplyBytes;
    int m_timeoutMs = kReplyTimeoutMs;
    bool m_running = false;
};
