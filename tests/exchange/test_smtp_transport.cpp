// Sending against a real SMTP server on 127.0.0.1 (python3-aiosmtpd), plain, with STARTTLS and
// with implicit TLS, each with a certificate the test makes.

#include "MailTestServers.h"

#include "exchange/mail/MailServerChecks.h"
#include "exchange/mail/SmtpSender.h"

#include "foundation/core/Error.h"
#include "foundation/interaction/ScriptedPrompter.h"

#include <QFile>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

using test::SmtpTestServer;
using Security = SmtpTestServer::Security;

// Server::start returns an empty string on success and a reason otherwise. A non-empty reason
// skips the test instead of failing it. GTEST_SKIP returns from the enclosing test body, so inside
// a loop it also drops the remaining cases. The do/while(false) wrapper turns the macro into one
// statement, which keeps it correct after an unbraced if.
#define START_OR_SKIP(server, options)                                                                   \
    do {                                                                                                 \
        const QString why = (server).start(options);                                                     \
        if (!why.isEmpty())                                                                              \
            GTEST_SKIP() << "SMTP-Testserver nicht verfügbar, Test übersprungen / skipped: " << why.toStdString(); \
    } while (false)

const QString kUser = QStringLiteral("kasse@sued.example");
// The password holds non-ASCII letters, spaces and punctuation. Later tests also search error
// messages for this exact text to make sure it never appears in them.
const QString kPassword = QStringLiteral("Spät-Grün 42!");

// Points the sender at the local test server and trusts the server's own CA file, so TLS
// verification can succeed. User and password are filled in even when login is false, so the
// no-login case only differs by the authenticate flag. The 10-second timeout bounds a hanging
// exchange.
MailServerSettings settingsFor(const SmtpTestServer& server, TlsMode tls, bool login)
{
    MailServerSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = server.port();
    s.user = kUser;
    s.password = kPassword;
    s.authenticate = login;
    s.tls = tls;
    s.caFile = server.caFile();
    s.timeoutSeconds = 10;
    return s;
}

class SmtpTransportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Bytes that trip careless transports: every byte value, SMTP's end-of-data line,
        // lines starting with dots, a lone CR at the end, and random bulk.
        for (int b = 0; b < 256; ++b)
            m_zipBytes.append(static_cast<char>(b));
        m_zipBytes.append("\r\n.\r\n.\r\n..x\n.\n");
        // The bulk is random on each run. The comparison still holds because the same m_zipBytes
        // are written to disk and compared at the server.
        for (int i = 0; i < 50000; ++i)
            m_zipBytes.append(static_cast<char>(QRandomGenerator::global()->bounded(256)));
        // A lone CR at the very end, with no LF after it.
        m_zipBytes.append('\r');
        m_textBytes = QStringLiteral("Größe der Parzelle: 312 m²\n.Zeile mit Punkt\nÄÖÜ äöü ß").toUtf8();

        m_zip = m_dir.filePath(QStringLiteral("Paket_Vereinsdaten.zip"));
        m_text = m_dir.filePath(QStringLiteral("Übersicht März 2024.txt"));
        write(m_zip, m_zipBytes);
        write(m_text, m_textBytes);

        m_mail.from = {QStringLiteral("Gartenfreunde Süd e.V."), kUser};
        // One recipient has a display name and one is a bare address, so both header forms are
        // produced.
        m_mail.to = {{QStringLiteral("Jörg Müller"), QStringLiteral("jm@verband.example")},
                     {QString(), QStringLiteral("vorstand@verband.example")}};
        m_mail.cc = {{QString(), QStringLiteral("kopie@verband.example")}};
        m_mail.bcc = {{QString(), QStringLiteral("blind@verband.example")}};
        m_mail.subject = QStringLiteral("Datenaustausch für Gärten – Größe ÄÖÜ äöü ß");
        // Adds a line that starts with a dot, plus 150 copies of U+00E4. That is one line of 300
        // UTF-8 bytes, so the body encoding must cope with a long non-ASCII line.
        m_mail.body = QStringLiteral("Sehr geehrte Damen und Herren,\n\nÄnderungen für größere Gärten: schön!\n"
                                     ".Zeile mit Punkt am Anfang\n")
                      + QString(150, QChar(0x00E4)) + QStringLiteral("\n");
        // The order matters: the assertions read attachments[0] as the zip and attachments[1] as
        // the text.
        m_mail.attachments = {m_zip, m_text};
    }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        // A failed open records a fatal failure in the test.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // By default the temporary directory and its files are removed when the fixture is destroyed.
    QTemporaryDir m_dir;
    QByteArray m_zipBytes;
    QByteArray m_textBytes;
    QString m_zip;
    QString m_text;
    OutgoingMail m_mail;
};

