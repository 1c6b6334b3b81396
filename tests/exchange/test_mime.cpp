/*
 * Tests reading and writing of mails. parseMail turns raw mail bytes into a ReceivedMail with
 * decoded subject, addresses, date, plain-text body and attachments. decodeHeaderText decodes
 * header text. countMailParts counts parts on the raw text, so mails with too many parts are
 * refused before they are built. composeMail writes an OutgoingMail as 7-bit mail text with CR LF
 * line ends. The composer tests feed composeMail's output back into parseMail, so each side is
 * checked against the other.
 */
#include "exchange/mail/HeaderText.h"
#include "exchange/mail/MimeComposer.h"
#include "exchange/mail/MimeParser.h"

#include "foundation/core/Error.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "support/FinishedWithin.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

// Gives four runs of all 256 byte values, then dot and line-end sequences: 1,024 plus 11 makes
// 1,035 bytes. Any encoding step that drops or alters a byte, or treats a leading dot or a lone CR
// or LF specially, shows up when the content is compared.
QByteArray allByteValues()
{
    QByteArray bytes;
    for (int round = 0; round < 4; ++round)
        for (int b = 0; b < 256; ++b)
            bytes.append(static_cast<char>(b));
    bytes.append("\r\n.\r\n..\n.\n\r");
    return bytes;
}

// An ASSERT in a void helper only returns from the helper; the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A mail as other programs write it: Latin-1 encoded words, a quoted-printable Latin-1 body
// beside an HTML alternative, an RFC 2231 file name with a folder in it, a part named only
// in its Content-Type.
QByteArray foreignMail(const QByteArray& zipBytes)
{
    // The text before the first boundary is preamble and must not reach mail.body.
    QByteArray raw =
        "Return-Path: <absender@example.org>\r\n"
        "From: =?UTF-8?B?SsO2cmcgTcO8bGxlcg==?= <absender@example.org>\r\n"
        "To: Kasse <kasse@verein.example>, vorstand@verein.example\r\n"
        "Subject: =?ISO-8859-1?Q?Gr=FC=DFe_aus_dem_Verein?=\r\n"
        "Date: Tue, 05 Mar 2024 10:15:00 +0100\r\n"
        "MIME-Version: 1.0\r\n"
        "Content-Type: multipart/mixed; boundary=\"aussen\"\r\n"
        "\r\n"
        "Vorspann, den niemand liest.\r\n"
        "--aussen\r\n"
        "Content-Type: multipart/alternative; boundary=\"innen\"\r\n"
        "\r\n"
        "--innen\r\n"
        "Content-Type: text/plain; charset=iso-8859-1\r\n"
        "Content-Transfer-Encoding: quoted-printable\r\n"
        "\r\n"
        "Sch=F6ne Gr=FC=DFe,\r\n"
        "eine sehr lange Zeile, die weich umbrochen=\r\n"
        " wurde.\r\n"
        "--innen\r\n"
        "Content-Type: text/html; charset=utf-8\r\n"
        "\r\n"
        "<p>HTML</p>\r\n"
        "--innen--\r\n"
        "--aussen\r\n"
        "Content-Type: application/zip\r\n"
        "Content-Disposition: attachment;\r\n"
        " filename*=UTF-8''..%2F..%2FPaket%20M%C3%A4rz.zip\r\n"
        "Content-Transfer-Encoding: base64\r\n"
        "\r\n";
    // toBase64 gives one unbroken line: 1,035 bytes are 345 groups of three, so 1,380 characters
    // with no padding.
    raw += zipBytes.toBase64(QByteArray::Base64Encoding);
    raw +=
        "\r\n"
        "--aussen\r\n"
        "Content-Type: text/plain; name=\"liste.txt\"\r\n"
        "Content-Transfer-Encoding: 7bit\r\n"
        "\r\n"
        "Zeile 1\r\n"
        "--aussen--\r\n";
    return raw;
}

