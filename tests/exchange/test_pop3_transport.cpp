// Reading a real POP3 mailbox on 127.0.0.1 (dovecot over implicit TLS, as on port 995) with
// a certificate the test makes: list, read, save attachments, delete.

#include "MailTestServers.h"

#include "exchange/mail/AttachmentSaver.h"
#include "exchange/mail/MailServerChecks.h"
#include "exchange/mail/MimeComposer.h"
#include "exchange/mail/MimeParser.h"
#include "exchange/mail/Pop3Mailbox.h"

#include "foundation/core/Error.h"
#include "foundation/interaction/ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

using test::Pop3TestServer;

#define START_OR_SKIP(server)                                                                            \
    do {                                                                                                 \
        const QString why = (server).start();                                                            \
        if (!why.isEmpty())                                                                              \
            GTEST_SKIP() << "POP3-Testserver nicht verfügbar, Test übersprungen / skipped: " << why.toStdString(); \
    } while (false)

const QString kMarker = QStringLiteral("QEL_XML_DP");

QByteArray packageBytes()
{
    QByteArray bytes("PK\x03\x04");
    for (int i = 0; i < 3000; ++i)
        bytes.append(static_cast<char>((i * 37) % 256));
    bytes.append("\r\n.\r\n");
    return bytes;
}

// A package mail as another installation's mail program might have written it, with a
// folder in the attachment's name.
QByteArray foreignPackageMail(const QByteArray& content)
{
    return "From: Verband <verband@example.org>\r\n"
           "To: kassierer@gartenverein.example\r\n"
           "Subject: QEL_XML_DP\r\n"
           "MIME-Version: 1.0\r\n"
           "Content-Type: multipart/mixed; boundary=\"grenze\"\r\n"
           "\r\n"
           "--grenze\r\n"
           "Content-Type: text/plain; charset=utf-8\r\n"
           "\r\n"
           "Paket anbei.\r\n"
           "--grenze\r\n"
           "Content-Type: application/zip\r\n"
           "Content-Disposition: attachment; filename*=UTF-8''..%2F..%2FPaket%20M%C3%A4rz.zip\r\n"
           "Content-Transfer-Encoding: base64\r\n"
           "\r\n"
           + content.toBase64(QByteArray::Base64Encoding) +
           "\r\n"
           "--grenze--\r\n";
}

QByteArray plainMail(const QByteArray& subject)
{
    return "From: jemand@example.org\r\nTo: kassierer@gartenverein.example\r\nSubject: " + subject
           + "\r\n\r\nNur Text.\r\n";
}

MailServerSettings settingsFor(const Pop3TestServer& server)
{
    MailServerSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = server.port();
    s.user = Pop3TestServer::user();
    s.password = Pop3TestServer::password();
    s.tls = TlsMode::Implicit;
    s.caFile = server.caFile();
    s.timeoutSeconds = 10;
    return s;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<fehlt>");
}