TEST_F(SmtpTransportTest, MailWithTwoAttachmentsArrivesUnchanged)
{
    const struct {
        const char* what;
        Security security;
        TlsMode tls;
        bool login;
    } cases[] = {
        {"plain, no login", Security::Plain, TlsMode::None, false},
        {"STARTTLS with login", Security::StartTls, TlsMode::StartTls, true},
        {"implicit TLS with login", Security::ImplicitTls, TlsMode::Implicit, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh server for each case, so mailCount() and mail(1) see only this case's message.
        SmtpTestServer server;
        // The Options initializer sits in parentheses so its commas don't split the macro
        // arguments.
        START_OR_SKIP(server, (SmtpTestServer::Options{c.security, c.login ? kUser : QString(), kPassword}));

        sendMail(settingsFor(server, c.tls, c.login), m_mail);

        // Mails are numbered from 1. ASSERT ends this case before mail(1) is read if nothing
        // arrived.
        ASSERT_EQ(server.mailCount(), 1);
        const QJsonObject got = server.mail(1);
        EXPECT_EQ(got[QStringLiteral("subject")].toString(), m_mail.subject);
        EXPECT_EQ(got[QStringLiteral("body")].toString(), m_mail.body);
        EXPECT_EQ(got[QStringLiteral("mail_from")].toString(), kUser);
        EXPECT_TRUE(got[QStringLiteral("from")].toString().contains(QStringLiteral("Gartenfreunde Süd e.V.")));
        EXPECT_TRUE(got[QStringLiteral("to")].toString().contains(QStringLiteral("Jörg Müller")));
        // The envelope is compared as a set, so recipient order doesn't matter. It must include
        // the Bcc address.
        QSet<QString> envelope;
        for (const QJsonValue v : got[QStringLiteral("rcpt_tos")].toArray())
            envelope.insert(v.toString());
        EXPECT_EQ(envelope, (QSet<QString>{"jm@verband.example", "vorstand@verband.example", "kopie@verband.example",
                                           "blind@verband.example"}));
        EXPECT_FALSE(got[QStringLiteral("bcc_header")].toBool());
        EXPECT_FALSE(server.rawMail(1).contains("blind@verband.example"));
        // The server records whether the session ran over TLS; this must match whether the case
        // asked for TLS at all.
        EXPECT_EQ(got[QStringLiteral("tls")].toBool(), c.tls != TlsMode::None);
        EXPECT_EQ(got[QStringLiteral("login")].toString(), c.login ? kUser : QString());

        const QJsonArray attachments = got[QStringLiteral("attachments")].toArray();
        ASSERT_EQ(attachments.size(), 2);
        EXPECT_EQ(attachments[0][QStringLiteral("filename")].toString(), QStringLiteral("Paket_Vereinsdaten.zip"));
        EXPECT_EQ(attachments[0][QStringLiteral("content_type")].toString(), QStringLiteral("application/zip"));
        // The decoded attachment must equal the generated bytes exactly, including the dot lines
        // and the trailing CR.
        EXPECT_EQ(server.attachmentBytes(1, attachments[0][QStringLiteral("file")].toString()), m_zipBytes);
        EXPECT_EQ(attachments[1][QStringLiteral("filename")].toString(), QStringLiteral("Übersicht März 2024.txt"));
        EXPECT_EQ(server.attachmentBytes(1, attachments[1][QStringLiteral("file")].toString()), m_textBytes);
        // Base64 uses no dots or CR/LF inside its data, so the tricky bytes never reach the SMTP
        // data stream as themselves.
        for (const QJsonValue a : attachments)
            EXPECT_EQ(a[QStringLiteral("encoding")].toString(), QStringLiteral("base64"));
    }
}

// Runs once for STARTTLS and once for implicit TLS, each against a freshly started server.
TEST_F(SmtpTransportTest, ServerWhoseCertificateDoesNotVerifyIsRefused)
{
    for (const Security security : {Security::StartTls, Security::ImplicitTls}) {
        SmtpTestServer server;
        START_OR_SKIP(server, (SmtpTestServer::Options{security, kUser, kPassword}));
        MailServerSettings s =
            settingsFor(server, security == Security::StartTls ? TlsMode::StartTls : TlsMode::Implicit, true);
        s.caFile.clear(); // the system's authorities do not know the test certificate
        try {
            sendMail(s, m_mail);
            // If sendMail returns normally, the failure is recorded and the loop goes on to the
            // next mode.
            ADD_FAILURE() << "mail sent to an unverified server";
        } catch (const Error& e) {
            // The error must mention the certificate ("Zertifikat") and must not contain the
            // password.
            EXPECT_TRUE(e.message().contains(QStringLiteral("Zertifikat"))) << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(kPassword));
        }
        EXPECT_EQ(server.mailCount(), 0);
    }
}

TEST_F(SmtpTransportTest, StartTlsIsRequiredNotHoped)
{
    // Port 587 rule: a server that offers no STARTTLS gets neither the login nor the mail.
    SmtpTestServer server;
    // The server offers no TLS but accepts the credentials; only the client's StartTls demand can
    // cause the refusal.
    START_OR_SKIP(server, (SmtpTestServer::Options{Security::Plain, kUser, kPassword}));
    try {
        sendMail(settingsFor(server, TlsMode::StartTls, true), m_mail);
        ADD_FAILURE() << "sent without STARTTLS";
    } catch (const Error& e) {
        // The message must name STARTTLS, so the user can tell why the send was refused.
        EXPECT_TRUE(e.message().contains(QStringLiteral("STARTTLS"))) << e.message().toStdString();
    }
    EXPECT_EQ(server.mailCount(), 0);
}

