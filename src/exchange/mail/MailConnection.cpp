/*
 * Wraps one libcurl easy handle for sending by SMTP or fetching by POP3. The constructor checks
 * host and port, refuses to send a password unencrypted unless that is allowed, and sets URL, TLS,
 * time-outs and login on the handle. perform runs a transfer and turns a libcurl failure into a
 * German qel::Error. For POP3, the debug and progress callbacks share m_watch with perform: answer
 * lines are checked for a proper greeting and CR LF endings, and every exchange stamps a time. The
 * progress callback aborts the transfer when the server breaks the protocol or stays silent too
 * long.
 */
#include "exchange/mail/MailConnection.h"

#include "foundation/app/MailService.h"
#include "foundation/core/Error.h"

#include <cctype>
#include <cstring>

namespace qel {

namespace {

void ensureCurlInitialised()
{
    // The static runs curl_global_init once and keeps its result, so after a failure every later
    // call throws again without retrying.
    static const CURLcode init = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (init != CURLE_OK)
        throw Error(QStringLiteral("Die Mail-Bibliothek kann nicht gestartet werden."));
}

// Host names, IPv4 and IPv6 addresses; nothing that could add a path, user or query to the URL.
bool isUsableHost(const QString& host)
{
    if (host.isEmpty())
        return false;
    // A colon marks an IPv6 literal, whose characters are hex digits, colons and dots for an
    // embedded IPv4 part. Names allow letters, digits, dots, hyphens and underscores, so
    // "user@host" or "a/b" is refused.
    const bool ipv6 = host.contains(QLatin1Char(':'));
    for (const QChar ch : host) {
        const bool allowed = ipv6 ? (ch.unicode() < 128 && std::isxdigit(ch.unicode())) || ch == QLatin1Char(':')
                                        || ch == QLatin1Char('.')
                                  : ch.isLetterOrNumber() || ch == QLatin1Char('.') || ch == QLatin1Char('-')
                                        || ch == QLatin1Char('_');
        if (!allowed)
            return false;
    }
    return true;
}

QString hostForUrl(const QString& host)
{
    // IPv6 literals need brackets in a URL: "::1" becomes "[::1]".
    return host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
}

// A line a server sent, shortened and with its control characters as "?", for a message.
QString shownLine(const QByteArray& line)
{
    // At most 60 bytes after trimming, read as Latin-1 so that any byte maps to one character.
    QString text = QString::fromLatin1(line.trimmed().left(60));
    for (QChar& ch : text) {
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7f)
            ch = QLatin1Char('?');
    }
    return text;
}

} // namespace

void requirePasswordProtection(const MailServerSettings& settings, bool sendsPassword)
{
    // Throws only when a password would travel over a connection without TLS and the settings do
    // not allow that explicitly.
    if (sendsPassword && settings.tls == TlsMode::None && !settings.allowPlain)
        throw Error(QStringLiteral(
                        "Die Verbindung zum Server %1 (Port %2) ist nicht verschlüsselt; das Paßwort wird so nicht "
                        "gesendet.\nBitte einen Port mit Verschlüsselung verwenden (SMTP 465 oder 587, POP3 995) "
                        "oder unverschlüsselte Verbindungen für diesen Server ausdrücklich erlauben.")
                        .arg(settings.host)
                        .arg(settings.port));
}

