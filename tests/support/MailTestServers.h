#pragma once

// Real mail servers on 127.0.0.1 for the mail tests, each in a temporary folder of its own
// and ended with its object: an SMTP server (python3-aiosmtpd) that files every mail it
// receives, decoded by Python's own mail package, and a POP3 server (dovecot) on a maildir.
// Start failures are reported as a reason to skip, never as a pass.

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace qel::test {

// A self-signed certificate for "localhost" and 127.0.0.1 with its key, made once per test
// program with the openssl tool. certFile doubles as the CA file a client must trust.
struct TestCertificate {
    QString certFile;
    QString keyFile;
};
// std::nullopt (with the reason in *why) when the openssl tool is missing or fails.
std::optional<TestCertificate> testCertificate(QString* why);

class SmtpTestServer {
public:
    enum class Security { Plain, StartTls, ImplicitTls };

    // user empty: no login offered. allowPlainLogin lets a plain server accept a login.
    // The server refuses each of refusedRecipients (RCPT TO) with 550.
    struct Options {
        Security security = Security::Plain;
        QString user;
        QString password;
        QStringList refusedRecipients;
    };

    SmtpTestServer() = default;
    ~SmtpTestServer();

    // Empty on success, else why the server could not be started.
    QString start(const Options& options);

    int port() const { return m_port; }
    QString caFile() const { return m_caFile; }
    // Ends the server: from now on a connection to its port is refused.
    void shutDown();

    // How many TCP connections the server has accepted so far.
    int connectionCount() const;
    // The mails received so far; each has the keys of the filing script ("subject", "body",
    // "rcpt_tos", "attachments" [{"filename","file"}], "tls", "login", ...).
    int mailCount() const;
    QJsonObject mail(int index) const; // 1-based
    QByteArray attachmentBytes(int index, const QString& file) const;
    QByteArray rawMail(int index) const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    QString m_caFile;
};

class Pop3TestServer {
public:
    Pop3TestServer() = default;
    ~Pop3TestServer();

    // Puts a mail (as raw text) into the mailbox; before or while the server runs.
    void deliver(const QByteArray& raw);
    // Empty on success, else why the server could not be started. POP3 over implicit TLS.
    QString start();

    int port() const { return m_port; }
    QString caFile() const { return m_caFile; }
    static QString user() { return QStringLiteral("kassierer@gartenverein.example"); }
    static QString password() { return QStringLiteral("Spät-Grün 42!"); }
    // Mails lying in the maildir now.
    int storedMailCount() const;

private:
    QString maildir() const;
    QString tryStart(const QString& dovecot, int port);

    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    QString m_caFile;
    int m_delivered = 0;
};

// A POP3 server of the test's own (python3, plain TCP, any login) holding one package mail
// that misbehaves: EndlessMail lists it at 2,000 bytes and, on RETR, keeps sending attachment
// lines, FloodBytes of them, then waits without ending the mail; HugeListing lists it at
// 524,288,000 bytes (and would send like EndlessMail); EndlessListing and EndlessHeader keep
// sending so on LIST and on TOP. Otherwise TOP gives the mail's header. Servers that do not
// answer as a POP3 server: BareLineFeeds ends every line with a bare line feed, SmtpGreeting
// greets as an SMTP server ("220 …") and answers nothing it understands, Silent accepts the
// connection and says nothing, BareLineFeedListing answers in CR LF but ends the lines of its
// listing with bare line feeds. ManyParts holds two package mails: one of 400,000 empty parts
// (14.4 MB) and one of one archive (QELP2_250101.zip holding "PK-Inhalt"). The server notes
// every command it receives.
class FloodingPop3Server {
public:
    enum class Kind {
        EndlessMail,
        HugeListing,
        EndlessListing,
        EndlessHeader,
        BareLineFeeds,
        SmtpGreeting,
        Silent,
        BareLineFeedListing,
        ManyParts
    };
    static constexpr qint64 FloodBytes = qint64(400) << 20;

    FloodingPop3Server() = default;
    ~FloodingPop3Server();

    // Empty on success, else why the server could not be started.
    QString start(Kind kind);
    int port() const { return m_port; }
    // The commands received so far, one per line as sent ("PASS" without its word).
    QStringList commands() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

} // namespace qel::test
