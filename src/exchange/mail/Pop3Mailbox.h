#pragma once

#include "exchange/mail/MailSettings.h"

#include <QByteArray>
#include <QList>

#include <memory>

namespace qel {

class MailConnection;

// One session with a POP3 mailbox. Opening logs in and lists the mails; the mails keep
// their numbers (1 to count) for the whole session. Mails marked with remove() are deleted
// by the server when the session ends (close() or the destructor); a session that breaks
// off deletes nothing. Every failure throws qel::Error with the German description.
// What the server sends is bounded: a mail by the size the listing announced for it (with
// room for servers that count a line end as one byte), its header by that and by
// MaxHeaderBytes, the listing by MaxListingBytes. A server that sends more ends the session
// (isOpen() is false then): the rest of its answer would still be on its way. So does a server
// that does not answer as a POP3 server (Pop3ProtocolError, see MailConnection::perform) or
// stays silent longer than the settings' answer time-out.
class Pop3Mailbox {
public:
    struct Entry {
        int number = 0;
        qint64 size = 0;
    };

    explicit Pop3Mailbox(const MailServerSettings& pop3);
    ~Pop3Mailbox();
    Pop3Mailbox(const Pop3Mailbox&) = delete;
    Pop3Mailbox& operator=(const Pop3Mailbox&) = delete;

    static constexpr qint64 MaxHeaderBytes = qint64(1) << 20;
    static constexpr qint64 MaxListingBytes = qint64(16) << 20;

    const QList<Entry>& messages() const { return m_messages; }
    int count() const { return static_cast<int>(m_messages.size()); }
    // False once the session has ended (close(), or a server that sent more than it may).
    bool isOpen() const { return m_connection != nullptr; }

    // The header of a mail only (TOP n 0), enough for its subject and sender.
    QByteArray header(int number);
    // The whole mail as it lies on the server.
    QByteArray retrieve(int number);
    // Marks the mail for deletion at the end of the session.
    void remove(int number);
    // Ends the session; the marked mails are deleted now.
    void close();

private:
    // `limit`: the most the answer may bring; `tooLong` the refusal when it brings more.
    QByteArray command(const QByteArray& text, bool multiLine, qint64 limit, const QString& tooLong);
    const Entry& requireNumber(int number) const;

    std::unique_ptr<MailConnection> m_connection;
    QList<Entry> m_messages;
    bool m_loggedIn = false;
};

// Logs in to the mailbox and ends the session again. Throws qel::Error on failure.
void testPop3Login(const MailServerSettings& pop3);

} // namespace qel
