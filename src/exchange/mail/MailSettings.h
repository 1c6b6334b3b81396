#pragma once

#include <QString>

namespace qel {

// How a mail connection is secured.
enum class TlsMode {
    Implicit, // TLS from the first byte (SMTP 465, POP3 995)
    StartTls, // plain greeting, then STARTTLS/STLS, which the server must offer
    None      // no TLS at all
};

// The connection data of one mail server (SMTP sender or POP3 mailbox). The caller fills it
// from the user's settings; the password is passed in here and kept nowhere else.
struct MailServerSettings {
    QString host;
    int port = 0;
    QString user;
    QString password;
    // SMTP only: log in with user and password. A mailbox always logs in.
    bool authenticate = true;
    TlsMode tls = TlsMode::None;
    // The user's explicit permission to send the password over an unencrypted connection
    // to this server; without it such a login is refused before connecting.
    bool allowPlain = false;
    // A PEM file with the certificate(s) to trust for this server instead of the system's
    // authorities (a company's own CA, a test server); empty = the system's authorities.
    QString caFile;
    // Upper limit for one connection step (connect, send, fetch one mail), in seconds.
    int timeoutSeconds = 60;
    // POP3: how long the server may stay silent once connected (before its greeting, after a
    // command, between the lines of an answer), in seconds; a mailbox server answers at once.
    int answerTimeoutSeconds = 10;
};

// The security of the SMTP connection by its port: 465 implicit TLS, 587 STARTTLS
// (required), every other port none.
void TuneSMTP(MailServerSettings& smtp);
// The security of the mailbox connection by its port: 995 implicit TLS, every other none.
void TunePOP3(MailServerSettings& pop3);

// True when host, user and password are given and the port is not 0; otherwise shows
// "Mailversand ist nur mit gültigen SMTP-Daten möglich!" through the prompter and returns false.
bool CheckSMTPDaten(const MailServerSettings& smtp);

} // namespace qel