TEST(MimeParser, DecodesWhatOtherMailProgramsWrite)
{
    const QByteArray zip = allByteValues();
    const ReceivedMail mail = parseMail(foreignMail(zip));

    EXPECT_EQ(mail.subject, QStringLiteral("Grüße aus dem Verein"));
    EXPECT_EQ(mail.from, (MailAddress{QStringLiteral("Jörg Müller"), QStringLiteral("absender@example.org")}));
    EXPECT_EQ(mail.to, (QList<MailAddress>{{QStringLiteral("Kasse"), QStringLiteral("kasse@verein.example")},
                                           {QString(), QStringLiteral("vorstand@verein.example")}}));
    // The date is compared as a moment with its +01:00 offset.
    EXPECT_EQ(mail.date, QDateTime::fromString(QStringLiteral("2024-03-05T10:15:00+01:00"), Qt::ISODate));
    // The line break before a boundary belongs to the boundary.
    EXPECT_EQ(mail.body, QStringLiteral("Schöne Grüße,\neine sehr lange Zeile, die weich umbrochen wurde."));

    ASSERT_EQ(mail.attachments.size(), 2);
    // The decoded name keeps its ../../ folder part; the parser reports it as sent.
    EXPECT_EQ(mail.attachments[0].fileName, QStringLiteral("../../Paket März.zip"));
    EXPECT_EQ(mail.attachments[0].mimeType, QStringLiteral("application/zip"));
    EXPECT_EQ(mail.attachments[0].content, zip);
    EXPECT_EQ(mail.attachments[1].fileName, QStringLiteral("liste.txt"));
    // The part named only in its Content-Type still counts as an attachment. Its content ends
    // before the CR LF that belongs to the closing boundary.
    EXPECT_EQ(mail.attachments[1].content, QByteArray("Zeile 1"));
}

TEST(HeaderText, EncodedWordsAsMailProgramsSplitThem)
{
    // Blanks between two encoded words are dropped, but those between an encoded word and plain
    // text are kept. A character split over two base64 words is joined from its bytes. The unknown
    // encoding X stays literal, and a language tag after the charset is accepted. Raw 8-bit text
    // is read as UTF-8 where it is valid and as Latin-1 otherwise.
    const struct {
        const char* raw;
        const char* text;
    } cases[] = {
        {"QEL_XML_DP", "QEL_XML_DP"},
        {"QEL_XML_DP ", "QEL_XML_DP "},
        {"=?UTF-8?B?w6TDtsO8?= =?UTF-8?B?IMOf?=", "äöü ß"}, // padded word, then another
        {"=?UTF-8?B?w6Q=?=  =?UTF-8?B?w7Y=?=", "äö"},
        {"=?UTF-8?B?ww==?= =?UTF-8?B?pA==?=", "ä"}, // one character's bytes split over two words
        {"=?ISO-8859-1?Q?Gr=FC=DFe_aus?= dem =?utf-8?q?Verein_=E2=80=93_S=C3=BCd?=", "Grüße aus dem Verein – Süd"},
        {"=?iso-8859-15?q?=A4?= =?UTF-8*de?Q?=C3=A4?=", "€ä"},
        {"Re: =?UTF-8?Q?Gr=C3=BC=C3=9Fe?= x", "Re: Grüße x"},
        {"=?UTF-8?X?abc?=", "=?UTF-8?X?abc?="},
        {"Gr\xc3\xbc\xc3\x9f e", "Grüß e"}, // raw UTF-8
        {"Gr\xfc\xdf e", "Grüß e"},         // raw Latin-1
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeHeaderText(QByteArray(c.raw)), QString::fromUtf8(c.text)) << c.raw;
}

TEST(MimeParser, HeaderAloneGivesSubjectWithoutParts)
{
    const QByteArray raw = foreignMail("x");
    // Cuts the mail right after the blank line that ends the header; the +4 keeps the CR LF CR LF
    // itself.
    const ReceivedMail mail = parseMail(raw.left(raw.indexOf("\r\n\r\n") + 4));
    EXPECT_EQ(mail.subject, QStringLiteral("Grüße aus dem Verein"));
    EXPECT_TRUE(mail.attachments.isEmpty());
}

