#pragma once

#include "exchange/mail/MailSettings.h"

#include <curl/curl.h>

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

namespace qel {

// A server at the mailbox's address that does not answer as a POP3 server (an SMTP server's
// greeting, lines without CR LF, no greeting at all): the message names what it did. Unlike a
// server that cannot be reached or refuses the login, the user is told when he asked.
class Pop3ProtocolError : public Error {
public:
    using Error::Error;
};

// One libcurl handle set up for a mail server: URL by the TLS mode, certificate checks on,
// the trusted CA file, timeouts, and the login. Several transfers on one object share the
// server connection (a POP3 session keeps its deletion marks until the object ends).
// The password goes only to libcurl; it is never part of a URL, message or log.
class MailConnection {
public:
    enum class Protocol { Smtp, Pop3 };

    // Throws qel::Error when host or port are unusable, and when the login would send the
    // password over a connection without TLS that the user has not allowed.
    MailConnection(const MailServerSettings& settings, Protocol protocol);
    ~MailConnection();
    MailConnection(const MailConnection&) = delete;
    MailConnection& operator=(const MailConnection&) = delete;

    CURL* handle() const { return m_curl; }
    // "smtps://host:port/" and the like.
    const QString& baseUrl() const { return m_baseUrl; }
    const MailServerSettings& settings() const { return m_settings; }

    // Runs the transfer set up on the handle; throws qel::Error with a German description
    // and libcurl's detail, MailRecipientError when an SMTP server refused a recipient.
    // A POP3 transfer is given up at once when the server shows it does not speak POP3 (its
    // greeting is neither "+OK" nor "-ERR", a line ends without CR), and when it stays silent
    // for answerTimeoutSeconds once connected (Pop3ProtocolError before its greeting or after
    // an answer ended with bare line feeds, qel::Error otherwise).
    void perform();
    // POP3: the data of an answer as the transfer's sink receives it (its silence is timed).
    void noteAnswerData(const char* data, size_t size);
    // False once a transfer was given up by the checks above: the server's session is gone.
    bool sessionUsable() const { return !m_watch.gaveUp; }
    // How many new connections the last perform had to open (0 when it reused the session).
    long newConnections() const;

private:
    QString describeFailure(CURLcode code) const;
    QString server() const;

    // What a POP3 server has said, to tell one that does not speak POP3 (or went silent) from
    // one that answers.
    struct AnswerWatch {
        bool greeted = false;
        QString notPop3;  // what the server did that no POP3 server does, once seen
        bool silent = false;
        bool gaveUp = false;
        std::optional<std::chrono::steady_clock::time_point> lastExchange;  // armed once connected
        QByteArray tail;  // the last bytes of the answer's data
    };
    static int watchDebug(CURL* handle, curl_infotype type, char* data, size_t size, void* self);
    static int watchProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    void noteLine(const char* data, size_t size);
    void noteExchange();

    MailServerSettings m_settings;
    Protocol m_protocol;
    QString m_baseUrl;
    CURL* m_curl = nullptr;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
    AnswerWatch m_watch;
};

// The check made before every login: throws qel::Error when sending the password would go
// over a connection without TLS and the user has not allowed it for this server.
void requirePasswordProtection(const MailServerSettings& settings, bool sendsPassword);

} // namespace qel
