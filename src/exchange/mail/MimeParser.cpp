#include "exchange/mail/MimeParser.h"

#include "exchange/mail/GMimeSupport.h"
#include "exchange/mail/HeaderText.h"
#include "foundation/core/Error.h"

#include <QLocale>
#include <QSet>

#include <map>
#include <unordered_set>

namespace qel {

namespace {

using gmime::Ref;

QString fromUtf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

QList<MailAddress> mailboxesOf(InternetAddressList* list)
{
    QList<MailAddress> result;
    if (!list)
        return result;
    const int count = internet_address_list_length(list);
    for (int i = 0; i < count; ++i) {
        InternetAddress* address = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
            result.append({fromUtf8(internet_address_get_name(address)),
                           fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)))});
        } else if (INTERNET_ADDRESS_IS_GROUP(address)) {
            result.append(mailboxesOf(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address))));
        }
    }
    return result;
}

void collectBoundary(GMimeObject* /*parent*/, GMimeObject* object, gpointer data)
{
    if (GMIME_IS_MULTIPART(object)) {
        if (const char* boundary = g_mime_multipart_get_boundary(GMIME_MULTIPART(object)))
            static_cast<QSet<QByteArray>*>(data)->insert(QByteArray(boundary));
    }
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// Calls `visit(line, length, whole)` for each line of `raw`: `length` without its trailing
// blanks and CR, `whole` up to its line feed.
template<typename Visit>
void eachLine(const QByteArray& raw, Visit visit)
{
    const char* text = raw.constData();
    for (qsizetype start = 0; start < raw.size();) {
        qsizetype end = raw.indexOf('\n', start);
        if (end < 0)
            end = raw.size();
        qsizetype stop = end;
        while (stop > start && isBlank(text[stop - 1]))
            --stop;
        visit(text + start, stop - start, end - start);
        start = end + 1;
    }
}

// Those boundaries of the mail's multiparts whose closing line ("--" boundary "--", blanks
// after it allowed) the mail holds, found in one pass over it: a search per multipart would
// read a mail of many nested multiparts once for each of them.
QSet<QByteArray> closedBoundaries(GMimeMessage* message, const QByteArray& raw)
{
    QSet<QByteArray> boundaries;
    g_mime_message_foreach(message, collectBoundary, &boundaries);
    QSet<QByteArray> closed;
    if (boundaries.isEmpty())
        return closed;
    eachLine(raw, [&](const char* line, qsizetype length, qsizetype) {
        if (length >= 4 && line[0] == '-' && line[1] == '-' && line[length - 2] == '-' && line[length - 1] == '-') {
            const QByteArray boundary = QByteArray::fromRawData(line + 2, length - 4);
            if (boundaries.contains(boundary))
                closed.insert(QByteArray(boundary.constData(), boundary.size()));
        }
    });
    return closed;
}

// What a mail that came only partly (a connection that broke, a mailbox that cut it) or was
// damaged on its way looks like; found while the parts are collected.
struct Collected {
    ReceivedMail* mail = nullptr;
    QSet<QByteArray> closedBoundaries;
    QString problem;  // the first one found
};

QString partName(GMimePart* part)
{
    const char* name = g_mime_part_get_filename(part);
    return name ? QString::fromUtf8(name) : QStringLiteral("ohne Namen");
}

// A base64 part whose text is not base64 (characters outside its alphabet, padding inside,
// a length that is no multiple of four) would decode to wrong bytes without a word.
bool base64Intact(GMimePart* part)
{
    if (g_mime_part_get_content_encoding(part) != GMIME_CONTENT_ENCODING_BASE64)
        return true;
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    GMimeStream* encoded = content ? g_mime_data_wrapper_get_stream(content) : nullptr;
    if (!encoded)
        return true;
    Ref<GMimeStream> copy(g_mime_stream_mem_new());
    g_mime_stream_reset(encoded);
    g_mime_stream_write_to_stream(encoded, copy.get());
    g_mime_stream_reset(encoded);
    const QByteArray text = gmime::bytesOf(copy.get());
    qsizetype significant = 0;
    qsizetype padding = 0;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        if (c == '=') {
            ++padding;
        } else {
            const bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
                               || c == '+' || c == '/';
            if (!alphabet || padding > 0)
                return false;
        }
        ++significant;
    }
    return padding <= 2 && significant % 4 == 0;
}

// Every multipart closes with its boundary followed by "--"; a mail cut off lacks it.
bool multipartClosed(GMimeMultipart* multipart, const QSet<QByteArray>& closedBoundaries)
{
    const char* boundary = g_mime_multipart_get_boundary(multipart);
    return boundary && closedBoundaries.contains(QByteArray(boundary));
}