MailConnection::MailConnection(const MailServerSettings& settings, Protocol protocol)
    : m_settings(settings), m_protocol(protocol)
{
    // A zero or negative answer time-out takes the default of MailServerSettings, so watchProgress
    // never compares against zero.
    if (m_settings.answerTimeoutSeconds <= 0)
        m_settings.answerTimeoutSeconds = MailServerSettings().answerTimeoutSeconds;
    if (!isUsableHost(settings.host))
        throw Error(QStringLiteral("Ungültiger Servername: \"%1\"").arg(settings.host));
    if (settings.port < 1 || settings.port > 65535)
        throw Error(QStringLiteral("Ungültiger Port: %1").arg(settings.port));
    // POP3 always logs in; SMTP logs in only when authentication is set.
    const bool sendsPassword = protocol == Protocol::Pop3 || settings.authenticate;
    requirePasswordProtection(settings, sendsPassword);

    ensureCurlInitialised();
    m_curl = curl_easy_init();
    if (!m_curl)
        throw Error(QStringLiteral("Die Mail-Bibliothek kann nicht gestartet werden."));

    const bool implicitTls = settings.tls == TlsMode::Implicit;
    const char* scheme = protocol == Protocol::Smtp ? (implicitTls ? "smtps" : "smtp") : (implicitTls ? "pop3s" : "pop3");
    m_baseUrl = QStringLiteral("%1://%2:%3/").arg(QLatin1String(scheme), hostForUrl(settings.host)).arg(settings.port);

    // libcurl copies string options, so this temporary, like caFile, user and password below, may
    // go out of scope after setopt.
    const QByteArray url = m_baseUrl.toUtf8();
    curl_easy_setopt(m_curl, CURLOPT_URL, url.constData());
    // Allows only the schemes of the chosen protocol.
    curl_easy_setopt(m_curl, CURLOPT_PROTOCOLS_STR, protocol == Protocol::Smtp ? "smtp,smtps" : "pop3,pop3s");
    // m_errorBuffer is a member, so it lives as long as the handle that writes into it; perform
    // clears it before each transfer.
    curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, m_errorBuffer);
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    // Without a positive setting, both the whole transfer and the connect are limited to 60
    // seconds.
    const long timeout = settings.timeoutSeconds > 0 ? settings.timeoutSeconds : 60;
    curl_easy_setopt(m_curl, CURLOPT_TIMEOUT, timeout);
    curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT, timeout);

    curl_easy_setopt(m_curl, CURLOPT_USE_SSL, settings.tls == TlsMode::None ? long(CURLUSESSL_NONE) : long(CURLUSESSL_ALL));
    // The peer certificate is always verified, and VERIFYHOST 2 requires it to name the host; a
    // caFile replaces the default CA bundle.
    curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.caFile.isEmpty()) {
        const QByteArray caFile = settings.caFile.toLocal8Bit();
        curl_easy_setopt(m_curl, CURLOPT_CAINFO, caFile.constData());
    }

    if (protocol == Protocol::Pop3) {
        // What comes back is watched line by line (the commands sent, the password among them,
        // only mark the time), and the progress calls, made at least once a second, give up.
        curl_easy_setopt(m_curl, CURLOPT_DEBUGFUNCTION, &MailConnection::watchDebug);
        curl_easy_setopt(m_curl, CURLOPT_DEBUGDATA, this);
        curl_easy_setopt(m_curl, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, &MailConnection::watchProgress);
        curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 0L);
    }

    if (sendsPassword) {
        const QByteArray user = settings.user.toUtf8();
        const QByteArray password = settings.password.toUtf8();
        curl_easy_setopt(m_curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(m_curl, CURLOPT_PASSWORD, password.constData());
    }
}

MailConnection::~MailConnection()
{
    // Ends the session politely (SMTP QUIT, POP3 QUIT, which carries out the deletions).
    if (m_curl)
        curl_easy_cleanup(m_curl);
}

