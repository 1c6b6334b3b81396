/*
 * Turns raw header bytes that contain RFC 2047 encoded words into a QString. decodeHeaderText
 * finds each word with a regular expression and decodes its B or Q payload through decodeWord. It
 * gathers consecutive words of one charset into a run and converts the run through convertCharset
 * when the charset changes or plain text comes between. Text outside the words goes through
 * plainText.
 */
#include "exchange/mail/HeaderText.h"

#include <glib.h>

#include <QRegularExpression>
#include <QStringDecoder>

#include <cctype>

namespace qel {

namespace {

// Strict UTF-8 comes first; any invalid sequence makes the whole input fall back to Latin-1, which
// accepts every byte.
QString plainText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// Bytes in a named charset to Unicode; unknown charsets are read like plain text.
QString convertCharset(const QByteArray& bytes, QByteArray charset)
{
    // RFC 2231 allows a language after "*": "utf-8*de".
    const qsizetype star = charset.indexOf('*');
    if (star >= 0)
        charset.truncate(star);
    gsize written = 0;
    GError* error = nullptr;
    gchar* converted = g_convert(bytes.constData(), bytes.size(), "UTF-8", charset.constData(), nullptr, &written, &error);
    // g_convert returns null for an unknown charset or for bytes invalid in it; the error must
    // still be freed, and the bytes are then read like text outside encoded words.
    if (!converted) {
        g_clear_error(&error);
        return plainText(bytes);
    }
    const QString text = QString::fromUtf8(converted, static_cast<qsizetype>(written));
    g_free(converted);
    return text;
}

QByteArray decodeWord(char encoding, const QByteArray& payload)
{
    if (encoding == 'B' || encoding == 'b')
        return QByteArray::fromBase64(payload);
    // Q encoding: "Hallo_Welt" gives "Hallo Welt" and "=41" gives the byte 0x41; an "=" not
    // followed by two hex digits stays as it is.
    QByteArray bytes;
    for (qsizetype i = 0; i < payload.size(); ++i) {
        const char ch = payload[i];
        if (ch == '_') {
            bytes.append(' ');
        } else if (ch == '=' && i + 2 < payload.size() && std::isxdigit(static_cast<unsigned char>(payload[i + 1]))
                   && std::isxdigit(static_cast<unsigned char>(payload[i + 2]))) {
            bytes.append(static_cast<char>(payload.mid(i + 1, 2).toInt(nullptr, 16)));
            i += 2;
        } else {
            bytes.append(ch);
        }
    }
    return bytes;
}

bool onlyWhitespace(const QByteArray& text)
{
    for (const char ch : text) {
        if (ch != ' ' && ch != '\t')
            return false;
    }
    return true;
}

} // namespace

QString decodeHeaderText(const QByteArray& text)
{
    static const QRegularExpression word(QStringLiteral("=\\?([^?\\s]+)\\?([bBqQ])\\?([^?\\s]*)\\?="));
    // Works on the Latin-1 view so that offsets are byte offsets.
    const QString view = QString::fromLatin1(text);
    QString result;
    QByteArray runCharset;
    QByteArray runBytes;
    auto flushRun = [&] {
        if (!runCharset.isEmpty())
            result += convertCharset(runBytes, runCharset);
        runCharset.clear();
        runBytes.clear();
    };

    qsizetype position = 0;
    bool afterWord = false;
    QRegularExpressionMatchIterator it = word.globalMatch(view);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QByteArray between = text.mid(position, match.capturedStart() - position);
        // Only blanks and tabs between two encoded words are dropped; any other text ends the
        // current run and is kept.
        if (!(afterWord && onlyWhitespace(between))) {
            flushRun();
            result += plainText(between);
        }
        const QByteArray charset = match.captured(1).toLatin1().toLower();
        const QByteArray bytes = decodeWord(match.captured(2).at(0).toLatin1(), match.captured(3).toLatin1());
        // Charsets are compared lower-cased, so "UTF-8" and "utf-8" words join into one run before
        // converting.
        if (charset != runCharset)
            flushRun();
        runCharset = charset;
        runBytes += bytes;
        position = match.capturedEnd();
        afterWord = true;
    }
    flushRun();
    result += plainText(text.mid(position));
    return result;
}

} // namespace qel