TEST(Pop3Transport, ReadSaveAttachmentsAndDelete)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString packageFolder = work.filePath(QStringLiteral("XML"));
    ASSERT_TRUE(QDir().mkpath(packageFolder));
    QFile old(packageFolder + QStringLiteral("/Paket März.zip"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("altes Paket");
    old.close();

    // The third mail comes from our own composer, with an attachment of the same name.
    const QString ownFile = work.filePath(QStringLiteral("Paket März.zip"));
    QFile own(ownFile);
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("eigenes Paket\n.\n");
    own.close();
    OutgoingMail composed;
    composed.from = {QStringLiteral("Gartenfreunde Süd"), QStringLiteral("kasse@sued.example")};
    composed.to = {{QString(), Pop3TestServer::user()}};
    composed.subject = kMarker;
    composed.body = QStringLiteral("Automatisch erzeugte Mail.");
    composed.attachments = {ownFile};

    Pop3TestServer server;
    server.deliver(foreignPackageMail(packageBytes()));
    server.deliver(plainMail("QEL_XML_DP ")); // marker with a blank: stays
    server.deliver(composeMail(composed));
    server.deliver(plainMail("qel_xml_dp")); // lower case: stays
    START_OR_SKIP(server);

    QStringList received;
    {
        Pop3Mailbox mailbox(settingsFor(server));
        ASSERT_EQ(mailbox.count(), 4);
        for (const Pop3Mailbox::Entry& entry : mailbox.messages()) {
            if (parseMail(mailbox.header(entry.number)).subject != kMarker)
                continue;
            const ReceivedMail mail = parseMail(mailbox.retrieve(entry.number));
            for (const MailAttachment& attachment : mail.attachments)
                received << QFileInfo(saveAttachment(attachment, packageFolder)).fileName();
            mailbox.remove(entry.number);
        }
        mailbox.close();
    }

    EXPECT_EQ(received, (QStringList{QStringLiteral("Paket März (2).zip"), QStringLiteral("Paket März (3).zip")}));
    EXPECT_EQ(readAll(packageFolder + QStringLiteral("/Paket März.zip")), QByteArray("altes Paket"));
    EXPECT_EQ(readAll(packageFolder + QStringLiteral("/Paket März (2).zip")), packageBytes());
    EXPECT_EQ(readAll(packageFolder + QStringLiteral("/Paket März (3).zip")), QByteArray("eigenes Paket\n.\n"));
    EXPECT_EQ(QDir(packageFolder).entryList(QDir::Files).size(), 3);
    EXPECT_EQ(QDir(work.path()).entryList(QDir::Files), QStringList{QStringLiteral("Paket März.zip")});

    // The two package mails are gone from the server, the others are untouched.
    EXPECT_EQ(server.storedMailCount(), 2);
    Pop3Mailbox again(settingsFor(server));
    ASSERT_EQ(again.count(), 2);
    EXPECT_EQ(parseMail(again.header(1)).subject, QStringLiteral("QEL_XML_DP "));
    EXPECT_EQ(parseMail(again.header(2)).subject, QStringLiteral("qel_xml_dp"));
    EXPECT_THROW(again.retrieve(3), Error);
}

TEST(Pop3Transport, UnknownNumberIsRefusedAndMarksTakeEffectAtTheEnd)
{
    Pop3TestServer server;
    server.deliver(plainMail("QEL_XML_DP"));
    server.deliver(plainMail("Hallo"));
    START_OR_SKIP(server);
    {
        Pop3Mailbox mailbox(settingsFor(server));
        mailbox.remove(1);
        EXPECT_THROW(mailbox.remove(7), Error); // no such mail: refused before asking the server
        EXPECT_EQ(server.storedMailCount(), 2) << "deleted before the session ended";
    }
    EXPECT_EQ(server.storedMailCount(), 1);
}

TEST(Pop3Transport, ServerWhoseCertificateDoesNotVerifyIsRefused)
{
    Pop3TestServer server;
    server.deliver(plainMail("QEL_XML_DP"));
    START_OR_SKIP(server);
    MailServerSettings s = settingsFor(server);
    s.caFile.clear();
    try {
        Pop3Mailbox mailbox(s);
        ADD_FAILURE() << "logged in to an unverified server";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Zertifikat"))) << e.message().toStdString();
    }
    EXPECT_EQ(server.storedMailCount(), 1);
}

TEST(Pop3Transport, SettingsDialogButton)
{
    Pop3TestServer server;
    START_OR_SKIP(server);
    using Kind = ScriptedPrompter::MessageKind;
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);

    EXPECT_TRUE(TestPOP3Connection(settingsFor(server)));
    EXPECT_EQ(prompter.lastMessage(), (ScriptedPrompter::Message{Kind::Information, QStringLiteral("Verbindung ok!")}));

    MailServerSettings bad = settingsFor(server);
    bad.password = QStringLiteral("falsch");
    EXPECT_FALSE(TestPOP3Connection(bad));
    EXPECT_EQ(prompter.lastMessage().kind, Kind::Error);
    EXPECT_TRUE(prompter.lastMessage().text.startsWith(QStringLiteral("Verbindung fehlgeschlagen!, \n")));
    EXPECT_TRUE(prompter.lastMessage().text.contains(QStringLiteral("Anmeldung abgelehnt")))
        << prompter.lastMessage().text.toStdString();
}

} // namespace
} // namespace qel