TEST(MimeParser, ATruncatedMailOrABrokenAttachmentIsReportedNotDropped)
{
    const QByteArray zip = allByteValues();
    const QByteArray whole = foreignMail(zip);
    const QByteArray encoded = zip.toBase64();
    const qsizetype attachmentAt = whole.indexOf(encoded);
    ASSERT_GT(attachmentAt, 0);

    QByteArray badBase64 = whole;
    // Offset 40 lies inside the 1,380-character base64 line, so four of its characters are
    // replaced by characters outside the base64 alphabet.
    badBase64.replace(attachmentAt + 40, 4, "*!#%");
    QByteArray shortBase64 = whole;
    // Removing one character leaves 1,379 characters, which is not a multiple of 4.
    shortBase64.remove(attachmentAt + 41, 1);  // a character lost: the attachment would come out wrong
    const struct {
        const char* what;
        QByteArray raw;
    } cases[] = {
        {"cut off inside the attachment", whole.left(attachmentAt + encoded.size() / 2)},
        {"cut off after the attachment, before the closing boundary", whole.left(whole.indexOf("--aussen\r\nContent-Type: text/plain; name"))},
        {"cut off inside the inner alternative", whole.left(whole.indexOf("--innen\r\nContent-Type: text/html"))},
        {"characters that are no base64", badBase64},
        {"base64 of a wrong length", shortBase64},
    };
    // Each case must throw an Error whose message says unvollständig or beschädigt; getting any
    // mail back counts as a failure.
    for (const auto& c : cases) {
        try {
            const ReceivedMail mail = parseMail(c.raw);
            ADD_FAILURE() << c.what << ": read with " << mail.attachments.size() << " attachments";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("unvollständig")) || e.message().contains(QStringLiteral("beschädigt")))
                << c.what << ": " << e.message().toStdString();
        }
    }
    // Whole, the same mail reads, and so does its header alone.
    EXPECT_EQ(parseMail(whole).attachments.size(), 2);
    // A cut exactly at the end of the header is accepted, unlike the cuts inside the body above.
    EXPECT_NO_THROW(parseMail(whole.left(whole.indexOf("\r\n\r\n") + 4)));
}

