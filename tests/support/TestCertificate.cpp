/*
 * Makes a short-lived certificate authority and a server certificate signed by it, by running the
 * openssl program in the given folder, and can have this process's TLS sockets accept that
 * authority. The constructor leaves PEM files on disk, and the accessors read them again at each
 * call. Trust is a change to Qt's process-wide default configuration, so the destructor takes it
 * back.
 */
#include "TestCertificate.h"

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>

namespace {

// False also when openssl could not be started or ran for more than 30 seconds.
bool run(const QString &folder, const QStringList &args)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TestCertificate::TestCertificate(const QString &folder) : m_folder(folder)
{
    QFile ext(folder + QStringLiteral("/ext.cnf"));
    if (!ext.open(QIODevice::WriteOnly))
        return;
    // These extensions reach the certificate only through -extfile in the third openssl run.
    ext.write("subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
    ext.close();
    const QString days = QStringLiteral("2");
    // Each run needs files of the one before: the authority, then the server's key and request,
    // then the signature. The first failure stops the chain and leaves m_ok false.
    m_ok = run(folder, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key",
                        "-out", "ca.pem", "-days", days, "-subj", "/CN=Brontel Test CA"}) &&
           run(folder, {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out",
                        "server.csr", "-subj", "/CN=localhost"}) &&
           run(folder, {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                        "-CAcreateserial", "-out", "server.pem", "-days", days, "-extfile",
                        "ext.cnf"});
}

QSslCertificate TestCertificate::ca() const
{
    return QSslCertificate(readAll(caFile()));
}

QSslCertificate TestCertificate::cert() const
{
    return QSslCertificate(readAll(certFile()));
}

QSslKey TestCertificate::key() const
{
    return QSslKey(readAll(keyFile()), QSsl::Rsa);
}

void TestCertificate::trustInProcess()
{
    // New connections use the changed default; existing ones keep theirs.
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.addCaCertificate(ca());
    QSslConfiguration::setDefaultConfiguration(conf);
    m_trusted = true;
}

TestCertificate::~TestCertificate()
{
    distrustInProcess();
}

void TestCertificate::distrustInProcess()
{
    if (!m_trusted)
        return;
    m_trusted = false;
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> cas = conf.caCertificates();
    // The authority is read from ca.pem again, so the folder must outlive the trust.
    cas.removeAll(ca());
    conf.setCaCertificates(cas);
    QSslConfiguration::setDefaultConfiguration(conf);
}
