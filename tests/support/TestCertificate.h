#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

// A certificate authority and a server certificate for "localhost" and 127.0.0.1, made with
// the openssl tool in a folder of the caller's. ok() is false when the tool failed.
class TestCertificate {
public:
    explicit TestCertificate(const QString &folder);

    bool ok() const { return m_ok; }
    QString caFile() const { return m_folder + QStringLiteral("/ca.pem"); }
    QString certFile() const { return m_folder + QStringLiteral("/server.pem"); }
    QString keyFile() const { return m_folder + QStringLiteral("/server.key"); }
    QSslCertificate ca() const;
    QSslCertificate cert() const;
    QSslKey key() const;

    // Adds the authority to the process's default TLS configuration (what the system's
    // store gives a socket) until distrustInProcess() or the object's end.
    void trustInProcess();
    void distrustInProcess();
    ~TestCertificate();

private:
    QString m_folder;
    bool m_ok = false;
    bool m_trusted = false;
};