QByteArray decodedContent(GMimePart* part)
{
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (!content)
        return {};
    Ref<GMimeStream> out(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(content, out.get());
    return gmime::bytesOf(out.get());
}

void collectPart(GMimeObject* /*parent*/, GMimeObject* object, gpointer data)
{
    auto* collected = static_cast<Collected*>(data);
    ReceivedMail* mail = collected->mail;
    if (GMIME_IS_MULTIPART(object)) {
        if (collected->problem.isEmpty() && !multipartClosed(GMIME_MULTIPART(object), collected->closedBoundaries))
            collected->problem = QStringLiteral("Die Mail ist unvollständig: sie bricht vor dem Ende ihrer Teile ab.");
        return;
    }
    if (!GMIME_IS_PART(object))
        return;
    GMimePart* part = GMIME_PART(object);
    if (collected->problem.isEmpty() && !base64Intact(part))
        collected->problem = QStringLiteral("Der Teil \"%1\" der Mail ist beschädigt: sein base64-Text ist fehlerhaft.")
                                 .arg(partName(part));
    const char* fileName = g_mime_part_get_filename(part);
    if (g_mime_part_is_attachment(part) || fileName) {
        MailAttachment attachment;
        attachment.fileName = fromUtf8(fileName);
        gmime::CString mimeType(g_mime_content_type_get_mime_type(g_mime_object_get_content_type(object)));
        attachment.mimeType = fromUtf8(mimeType.get()).toLower();
        attachment.content = decodedContent(part);
        mail->attachments.append(attachment);
        return;
    }
    if (mail->body.isNull() && GMIME_IS_TEXT_PART(object)
        && g_mime_content_type_is_type(g_mime_object_get_content_type(object), "text", "plain")) {
        gmime::CString text(g_mime_text_part_get_text(GMIME_TEXT_PART(object)));
        mail->body = fromUtf8(text.get());
        mail->body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (mail->body.isNull())
            mail->body = QStringLiteral("");
    }
}

// The subject as the sender wrote it: unfolded and decoded, but with trailing blanks kept,
// so that "QEL_XML_DP " stays different from "QEL_XML_DP".
QString exactSubject(GMimeMessage* message)
{
    GMimeHeader* header =
        g_mime_header_list_get_header(g_mime_object_get_header_list(GMIME_OBJECT(message)), "Subject");
    const char* raw = header ? g_mime_header_get_raw_value(header) : nullptr;
    if (!raw)
        return fromUtf8(g_mime_message_get_subject(message));
    QByteArray text(raw);
    text.replace("\r\n", "");
    text.replace("\n", "");
    qsizetype start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    text = text.mid(start);
    // Decoded by our own routine: GMime drops a word that follows a padded base64 word.
    return decodeHeaderText(text);
}

// Whether anything but blanks follows the header.
bool hasBody(const QByteArray& raw)
{
    qsizetype end = raw.indexOf("\r\n\r\n");
    qsizetype skip = 4;
    const qsizetype lf = raw.indexOf("\n\n");
    if (end < 0 || (lf >= 0 && lf < end)) {
        end = lf;
        skip = 2;
    }
    return end >= 0 && !raw.mid(end + skip).trimmed().isEmpty();
}

// A header parameter's value: unquoted, or as written up to its end.
QByteArray parameterValue(QByteArray value)
{
    value = value.trimmed();
    if (value.size() < 2 || !value.startsWith('"'))
        return value;
    QByteArray plain;
    for (qsizetype i = 1; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\\' && i + 1 < value.size())
            plain += value[++i];
        else if (c == '"')
            break;
        else
            plain += c;
    }
    return plain;
}

// "%xx" decoded, as a parameter in the encoded form carries it.
QByteArray percentDecoded(const QByteArray& text)
{
    return QByteArray::fromPercentEncoding(text);
}

// The parameters of a header field's value ("type/sub; name=value; ..."), ';' inside quotes kept.
QList<QByteArray> splitParameters(const QByteArray& value)
{
    QList<QByteArray> parts;
    qsizetype start = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\\' && quoted) {
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ';' && !quoted) {
            parts << value.mid(start, i - start);
            start = i + 1;
        }
    }
    parts << value.mid(start);
    return parts;
}

// The type ("multipart/mixed", in lower case) and the boundary a Content-Type field declares:
// "boundary=...", "boundary*=charset'language'%xx..." or split into "boundary*0", "boundary*1*", ...
// An unquoted boundary with a blank in it is taken both whole and up to the blank, as a reader
// may take either.
struct ContentType {
    QByteArray type;
    QList<QByteArray> boundaries;
};

