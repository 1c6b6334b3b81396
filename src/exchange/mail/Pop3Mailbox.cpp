#include "exchange/mail/Pop3Mailbox.h"

#include "exchange/mail/MailConnection.h"
#include "foundation/core/Error.h"

namespace qel {

Pop3Mailbox::Pop3Mailbox(const MailServerSettings& pop3)
    : m_connection(std::make_unique<MailConnection>(pop3, MailConnection::Protocol::Pop3))
{
    // Logs in and lists "number size" per line.
    const QByteArray listing = command("LIST", true);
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

QByteArray Pop3Mailbox::command(const QByteArray& text, bool multiLine)
{
    if (!m_connection)
        throw Error(QStringLiteral("Die Verbindung zum Postfach ist bereits beendet."));
    CURL* curl = m_connection->handle();
    QByteArray received;
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, text.constData());
    curl_easy_setopt(curl, CURLOPT_NOBODY, multiLine ? 0L : 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendToByteArray);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
    m_connection->perform();
    // Mail numbers and deletion marks hold only within one session; a silent reconnect
    // would apply them to another session, so it ends the work here.
    const bool reconnected = m_loggedIn && m_connection->newConnections() > 0;
    m_loggedIn = true;
    if (reconnected) {
        m_connection.reset();
        throw Error(QStringLiteral("Die Verbindung zum Postfach wurde unterbrochen."));
    }
    return received;
}

void Pop3Mailbox::requireNumber(int number) const
{
    for (const Entry& entry : m_messages) {
        if (entry.number == number)
            return;
    }
    throw Error(QStringLiteral("Das Postfach enthält keine Mail Nummer %1.").arg(number));
}

QByteArray Pop3Mailbox::header(int number)
{
    requireNumber(number);
    return command("TOP " + QByteArray::number(number) + " 0", true);
}

QByteArray Pop3Mailbox::retrieve(int number)
{
    requireNumber(number);
    return command("RETR " + QByteArray::number(number), true);
}

void Pop3Mailbox::remove(int number)
{
    requireNumber(number);
    command("DELE " + QByteArray::number(number), false);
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