void MailConnection::perform()
{
    // Only the per-transfer parts of m_watch are reset; greeted and notPop3 carry over to later
    // transfers on this object.
    m_errorBuffer[0] = '\0';
    m_watch.lastExchange.reset();
    m_watch.tail.clear();
    m_watch.silent = false;
    const CURLcode code = curl_easy_perform(m_curl);
    // POP3 trouble seen by the watch wins over the libcurl code: a protocol breach counts even
    // when the code is OK, silence only when the transfer failed.
    if (m_protocol == Protocol::Pop3 && (!m_watch.notPop3.isEmpty() || (code != CURLE_OK && m_watch.silent))) {
        m_watch.gaveUp = true;
        const QString notPop3 =
            QStringLiteral("Der Server %1 antwortet nicht, wie ein POP3-Server antworten sollte: %2.\nBitte prüfen Sie "
                           "Server und Port des Postfachs in den Einstellungen.");
        // The checks go from most to least specific: a recorded breach, then no greeting at all,
        // then a listing ended by bare line feeds, then plain silence.
        if (!m_watch.notPop3.isEmpty())
            throw Pop3ProtocolError(notPop3.arg(server(), m_watch.notPop3));
        const int seconds = m_settings.answerTimeoutSeconds;
        if (!m_watch.greeted)
            throw Pop3ProtocolError(
                notPop3.arg(server(), QStringLiteral("er meldet sich nach dem Verbindungsaufbau %1 Sekunden lang nicht").arg(seconds)));
        // A listing or mail whose lines end with a bare line feed: its end is not seen as one.
        if (m_watch.tail == ".\n" || m_watch.tail.endsWith("\n.\n"))
            throw Pop3ProtocolError(notPop3.arg(server(), QStringLiteral("seine Zeilen enden nicht mit CR LF")));
        throw Error(QStringLiteral("Der Server %1 hat %2 Sekunden lang nicht geantwortet; der Abruf wurde beendet.")
                        .arg(server())
                        .arg(seconds));
    }
    if (code == CURLE_OK)
        return;
    // The server refused a recipient (RCPT TO): the connection and the login were fine.
    if (m_protocol == Protocol::Smtp && code == CURLE_SEND_ERROR && std::strncmp(m_errorBuffer, "RCPT failed", 11) == 0)
        throw MailRecipientError(QStringLiteral("Der Server %1:%2 hat den Empfänger nicht angenommen.\n(%3)")
                                     .arg(m_settings.host)
                                     .arg(m_settings.port)
                                     .arg(QString::fromUtf8(m_errorBuffer)));
    // Every other failure gets its text from describeFailure, which appends libcurl's own detail.
    throw Error(describeFailure(code));
}

void MailConnection::noteExchange()
{
    m_watch.lastExchange = std::chrono::steady_clock::now();
}

void MailConnection::noteLine(const char* data, size_t size)
{
    noteExchange();
    const QByteArray line(data, qsizetype(size));
    // Only the first line libcurl reports is taken as the greeting.
    if (!m_watch.greeted) {
        m_watch.greeted = true;
        // As libcurl tells answers: case-sensitive.
        if (!line.startsWith("+OK") && !line.startsWith("-ERR"))
            m_watch.notPop3 = QStringLiteral("er begrüßt mit „%1“ statt mit „+OK“").arg(shownLine(line));
    }
    // Only the first breach is kept; a line ending in a bare line feed counts as one, while a line
    // without any line feed is not judged.
    if (m_watch.notPop3.isEmpty() && line.endsWith('\n') && !line.endsWith("\r\n"))
        m_watch.notPop3 = QStringLiteral("seine Zeilen enden nicht mit CR LF");
}

void MailConnection::noteAnswerData(const char* data, size_t size)
{
    noteExchange();
    // Only the last three bytes matter for the end check in perform: after "...\r\n.\r\n", tail is
    // ".\r\n", which passes; after "...\n.\n", it is "\n.\n", a bare-LF ending.
    m_watch.tail.append(data, qsizetype(size));
    if (m_watch.tail.size() > 3)
        m_watch.tail = m_watch.tail.right(3);
}

int MailConnection::watchDebug(CURL* /*handle*/, curl_infotype type, char* data, size_t size, void* self)
{
    auto* connection = static_cast<MailConnection*>(self);
    // CURLINFO_HEADER_IN carries the server's answer lines. Sent commands, data in both directions
    // and incoming TLS bytes only stamp the time, so a slow handshake does not count as silence.
    switch (type) {
    case CURLINFO_HEADER_IN:
        connection->noteLine(data, size);
        break;
    case CURLINFO_HEADER_OUT:
    case CURLINFO_DATA_IN:
    case CURLINFO_DATA_OUT:
    case CURLINFO_SSL_DATA_IN:
        connection->noteExchange();
        break;
    default:
        break;
    }
    return 0;
}

