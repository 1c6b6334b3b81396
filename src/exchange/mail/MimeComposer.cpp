#include "exchange/mail/MimeComposer.h"

#include "exchange/mail/GMimeSupport.h"
#include "foundation/core/Error.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

namespace qel {

namespace {

using gmime::Ref;

// A header text never carries line breaks or other control characters.
QByteArray headerText(const QString& text)
{
    QString clean;
    clean.reserve(text.size());
    for (const QChar ch : text)
        clean.append(ch.category() == QChar::Other_Control ? QLatin1Char(' ') : ch);
    return clean.toUtf8();
}

void addMailboxes(GMimeMessage* message, GMimeAddressType type, const QList<MailAddress>& list)
{
    for (const MailAddress& mailbox : list) {
        requireUsableMailAddress(mailbox.address);
        const QByteArray name = headerText(mailbox.name);
        Ref<InternetAddress> address(internet_address_mailbox_new(name.isEmpty() ? nullptr : name.constData(),
                                                                  mailbox.address.toUtf8().constData()));
        // Names with umlauts are encoded as UTF-8 like the subject.
        internet_address_set_charset(address.get(), "utf-8");
        internet_address_list_add(g_mime_message_get_addresses(message, type), address.get());
    }
}

Ref<GMimeDataWrapper> contentOf(const QByteArray& bytes)
{
    Ref<GMimeStream> stream = gmime::streamFromBytes(bytes);
    return Ref<GMimeDataWrapper>(g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
}

Ref<GMimeObject> bodyPart(const QString& body)
{
    QString text = body;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The text ends with a line break, as mail text does; receivers then read it back as sent.
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        text.append(QLatin1Char('\n'));

    GMimeTextPart* part = g_mime_text_part_new_with_subtype("plain");
    Ref<GMimeObject> owner(GMIME_OBJECT(part));
    g_mime_text_part_set_charset(part, "utf-8");
    Ref<GMimeDataWrapper> content = contentOf(text.toUtf8());
    g_mime_part_set_content(GMIME_PART(part), content.get());
    g_mime_part_set_content_encoding(GMIME_PART(part), GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
    return owner;
}

Ref<GMimeObject> attachmentPart(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Der Anhang \"%1\" kann nicht gelesen werden.").arg(path));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Der Anhang \"%1\" kann nicht gelesen werden.").arg(path));

    const QString mimeName = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
    const qsizetype slash = mimeName.indexOf(QLatin1Char('/'));
    const QByteArray type = slash > 0 ? mimeName.left(slash).toLatin1() : QByteArray("application");
    const QByteArray subtype = slash > 0 ? mimeName.mid(slash + 1).toLatin1() : QByteArray("octet-stream");

    GMimePart* part = g_mime_part_new_with_type(type.constData(), subtype.constData());
    Ref<GMimeObject> owner(GMIME_OBJECT(part));
    g_mime_part_set_filename(part, headerText(QFileInfo(path).fileName()).constData());
    // File names with umlauts go out as UTF-8 (RFC 2231), not in the narrowest charset.
    GMimeParam* fileName = g_mime_param_list_get_parameter(
        g_mime_content_disposition_get_parameters(g_mime_object_get_content_disposition(GMIME_OBJECT(part))),
        "filename");
    if (fileName)
        g_mime_param_set_charset(fileName, "utf-8");
    GMimeParam* name = g_mime_param_list_get_parameter(
        g_mime_content_type_get_parameters(g_mime_object_get_content_type(GMIME_OBJECT(part))), "name");
    if (name)
        g_mime_param_set_charset(name, "utf-8");
    Ref<GMimeDataWrapper> content = contentOf(bytes);
    g_mime_part_set_content(part, content.get());
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
    return owner;
}

} // namespace

QByteArray composeMail(const OutgoingMail& mail)
{
    gmime::ensureInitialised();

    Ref<GMimeMessage> message(g_mime_message_new(TRUE));
    addMailboxes(message.get(), GMIME_ADDRESS_TYPE_FROM, {mail.from});
    addMailboxes(message.get(), GMIME_ADDRESS_TYPE_TO, mail.to);
    addMailboxes(message.get(), GMIME_ADDRESS_TYPE_CC, mail.cc);
    for (const MailAddress& mailbox : mail.bcc)
        requireUsableMailAddress(mailbox.address);

    g_mime_message_set_subject(message.get(), headerText(mail.subject).constData(), "utf-8");

    GDateTime* now = g_date_time_new_now_local();
    g_mime_message_set_date(message.get(), now);
    g_date_time_unref(now);

    const QByteArray domain = mail.from.address.section(QLatin1Char('@'), 1).toUtf8();
    gmime::CString messageId(g_mime_utils_generate_message_id(domain.constData()));
    g_mime_message_set_message_id(message.get(), messageId.get());

    if (mail.requestReadReceipt) {
        const QByteArray receiptTo = "<" + mail.from.address.toUtf8() + ">";
        g_mime_object_set_header(GMIME_OBJECT(message.get()), "Disposition-Notification-To",
                                 receiptTo.constData(), nullptr);
    }

    Ref<GMimeObject> body = bodyPart(mail.body);
    if (mail.attachments.isEmpty()) {
        g_mime_message_set_mime_part(message.get(), body.get());
    } else {
        Ref<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
        g_mime_multipart_add(mixed.get(), body.get());
        for (const QString& path : mail.attachments) {
            Ref<GMimeObject> attachment = attachmentPart(path);
            g_mime_multipart_add(mixed.get(), attachment.get());
        }
        g_mime_message_set_mime_part(message.get(), GMIME_OBJECT(mixed.get()));
    }

    GMimeFormatOptions* options = g_mime_format_options_new();
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    g_mime_format_options_set_param_encoding_method(options, GMIME_PARAM_ENCODING_METHOD_RFC2231);
    Ref<GMimeStream> out(g_mime_stream_mem_new());
    const ssize_t written = g_mime_object_write_to_stream(GMIME_OBJECT(message.get()), options, out.get());
    g_mime_format_options_free(options);
    if (written < 0)
        throw Error(QStringLiteral("Die Mail konnte nicht zusammengestellt werden."));
    return gmime::bytesOf(out.get());
}

} // namespace qel
