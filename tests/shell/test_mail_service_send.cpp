// The program's mail sender against the SMTP test server: it sends with the settings as they
// are stored, from the SMTP user, with the read receipt as set, and never names the password.

#include "MailTestServers.h"
#include "test_options_support.h"

#include "foundation/core/Error.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "shell/options/SettingsMailService.h"

#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace qel {
namespace {

// These are the credentials the test server is started with. The password contains non-ASCII
// letters and punctuation, so the login succeeds only if the password reaches the server
// unchanged.
const QString kMailUser = QStringLiteral("kasse@sued.example");
const QString kMailPassword = QStringLiteral("Spät-Grün 42!");

// Each test gets its own installation. While the test runs, every prompt and message goes to the
// scripted prompter.
class SettingsMailSend : public ::testing::Test {
protected:
    // The store as the program has it, pointing at the server.
    std::unique_ptr<TStorage> storeFor(int port, const QString& password, bool receipt)
    {
        // The items are written straight into the store under the section QEL, with no dialog in
        // between. SMTPAUTH and SMTPPLAIN are both set to true to match the Plain security the
        // servers are started with. SMTPEMPFBEST carries the read-receipt flag.
        std::unique_ptr<TStorage> vars = m_install.openStore();
        const std::pair<const char*, Value> items[] = {
            {"SMTPSERVER", Value(QStringLiteral("127.0.0.1"))}, {"SMTPPORT", Value(QString::number(port))},
            {"SMTPUSER", Value(kMailUser)},  {"SMTPPW", Value(password)},
            {"SMTPAUTH", Value(true)},       {"SMTPPLAIN", Value(true)},
            {"SMTPEMPFBEST", Value(receipt)},
        };
        // The keys are Latin-1 C strings and are converted only here; the values keep the types
        // given in the table.
        for (const auto& [key, value] : items)
            vars->WriteItem(QStringLiteral("QEL"), QString::fromLatin1(key), value);
        return vars;
    }

    test::OptionsInstallation m_install;
    ScriptedPrompter m_prompter;
    // m_scope is declared after m_prompter, so it is built after the prompter it refers to and
    // destroyed before it.
    ScopedPrompter m_scope{m_prompter};
};

TEST_F(SettingsMailSend, SendsFromTheSmtpUserWithReceiptAndAttachment)
{
    test::SmtpTestServer server;
    // start returns an empty text on success and otherwise the reason. A reason turns the test
    // into a skip, not a failure.
    const QString why = server.start({test::SmtpTestServer::Security::Plain, kMailUser, kMailPassword});
    if (!why.isEmpty())
        GTEST_SKIP() << "SMTP-Testserver nicht verfügbar: " << why.toStdString();

    const QString file = m_install.root.filePath(QStringLiteral("Rechnung Müller.pdf"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The explicit length keeps the embedded NUL byte from ending the data. The bytes also include
    // 0xff, CRLF and a line holding only a dot, so the byte comparison at the end shows the
    // attachment arrived unaltered.
    out.write(QByteArray("%PDF-1.4\n\x00\xff\r\n.\r\n", 17));
    out.close();

    std::unique_ptr<TStorage> vars = storeFor(server.port(), kMailPassword, true);
    SettingsMailService mail(*vars);
    // The stored settings must pass the same check the program makes before it sends.
    ASSERT_TRUE(mail.CheckSMTPDaten());
    // The fields are recipient, subject, body and attachment files. Subject and body contain
    // umlauts, the body also has a CRLF and letters outside Latin-1, and the attachment's file
    // name contains a space and an umlaut.
    mail.send({QStringLiteral("joerg@verein.example"), QStringLiteral("Rechnung für Gärten 2026"),
               QStringLiteral("Sehr geehrter Herr Müller,\r\nÄnderung: Łódź"), {file}});

    ASSERT_EQ(server.mailCount(), 1);
    // The server numbers received mails from 1.
    const QJsonObject received = server.mail(1);
    EXPECT_EQ(received.value(QStringLiteral("subject")).toString(), QStringLiteral("Rechnung für Gärten 2026"));
    EXPECT_TRUE(received.value(QStringLiteral("body")).toString().contains(QStringLiteral("Łódź")));
    const QByteArray raw = server.rawMail(1);
    // The receipt header must name the SMTP user. The address is accepted with or without angle
    // brackets, and the From line below is checked the same way.
    EXPECT_TRUE(raw.contains("Disposition-Notification-To: <kasse@sued.example>")
                || raw.contains("Disposition-Notification-To: kasse@sued.example"));
    EXPECT_TRUE(raw.contains("From: kasse@sued.example") || raw.contains("From: <kasse@sued.example>"));
    const QJsonArray files = received.value(QStringLiteral("attachments")).toArray();
    ASSERT_EQ(files.size(), 1);
    QFile original(file);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // The attachment is looked up by the file name the server reports and compared with the bytes
    // read back from disk.
    EXPECT_EQ(server.attachmentBytes(1, files.at(0).toObject().value(QStringLiteral("file")).toString()),
              original.readAll());
}

TEST_F(SettingsMailSend, WithoutReceiptSettingNoReceiptHeader)
{
    test::SmtpTestServer server;
    const QString why = server.start({test::SmtpTestServer::Security::Plain, kMailUser, kMailPassword});
    if (!why.isEmpty())
        GTEST_SKIP() << "SMTP-Testserver nicht verfügbar: " << why.toStdString();
    std::unique_ptr<TStorage> vars = storeFor(server.port(), kMailPassword, false);
    // The receipt flag is false and no files are attached. With the flag off, the header must not
    // appear in any form.
    SettingsMailService(*vars).send({QStringLiteral("a@verein.example"), QStringLiteral("x"), QStringLiteral("y"), {}});
    ASSERT_EQ(server.mailCount(), 1);
    EXPECT_FALSE(server.rawMail(1).contains("Disposition-Notification-To"));
}

TEST_F(SettingsMailSend, RefusedLoginThrowsWithoutThePassword)
{
    test::SmtpTestServer server;
    const QString why = server.start({test::SmtpTestServer::Security::Plain, kMailUser, kMailPassword});
    if (!why.isEmpty())
        GTEST_SKIP() << "SMTP-Testserver nicht verfügbar: " << why.toStdString();
    // The wrong password is a distinct text, so the error message can be searched for it.
    const QString wrong = QStringLiteral("Falsch-Geheim-77");
    std::unique_ptr<TStorage> vars = storeFor(server.port(), wrong, false);
    try {
        SettingsMailService(*vars).send({QStringLiteral("a@verein.example"), QStringLiteral("x"), QStringLiteral("y"), {}});
        // This line is reached only if send returned without throwing.
        FAIL() << "the login was refused";
    } catch (const Error& e) {
        EXPECT_FALSE(e.message().isEmpty());
        // The error text must not repeat the password that was sent.
        EXPECT_FALSE(e.message().contains(wrong));
    }
    // A refused login leaves the server with no mail.
    EXPECT_EQ(server.mailCount(), 0);
}

} // namespace
} // namespace qel
