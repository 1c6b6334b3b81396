#include "exchange/mail/Pop3Mailbox.h"

#include "exchange/mail/MailConnection.h"
#include "foundation/core/Error.h"

#include <QLocale>

namespace qel {

namespace {

// What one answer may bring: libcurl ends the transfer when the sink refuses more.
struct BoundedAnswer {
    QByteArray bytes;
    qint64 limit = 0;
    bool overflow = false;
    MailConnection* connection = nullptr;  // times the server's silence and sees how the answer ends
};

size_t appendBounded(char* data, size_t size, size_t count, void* target)
{
    auto* answer = static_cast<BoundedAnswer*>(target);
    const qint64 length = qint64(size * count);
    answer->connection->noteAnswerData(data, size * count);
    if (answer->bytes.size() + length > answer->limit) {
        answer->overflow = true;
        return 0;
    }
    answer->bytes.append(data, qsizetype(length));
    return size_t(length);
}

// The most a mail listed at `size` bytes may bring: its size as a server counts it with CR LF
// line ends, and room for one that counts a line end as one byte (lines of 16 characters and
// more, as base64 has them).
qint64 mailAllowance(qint64 size)
{
    return qMax<qint64>(size, 0) + qMax<qint64>(size, 0) / 16 + 64 * 1024;
}

QString bytesText(qint64 bytes)
{
    return QLocale(QLocale::German).toString(bytes);
}

} // namespace

Pop3Mailbox::Pop3Mailbox(const MailServerSettings& pop3)
    : m_connection(std::make_unique<MailConnection>(pop3, MailConnection::Protocol::Pop3))
{
    // Logs in and lists "number size" per line.
    const QByteArray listing =
        command("LIST", true, MaxListingBytes,
                QStringLiteral("Der Server sendet die Liste des Postfachs länger als %1 Bytes; der Abruf wurde beendet.")
                    .arg(bytesText(MaxListingBytes)));
    for (const QByteArray& line : listing.split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(' ');
        bool numberOk = false;
        bool sizeOk = false;
        if (fields.size() < 2)
            continue;
        const int number = fields[0].toInt(&numberOk);
        const qint64 size = fields[1].toLongLong(&sizeOk);
        if (numberOk && sizeOk && number > 0)
            m_messages.append({number, size});
    }
}

Pop3Mailbox::~Pop3Mailbox() = default;

QByteArray Pop3Mailbox::command(const QByteArray& text, bool multiLine, qint64 limit, const QString& tooLong)
{
    if (!m_connection)
        throw Error(QStringLiteral("Die Verbindung zum Postfach ist bereits beendet."));
    CURL* curl = m_connection->handle();
    BoundedAnswer answer;
    answer.limit = limit;
    answer.connection = m_connection.get();
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, text.constData());
    curl_easy_setopt(curl, CURLOPT_NOBODY, multiLine ? 0L : 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBounded);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    try {
        m_connection->perform();
    } catch (const Error&) {
        if (!m_connection->sessionUsable()) {
            // Given up on a server that does not answer as it should: nothing more is asked of it.
            m_connection.reset();
            throw;
        }
        if (!answer.overflow)
            throw;
        m_connection.reset();
        throw Error(tooLong);
    }
    // Mail numbers and deletion marks hold only within one session; a silent reconnect
    // would apply them to another session, so it ends the work here.
    const bool reconnected = m_loggedIn && m_connection->newConnections() > 0;
    m_loggedIn = true;
    if (reconnected) {
        m_connection.reset();
        throw Error(QStringLiteral("Die Verbindung zum Postfach wurde unterbrochen."));
    }
    return answer.bytes;
}

const Pop3Mailbox::Entry& Pop3Mailbox::requireNumber(int number) const
{
    for (const Entry& entry : m_messages) {
        if (entry.number == number)
            return entry;
    }
    throw Error(QStringLiteral("Das Postfach enthält keine Mail Nummer %1.").arg(number));
}

QByteArray Pop3Mailbox::header(int number)
{
    const qint64 limit = qMin(mailAllowance(requireNumber(number).size), MaxHeaderBytes);
    return command("TOP " + QByteArray::number(number) + " 0", true, limit,
                   QStringLiteral("Der Server sendet den Kopf der Mail Nr. %1 länger als %2 Bytes; der Abruf wurde "
                                  "beendet.").arg(number).arg(bytesText(limit)));
}

QByteArray Pop3Mailbox::retrieve(int number)
{
    const qint64 size = requireNumber(number).size;
    return command("RETR " + QByteArray::number(number), true, mailAllowance(size),
                   QStringLiteral("Der Server sendet die Mail Nr. %1 länger, als er sie angekündigt hat (%2 Bytes); der "
                                  "Abruf wurde beendet.").arg(number).arg(bytesText(size)));
}

void Pop3Mailbox::remove(int number)
{
    requireNumber(number);
    // A one-line answer, which brings nothing to the sink.
    command("DELE " + QByteArray::number(number), false, 0,
            QStringLiteral("Der Server beantwortet das Löschen der Mail Nr. %1 mit Daten; der Abruf wurde beendet.").arg(number));
}

void Pop3Mailbox::close()
{
    m_connection.reset();
}

void testPop3Login(const MailServerSettings& pop3)
{
    Pop3Mailbox mailbox(pop3);
    mailbox.close();
}

} // namespace qel