int MailConnection::watchProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* connection = static_cast<MailConnection*>(self);
    AnswerWatch& watch = connection->m_watch;
    // A non-zero return aborts the transfer; a protocol breach stops it at once.
    if (!watch.notPop3.isEmpty())
        return 1;
    const auto now = std::chrono::steady_clock::now();
    if (!watch.lastExchange) {
        // Connecting has a time-out of its own; the silence counts from the connection on.
        curl_off_t connected = 0;
        // CURLINFO_CONNECT_TIME_T stays 0 until the connection stands, so the clock starts with
        // the first call after connecting.
        curl_easy_getinfo(connection->m_curl, CURLINFO_CONNECT_TIME_T, &connected);
        if (connected > 0)
            watch.lastExchange = now;
        return 0;
    }
    // With answerTimeoutSeconds at 30, 31 seconds since the last exchange set silent and abort;
    // perform then reports the silence.
    if (now - *watch.lastExchange > std::chrono::seconds(connection->m_settings.answerTimeoutSeconds)) {
        watch.silent = true;
        return 1;
    }
    return 0;
}

QString MailConnection::server() const
{
    return QStringLiteral("%1:%2").arg(m_settings.host).arg(m_settings.port);
}

long MailConnection::newConnections() const
{
    long count = 0;
    // CURLINFO_NUM_CONNECTS counts the new connections the last transfer had to open; count stays
    // 0 if the query fails.
    curl_easy_getinfo(m_curl, CURLINFO_NUM_CONNECTS, &count);
    return count;
}

QString MailConnection::describeFailure(CURLcode code) const
{
    const QString server = QStringLiteral("%1:%2").arg(m_settings.host).arg(m_settings.port);
    QString text;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        text = QStringLiteral("Der Server \"%1\" ist nicht bekannt.").arg(m_settings.host);
        break;
    case CURLE_COULDNT_CONNECT:
        text = QStringLiteral("Keine Verbindung zum Server %1.").arg(server);
        break;
    case CURLE_OPERATION_TIMEDOUT:
        text = QStringLiteral("Zeitüberschreitung bei der Verbindung zum Server %1.").arg(server);
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
        text = QStringLiteral("Das Zertifikat des Servers %1 konnte nicht bestätigt werden; die Verbindung wurde "
                              "abgelehnt.")
                   .arg(server);
        break;
    case CURLE_SSL_CACERT_BADFILE:
        text = QStringLiteral("Die Zertifikatsdatei \"%1\" kann nicht gelesen werden.").arg(m_settings.caFile);
        break;
    case CURLE_SSL_CONNECT_ERROR:
        text = QStringLiteral("Die verschlüsselte Verbindung zum Server %1 ist fehlgeschlagen.").arg(server);
        break;
    case CURLE_USE_SSL_FAILED:
        text = QStringLiteral("Der Server %1 bietet keine verschlüsselte Verbindung (STARTTLS) an.").arg(server);
        break;
    case CURLE_LOGIN_DENIED:
        text = QStringLiteral("Der Server %1 hat die Anmeldung abgelehnt (Benutzername oder Paßwort falsch).")
                   .arg(server);
        break;
    case CURLE_SEND_ERROR:
        text = m_protocol == Protocol::Smtp
                   ? QStringLiteral("Der Server %1 hat die Mail nicht angenommen.").arg(server)
                   : QStringLiteral("Die Übertragung zum Server %1 ist fehlgeschlagen.").arg(server);
        break;
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        text = QStringLiteral("Die Verbindung zum Server %1 wurde unterbrochen.").arg(server);
        break;
    default:
        text = QStringLiteral("Fehler bei der Verbindung zum Server %1.").arg(server);
        break;
    }
    // The error buffer holds libcurl's own detail for this transfer; when it is empty, the generic
    // text for the code is used, so the message always ends with a detail in parentheses.
    const QString detail = m_errorBuffer[0] ? QString::fromUtf8(m_errorBuffer) : QString::fromUtf8(curl_easy_strerror(code));
    return text + QStringLiteral("\n(") + detail + QLatin1Char(')');
}

} // namespace qel
