/*
 * Sends one composed mail over SMTP, and tests an SMTP login, both through MailConnection.
 * sendMail refuses a mail without any recipient and composes the whole message before it opens a
 * connection. It then gives libcurl the envelope sender, one recipient list built from To, Cc and
 * Bcc, and the message as an upload read from memory. The list, the sender text and the upload
 * source stay alive in the function until perform() returns, because libcurl reads them during the
 * transfer.
 */
#include "exchange/mail/SmtpSender.h"

#include "exchange/mail/MailConnection.h"
#include "exchange/mail/MimeComposer.h"
#include "foundation/core/Error.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace qel {

namespace {

struct UploadSource {
    const QByteArray* bytes;
    qsizetype offset = 0;
};

// Hands libcurl the next piece of the message and moves the offset on. Once everything has been
// given it returns 0, which ends the upload: a message of 100000 bytes read into a 65536-byte
// buffer goes as 65536, then 34464, then 0.
size_t readUpload(char* buffer, size_t size, size_t count, void* source)
{
    auto* upload = static_cast<UploadSource*>(source);
    const qsizetype left = upload->bytes->size() - upload->offset;
    const qsizetype chunk = std::min<qsizetype>(left, static_cast<qsizetype>(size * count));
    std::memcpy(buffer, upload->bytes->constData() + upload->offset, static_cast<size_t>(chunk));
    upload->offset += chunk;
    return static_cast<size_t>(chunk);
}

struct SlistFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

} // namespace

void sendMail(const MailServerSettings& smtp, const OutgoingMail& mail)
{
    if (mail.to.isEmpty() && mail.cc.isEmpty() && mail.bcc.isEmpty())
        throw Error(QStringLiteral("Die Mail hat keinen Empfänger."));
    // Composing first checks every address and reads every attachment before connecting.
    const QByteArray message = composeMail(mail);

    MailConnection connection(smtp, MailConnection::Protocol::Smtp);
    CURL* curl = connection.handle();

    const QByteArray from = "<" + mail.from.address.toUtf8() + ">";
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());

    std::unique_ptr<curl_slist, SlistFree> recipients;
    for (const QList<MailAddress>* list : {&mail.to, &mail.cc, &mail.bcc}) {
        for (const MailAddress& mailbox : *list) {
            const QByteArray address = "<" + mailbox.address.toUtf8() + ">";
            curl_slist* extended = curl_slist_append(recipients.get(), address.constData());
            if (!extended)
                throw Error(QStringLiteral("Nicht genügend Speicher für die Empfängerliste."));
            (void)recipients.release();
            recipients.reset(extended);
        }
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients.get());

    UploadSource source{&message};
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &source);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));

    connection.perform();
}

void testSmtpLogin(const MailServerSettings& smtp)
{
    MailConnection connection(smtp, MailConnection::Protocol::Smtp);
    curl_easy_setopt(connection.handle(), CURLOPT_CONNECT_ONLY, 1L);
    connection.perform();
}

} // namespace qel