// Multiparts nested under one boundary, each opening the next: a search of the whole mail per
// multipart took 73 s for 2 MB. Reading takes time in proportion to the mail's size (here
// under a second, most of it GMime's); the bound of ten seconds catches only a hang-like time.
// Nested up to the bound of parts they are read; 2 MB of them (tens of thousands of parts) are
// refused with their count before GMime builds them.
TEST(MimeParser, NestedMultipartsOfOneBoundaryAreReadInTimeProportionalToTheirSize)
{
    // Builds a mail of `levels` nested multiparts that all declare the same boundary b, with a zip
    // attachment at the bottom. No closing line is added; the cases add it where they need one.
    const auto nested = [](qint64 levels) {
        QByteArray mail = "From: verband@example.org\r\nSubject: QEL_XML_DP\r\nMIME-Version: 1.0\r\n"
                          "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n";
        for (qint64 i = 0; i < levels; ++i)
            mail += "--b\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n";
        mail += "--b\r\nContent-Type: application/zip\r\nContent-Disposition: attachment; filename=\"QELP1_250101.zip\"\r\n"
                "Content-Transfer-Encoding: base64\r\n\r\n" + QByteArray("PK-Inhalt").toBase64() + "\r\n";
        return mail;
    };
    const QByteArray level = "--b\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n";
    // Each level line is 52 bytes, so 2,097,152 / 52 gives 40,329 in integer division. Adding one
    // makes 40,330 levels, just over 2 MB.
    const qint64 twoMegabytes = 2 * 1024 * 1024 / level.size() + 1;
    // The count in the refusal is levels plus one, because the zip part is counted with the nested
    // multiparts. MaxMailParts - 1 levels therefore give exactly MaxMailParts parts, the bound
    // itself.
    const struct {
        const char* what;
        QByteArray raw;
        QString outcome;
    } cases[] = {
        {"as deep as parts are read, closed", nested(MaxMailParts - 1) + "--b--\r\n", QStringLiteral("QELP1_250101.zip: PK-Inhalt")},
        {"as deep, cut off before its closing line", nested(MaxMailParts - 1),
         QStringLiteral("Die Mail ist unvollständig: sie bricht vor dem Ende ihrer Teile ab.")},
        {"2 MB deep", nested(twoMegabytes) + "--b--\r\n",
         QStringLiteral("Die Mail besteht aus %1 Teilen; gelesen werden Mails mit höchstens 1.000 Teilen.")
             .arg(QLocale(QLocale::German).toString(twoMegabytes + 1))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray raw = c.raw;
        // The lambda turns both outcomes into one string: the attachment names and contents joined
        // by |, or the Error's message.
        const std::optional<QString> outcome = test::FinishedWithin<QString>(std::chrono::seconds(10), [raw] {
            try {
                QStringList files;
                for (const MailAttachment& attachment : parseMail(raw).attachments)
                    files << attachment.fileName + QStringLiteral(": ") + QString::fromLatin1(attachment.content);
                return files.join(QLatin1Char('|'));
            } catch (const Error& failure) {
                return failure.message();
            }
        });
        ASSERT_TRUE(outcome.has_value()) << "still reading after ten seconds";
        EXPECT_EQ(*outcome, c.outcome);
    }
}

// GMime builds every part of a mail before it can be asked about one, a mail of 400,000 empty
// parts in 60 times its size: the parts are counted on the text first, as GMime would build
// them, and a mail of more than 1,000 is refused naming the count. Boundary lines that no
// multipart declares (a text quoting one) are no parts; a boundary split or encoded in the
// header's other form is one, and so is a mail carried in a mail.
TEST(MimeParser, PartsAreCountedBeforeTheMailIsBuiltAndTooManyRefused)
{
    const QByteArray head = "From: verband@example.org\r\nSubject: QEL_XML_DP\r\nMIME-Version: 1.0\r\n";
    const QByteArray text = "Content-Type: text/plain; charset=utf-8\r\n\r\nPaket anbei.\r\n";
    const QByteArray archive = "Content-Type: application/zip\r\nContent-Disposition: attachment; "
                               "filename=\"QELP1_250101.zip\"\r\nContent-Transfer-Encoding: base64\r\n\r\nUEstSW5oYWx0\r\n";
    // Each empty part is 36 bytes, so 400,000 of them make the 14.4 MB named in the case; 1,000
    // parts are the bound itself and 1,001 one over it.
    const auto manyParts = [&](int parts) {
        QByteArray mail = head + "Content-Type: multipart/mixed; boundary=\"gg\"\r\n\r\n";
        for (int i = 0; i < parts; ++i)
            mail += "--gg\r\nContent-Type: text/plain\r\n\r\n\r\n";
        return mail + "--gg--\r\n";
    };
    // The part counts leave out the top level. The alternative case has four: two under aussen and
    // two under innen. The carried mail has five: two under g, the carried mail's own multipart
    // and its two parts, yet none of its attachments is returned.
    const struct {
        const char* what;
        QByteArray raw;
        qint64 parts;
        int attachments;  // read; -1: refused
    } cases[] = {
        {"a text mail", head + text, 0, 0},
        {"a package mail of one archive",
         head + "Content-Type: multipart/mixed; boundary=\"g\"\r\n\r\n--g\r\n" + text + "--g\r\n" + archive + "--g--\r\n", 2, 1},
        {"a text and its HTML form beside the archive, blanks after the boundary lines",
         head + "Content-Type: multipart/mixed;\r\n boundary=aussen\r\n\r\nVorspann\r\n--aussen  \r\n"
                "Content-Type: multipart/alternative; boundary=\"innen\"\r\n\r\n--innen\r\n" + text
             + "--innen\r\nContent-Type: text/html\r\n\r\n<p>Paket anbei.</p>\r\n--innen--\r\n--aussen\r\n" + archive
             + "--aussen--\r\n",
         4, 1},
        {"a mail carried in the mail",
         head + "Content-Type: multipart/mixed; boundary=\"g\"\r\n\r\n--g\r\n" + text
             + "--g\r\nContent-Type: message/rfc822\r\n\r\n" + head
             + "Content-Type: multipart/mixed; boundary=\"h\"\r\n\r\n--h\r\n" + text + "--h\r\n" + archive + "--h--\r\n--g--\r\n",
         5, 0},
        {"a boundary split and encoded",
         head + "Content-Type: multipart/mixed; boundary*0=\"gr\"; boundary*1*=%C3%BCn\r\n\r\n--gr\xC3\xBCn\r\n" + text
             + "--gr\xC3\xBCn\r\n" + archive + "--gr\xC3\xBCn--\r\n",
         2, 1},
        {"boundary lines quoted in a text",
         head + text + "--g\r\n--gg\r\n--g--\r\n", 0, 0},
        {"1,000 empty parts", manyParts(1000), 1000, 0},
        {"1,001 empty parts", manyParts(1001), 1001, -1},
        {"400,000 empty parts (14.4 MB)", manyParts(400000), 400000, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Counting works on the raw bytes alone and is checked for every case, read or refused.
        EXPECT_EQ(countMailParts(c.raw), c.parts);
        try {
            const ReceivedMail mail = parseMail(c.raw);
            EXPECT_EQ(mail.attachments.size(), c.attachments);
            if (c.attachments == 1) {
                EXPECT_EQ(mail.attachments.first().content, QByteArray("PK-Inhalt"));
            }
        } catch (const Error& refused) {
            EXPECT_EQ(c.attachments, -1) << refused.message().toStdString();
            // The German locale groups thousands with a dot, so 1001 appears as 1.001 and 400000
            // as 400.000, in line with the fixed 1.000.
            EXPECT_EQ(refused.message(), QStringLiteral("Die Mail besteht aus %1 Teilen; gelesen werden Mails mit höchstens "
                                                        "1.000 Teilen.").arg(QLocale(QLocale::German).toString(c.parts)));
        }
    }
}

class MimeComposerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Sets up one binary file of all byte values and one UTF-8 text with a non-ASCII name and
        // a line that starts with a dot.
        m_binary = m_dir.filePath(QStringLiteral("Paket_Vereinsdaten.zip"));
        m_text = m_dir.filePath(QStringLiteral("Übersicht März 2024.txt"));
        writeFile(m_binary, allByteValues());
        writeFile(m_text, QStringLiteral("Größe: 12 m²\n.Punktzeile").toUtf8());

        m_mail.from = {QStringLiteral("Gartenfreunde Süd e.V."), QStringLiteral("kasse@sued.example")};
        m_mail.to = {{QStringLiteral("Jörg Müller"), QStringLiteral("jm@example.org")},
                     {QString(), QStringLiteral("vorstand@verband.example")}};
        m_mail.cc = {{QString(), QStringLiteral("kopie@verband.example")}};
        m_mail.bcc = {{QString(), QStringLiteral("geheim@verband.example")}};
        m_mail.subject = QStringLiteral("Datenaustausch für Gärten – Größe ÄÖÜ äöü ß");
        // The body has CR LF line ends, a line that starts with a dot and a 120-character line,
        // longer than the 76 characters a quoted-printable line may hold.
        m_mail.body = QStringLiteral("Sehr geehrte Damen und Herren,\r\n\r\nÄnderungen für größere Gärten.\r\n"
                                     ".Zeile mit Punkt\r\n")
                      + QString(120, QLatin1Char('x')) + QStringLiteral("\r\n");
        m_mail.attachments = {m_binary, m_text};
    }

    QTemporaryDir m_dir;
    QString m_binary;
    QString m_text;
    OutgoingMail m_mail;
};