ContentType contentTypeOf(const QByteArray& value)
{
    const QList<QByteArray> parameters = splitParameters(value);
    ContentType result;
    result.type = parameters.value(0).trimmed().toLower();
    std::map<int, QByteArray> sections;
    for (qsizetype i = 1; i < parameters.size(); ++i) {
        const qsizetype equals = parameters[i].indexOf('=');
        if (equals < 0)
            continue;
        const QByteArray name = parameters[i].left(equals).trimmed().toLower();
        if (!name.startsWith("boundary"))
            continue;
        const QByteArray value = parameterValue(parameters[i].mid(equals + 1));
        if (name == "boundary") {
            result.boundaries << value;
            const qsizetype blank = value.indexOf(' ');
            if (blank > 0 && !parameters[i].mid(equals + 1).trimmed().startsWith('"'))
                result.boundaries << value.left(blank);
            continue;
        }
        const bool encoded = name.endsWith('*');
        QByteArray section = name.mid(8);
        if (encoded)
            section.chop(1);
        if (section.isEmpty()) {
            // "boundary*=charset'language'text"
            sections[0] = percentDecoded(value.mid(value.indexOf('\'', value.indexOf('\'') + 1) + 1));
            continue;
        }
        if (!section.startsWith('*'))
            continue;
        bool number = false;
        const int index = section.mid(1).toInt(&number);
        if (!number || index < 0)
            continue;
        if (!encoded)
            sections[index] = value;
        else if (index == 0)
            sections[index] = percentDecoded(value.mid(value.indexOf('\'', value.indexOf('\'') + 1) + 1));
        else
            sections[index] = percentDecoded(value);
    }
    QByteArray split;
    for (const auto& [index, text] : sections)
        split += text;
    if (!split.isEmpty())
        result.boundaries << split;
    return result;
}

} // namespace

qint64 countMailParts(const QByteArray& raw)
{
    // The declared boundaries by their hashes: a mail of many parts may declare one boundary
    // for each of them.
    std::unordered_set<size_t> boundaries;
    const auto declared = [&](const char* text, qsizetype length) {
        return !boundaries.empty() && boundaries.count(qHash(QByteArrayView(text, length))) > 0;
    };
    qint64 parts = 0;
    bool inHeader = true;          // the header of the mail, of a part or of a mail in a part
    bool inContentType = false;    // the field being read is Content-Type (with its folded lines)
    QByteArray contentType;
    QByteArray partType;           // the type the header declared so far
    const auto endField = [&] {
        if (!inContentType)
            return;
        inContentType = false;
        const ContentType declaredType = contentTypeOf(contentType);
        contentType.clear();
        partType = declaredType.type;
        if (partType.startsWith("multipart/")) {
            for (const QByteArray& boundary : declaredType.boundaries)
                boundaries.insert(qHash(QByteArrayView(boundary)));
        }
    };
    eachLine(raw, [&](const char* line, qsizetype length, qsizetype whole) {
        // A boundary line, wherever it stands: its part ends the header or body before it.
        if (length > 2 && line[0] == '-' && line[1] == '-') {
            if (length > 4 && line[length - 2] == '-' && line[length - 1] == '-' && declared(line + 2, length - 4)) {
                endField();
                inHeader = false;  // what follows the closing line belongs to the enclosing part
                partType.clear();
                return;
            }
            if (declared(line + 2, length - 2)) {
                endField();
                ++parts;
                inHeader = true;
                partType.clear();
                return;
            }
        }
        if (!inHeader)
            return;
        // The header ends at an empty line; one of blanks continues the field before it.
        if (whole == 0 || (whole == 1 && line[0] == '\r')) {
            endField();
            // A mail carried in the part: its own header follows.
            if (partType.startsWith("message/")) {
                ++parts;
                partType.clear();
            } else {
                inHeader = false;
            }
            return;
        }
        if (line[0] == ' ' || line[0] == '\t') {
            if (inContentType)
                contentType.append(' ').append(line, length);
            return;
        }
        endField();
        const qsizetype colon = QByteArrayView(line, length).indexOf(':');
        if (colon >= 0 && QByteArrayView(line, colon).trimmed().compare("Content-Type", Qt::CaseInsensitive) == 0) {
            inContentType = true;
            contentType = QByteArray(line + colon + 1, length - colon - 1);
        }
    });
    return parts;
}

ReceivedMail parseMail(const QByteArray& raw)
{
    gmime::ensureInitialised();
    if (const qint64 parts = countMailParts(raw); parts > MaxMailParts) {
        const QLocale german(QLocale::German);
        throw Error(QStringLiteral("Die Mail besteht aus %1 Teilen; gelesen werden Mails mit höchstens %2 Teilen.")
                        .arg(german.toString(parts), german.toString(MaxMailParts)));
    }

    Ref<GMimeStream> stream = gmime::streamFromBytes(raw);
    Ref<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    Ref<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
    if (!message)
        throw Error(QStringLiteral("Die Mail kann nicht gelesen werden."));

    ReceivedMail mail;
    mail.subject = exactSubject(message.get());
    const QList<MailAddress> from = mailboxesOf(g_mime_message_get_from(message.get()));
    if (!from.isEmpty())
        mail.from = from.first();
    mail.to = mailboxesOf(g_mime_message_get_to(message.get()));
    if (GDateTime* date = g_mime_message_get_date(message.get()))
        mail.date = QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(date));
    // The header alone (as the mailbox lists it) has no parts to check.
    if (!hasBody(raw))
        return mail;
    Collected collected{&mail, closedBoundaries(message.get(), raw), {}};
    g_mime_message_foreach(message.get(), collectPart, &collected);
    if (!collected.problem.isEmpty())
        throw Error(collected.problem);
    return mail;
}

} // namespace qel