TEST_F(SmtpTransportTest, PasswordOverPlainConnectionOnlyWhenAllowed)
{
    SmtpTestServer server;
    START_OR_SKIP(server, (SmtpTestServer::Options{Security::Plain, kUser, kPassword}));
    // A login over a plain connection with allowPlain left unset must be rejected.
    MailServerSettings s = settingsFor(server, TlsMode::None, true);

    EXPECT_THROW(sendMail(s, m_mail), Error);
    // A connection count of zero shows the refusal happens before any socket is opened, so the
    // password never leaves the process.
    EXPECT_EQ(server.connectionCount(), 0) << "refused before connecting";

    // Only the allowPlain flag changes; the same settings then log in and deliver without TLS.
    s.allowPlain = true;
    sendMail(s, m_mail);
    ASSERT_EQ(server.mailCount(), 1);
    EXPECT_EQ(server.mail(1)[QStringLiteral("login")].toString(), kUser);
    EXPECT_FALSE(server.mail(1)[QStringLiteral("tls")].toBool());
}

TEST_F(SmtpTransportTest, WrongPasswordIsReportedAndNothingSent)
{
    SmtpTestServer server;
    START_OR_SKIP(server, (SmtpTestServer::Options{Security::StartTls, kUser, kPassword}));
    MailServerSettings s = settingsFor(server, TlsMode::StartTls, true);
    // A wrong password against a STARTTLS server that does require a login.
    s.password = QStringLiteral("falsch");
    try {
        sendMail(s, m_mail);
        ADD_FAILURE() << "sent with a wrong password";
    } catch (const Error& e) {
        // "Anmeldung abgelehnt" is the text the user sees when the login is rejected.
        EXPECT_TRUE(e.message().contains(QStringLiteral("Anmeldung abgelehnt"))) << e.message().toStdString();
    }
    EXPECT_EQ(server.mailCount(), 0);
}

// TestSMTPConnection and SendTestMail take no prompter argument. They report through the scripted
// prompter, which the ScopedPrompter makes reachable until the end of the test.
TEST_F(SmtpTransportTest, SettingsDialogButtons)
{
    SmtpTestServer server;
    START_OR_SKIP(server, (SmtpTestServer::Options{Security::StartTls, kUser, kPassword}));
    const MailServerSettings good = settingsFor(server, TlsMode::StartTls, true);
    MailServerSettings bad = good;
    bad.password = QStringLiteral("falsch");
    using Kind = ScriptedPrompter::MessageKind;

    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);

    // A successful check returns true and shows exactly one information message.
    EXPECT_TRUE(TestSMTPConnection(good));
    EXPECT_EQ(prompter.lastMessage(), (ScriptedPrompter::Message{Kind::Information, QStringLiteral("Verbindung ok!")}));

    EXPECT_FALSE(TestSMTPConnection(bad));
    EXPECT_EQ(prompter.lastMessage().kind, Kind::Error);
    // A failed check shows an error whose text starts with this fixed prefix. The prefix keeps its
    // comma, space and newline before the reason.
    EXPECT_TRUE(prompter.lastMessage().text.startsWith(QStringLiteral("Verbindung fehlgeschlagen!, \n")));
    // good.password equals kPassword, so this checks that the rejected login does not echo the
    // real password.
    EXPECT_FALSE(prompter.lastMessage().text.contains(good.password));
    EXPECT_EQ(server.mailCount(), 0);

    // "Testmail senden": the answer may name several recipients.
    prompter.expectText(QStringLiteral("Jörg Müller <jm@verband.example>, kasse@verband.example"));
    EXPECT_TRUE(SendTestMail(good));
    EXPECT_EQ(prompter.questions().last(), QStringLiteral("Email an:"));
    ASSERT_EQ(server.mailCount(), 1);
    EXPECT_EQ(server.mail(1)[QStringLiteral("subject")].toString(), QStringLiteral("Testmail"));
    EXPECT_EQ(server.mail(1)[QStringLiteral("body")].toString(), QStringLiteral("Testtext\n"));
    EXPECT_EQ(server.mail(1)[QStringLiteral("rcpt_tos")].toArray().size(), 2);

    // The connection count is taken as a snapshot. A cancelled answer (nullopt) and a
    // whitespace-only answer must both return false without opening a connection.
    const int connections = server.connectionCount();
    prompter.expectText(std::nullopt);
    EXPECT_FALSE(SendTestMail(good));
    prompter.expectText(QStringLiteral("  "));
    EXPECT_FALSE(SendTestMail(good));
    EXPECT_EQ(server.connectionCount(), connections);
    // Every scripted answer was consumed, so neither call returned before asking for the
    // recipients.
    EXPECT_TRUE(prompter.allAnswersUsed());
}

} // namespace
} // namespace qel