TEST_F(MimeComposerTest, WireFormIsSevenBitWithCrLfAndNoBlindCopyHeader)
{
    m_mail.requestReadReceipt = true;
    const QByteArray raw = composeMail(m_mail);

    // Every byte must be below 128, and every CR and LF must come as a pair, so the text can go
    // out as 7-bit SMTP data unchanged.
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(raw[i]);
        ASSERT_LT(ch, 128) << "8-bit byte at " << i;
        if (ch == '\n') {
            ASSERT_TRUE(i > 0 && raw[i - 1] == '\r') << "bare LF at " << i;
        }
        if (ch == '\r') {
            ASSERT_TRUE(i + 1 < raw.size() && raw[i + 1] == '\n') << "bare CR at " << i;
        }
    }
    const QByteArray header = raw.left(raw.indexOf("\r\n\r\n"));
    // The subject may be folded over continuation lines that start with a blank; it must contain a
    // UTF-8 encoded word in B or Q form.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("(?mi)^Subject: .*(\\r\\n .*)*=\\?utf-8\\?[bq]\\?"))
                    .match(QString::fromLatin1(header))
                    .hasMatch())
        << header.constData();
    EXPECT_FALSE(header.toLower().contains("\nbcc:"));
    // The Bcc recipient appears nowhere, neither in the header nor in the body.
    EXPECT_FALSE(raw.contains("geheim@verband.example"));
    // The read receipt goes to the sender address, with or without angle brackets.
    EXPECT_TRUE(header.contains("\r\nDisposition-Notification-To: kasse@sued.example\r\n")
                || header.contains("\r\nDisposition-Notification-To: <kasse@sued.example>\r\n"));
    EXPECT_TRUE(raw.contains("Content-Transfer-Encoding: quoted-printable"));
    // Both attachments go out as base64, the text file too, while the body goes out as
    // quoted-printable.
    EXPECT_EQ(raw.count("Content-Transfer-Encoding: base64"), 2);
    // The non-ASCII file name is written in RFC 2231 form, as percent-encoded UTF-8.
    EXPECT_TRUE(raw.contains("filename*=UTF-8''%C3%9Cbersicht%20M%C3%A4rz%202024.txt")) << raw.constData();
}

