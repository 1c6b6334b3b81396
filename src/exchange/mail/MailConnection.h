#pragma once

#include "exchange/mail/MailSettings.h"

#include <curl/curl.h>

#include <QByteArray>
#include <QString>

namespace qel {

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
    void perform();
    // How many new connections the last perform had to open (0 when it reused the session).
    long newConnections() const;

private:
    QString describeFailure(CURLcode code) const;

    MailServerSettings m_settings;
    Protocol m_protocol;
    QString m_baseUrl;
    CURL* m_curl = nullptr;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
};

// The check made before every login: throws qel::Error when sending the password would go
// over a connection without TLS and the user has not allowed it for this server.
void requirePasswordProtection(const MailServerSettings& settings, bool sendsPassword);

} // namespace qel