TEST_F(MimeComposerTest, ReadsBackAsItWasMeant)
{
    const ReceivedMail back = parseMail(composeMail(m_mail));
    EXPECT_EQ(back.subject, m_mail.subject);
    EXPECT_EQ(back.from, m_mail.from);
    EXPECT_EQ(back.to, m_mail.to);
    QString body = m_mail.body;
    // The body is read back with LF line ends, so the expected text has its CR LF pairs converted
    // first.
    EXPECT_EQ(back.body, body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    ASSERT_EQ(back.attachments.size(), 2);
    EXPECT_EQ(back.attachments[0].fileName, QStringLiteral("Paket_Vereinsdaten.zip"));
    EXPECT_EQ(back.attachments[0].mimeType, QStringLiteral("application/zip"));
    EXPECT_EQ(back.attachments[0].content, allByteValues());
    EXPECT_EQ(back.attachments[1].fileName, QStringLiteral("Übersicht März 2024.txt"));
    EXPECT_EQ(back.attachments[1].content, QStringLiteral("Größe: 12 m²\n.Punktzeile").toUtf8());
}

TEST_F(MimeComposerTest, HeaderTextsCannotAddHeaders)
{
    // CR LF in the subject and in a display name must not start new header lines.
    m_mail.subject = QStringLiteral("Betreff\r\nBcc: opfer@example.org");
    m_mail.to = {{QStringLiteral("Name\r\nX-Evil: 1"), QStringLiteral("jm@example.org")}};
    const QByteArray raw = composeMail(m_mail);
    const QByteArray header = raw.left(raw.indexOf("\r\n\r\n"));
    EXPECT_FALSE(header.contains("\r\nBcc:"));
    EXPECT_FALSE(header.contains("\r\nX-Evil:"));
    // Reading back gives two blanks where the CR LF stood, with the rest of the text kept on one
    // line.
    EXPECT_EQ(parseMail(raw).subject, QStringLiteral("Betreff  Bcc: opfer@example.org"));
}

TEST_F(MimeComposerTest, RefusesUnusableAddressAndMissingAttachment)
{
    OutgoingMail badAddress = m_mail;
    badAddress.cc = {{QString(), QStringLiteral("kein-at-zeichen")}};
    // One bad address in cc alone is enough to refuse the whole mail.
    EXPECT_THROW(composeMail(badAddress), Error);

    OutgoingMail missing = m_mail;
    missing.attachments.append(m_dir.filePath(QStringLiteral("fehlt.zip")));
    try {
        composeMail(missing);
        ADD_FAILURE() << "missing attachment accepted";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("fehlt.zip")));
    }
}

} // namespace
} // namespace qel
