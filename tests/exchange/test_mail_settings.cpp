/*
 * Tests the checks that mail server settings go through. TuneSMTP and TunePOP3 set the TLS mode
 * from the port. Constructing a MailConnection refuses an unencrypted password and any host or
 * port that would change the server address. CheckSMTPDaten reports incomplete SMTP data as one
 * error through the prompter. The MailConnection cases only construct the object, so each refusal
 * tested comes from the constructor.
 */
#include "exchange/mail/MailConnection.h"
#include "exchange/mail/MailSettings.h"

#include "foundation/core/Error.h"
#include "foundation/interaction/ScriptedPrompter.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

// Gives a TlsMode a readable name for failure messages; the final return covers a value outside
// the three enumerators.
const char* name(TlsMode mode)
{
    switch (mode) {
    case TlsMode::Implicit: return "Implicit";
    case TlsMode::StartTls: return "StartTls";
    case TlsMode::None: return "None";
    }
    return "?";
}

TEST(MailPortRules, PortDecidesTheSecurityOfBothProtocols)
{
    struct Case {
        int port;
        TlsMode smtp;
        TlsMode pop3;
    };
    // Only 465 and 587 change SMTP (implicit TLS and STARTTLS), and only 995 changes POP3. Ports
    // such as 993 or 110 leave both at None, so an earlier Implicit is reset as well.
    const Case cases[] = {
        {25, TlsMode::None, TlsMode::None},          {465, TlsMode::Implicit, TlsMode::None},
        {587, TlsMode::StartTls, TlsMode::None},     {995, TlsMode::None, TlsMode::Implicit},
        {110, TlsMode::None, TlsMode::None},         {2525, TlsMode::None, TlsMode::None},
        {993, TlsMode::None, TlsMode::None},         {0, TlsMode::None, TlsMode::None},
    };
    // Each case starts from every earlier mode: the port alone decides.
    for (const Case& c : cases) {
        for (TlsMode before : {TlsMode::Implicit, TlsMode::StartTls, TlsMode::None}) {
            MailServerSettings smtp;
            smtp.port = c.port;
            smtp.tls = before;
            TuneSMTP(smtp);
            EXPECT_EQ(smtp.tls, c.smtp) << "SMTP port " << c.port << ": " << name(smtp.tls);
            EXPECT_EQ(smtp.port, c.port);

            MailServerSettings pop3;
            pop3.port = c.port;
            pop3.tls = before;
            TunePOP3(pop3);
            EXPECT_EQ(pop3.tls, c.pop3) << "POP3 port " << c.port << ": " << name(pop3.tls);
        }
    }
}

TEST(MailPortRules, PasswordNeverTravelsWithoutTlsUnlessAllowed)
{
    using P = MailConnection::Protocol;
    struct Case {
        P protocol;
        TlsMode tls;
        bool authenticate;
        bool allowPlain;
        bool refused;
    };
    // A refusal needs a channel without TLS and a password that is sent. SMTP with authenticate
    // off sends none, POP3 counts as logging in even with authenticate false, and allowPlain lifts
    // the refusal for both.
    const Case cases[] = {
        {P::Smtp, TlsMode::None, true, false, true},
        {P::Smtp, TlsMode::None, false, false, false}, // no login, no password sent
        {P::Smtp, TlsMode::None, true, true, false},
        {P::Smtp, TlsMode::StartTls, true, false, false},
        {P::Smtp, TlsMode::Implicit, true, false, false},
        {P::Pop3, TlsMode::None, false, false, true}, // a mailbox always logs in
        {P::Pop3, TlsMode::None, true, true, false},
        {P::Pop3, TlsMode::Implicit, true, false, false},
    };
    for (const Case& c : cases) {
        MailServerSettings s;
        s.host = QStringLiteral("mail.example.org");
        s.port = 25;
        s.user = QStringLiteral("verein@example.org");
        s.password = QStringLiteral("geheim");
        s.tls = c.tls;
        s.authenticate = c.authenticate;
        s.allowPlain = c.allowPlain;
        const std::string where = std::string(c.protocol == P::Smtp ? "SMTP " : "POP3 ") + name(c.tls)
                                  + (c.authenticate ? " login" : "") + (c.allowPlain ? " plain allowed" : "");
        // Setting up does not connect; the refusal comes before any connection.
        if (c.refused) {
            try {
                MailConnection connection(s, c.protocol);
                ADD_FAILURE() << where << " was not refused";
            } catch (const Error& e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("nicht verschlüsselt"))) << where;
                // The password set above is a plain substring here, so any echo of it in the
                // message would be caught.
                EXPECT_FALSE(e.message().contains(s.password)) << where;
            }
        } else {
            // A temporary MailConnection is built and destroyed at once, so only the constructor's
            // checks run.
            EXPECT_NO_THROW(MailConnection(s, c.protocol)) << where;
        }
    }
}

TEST(MailPortRules, HostAndPortCannotReshapeTheServerAddress)
{
    struct Case {
        const char* host;
        int port;
        bool usable;
    };
    // The usable hosts include an IPv4 literal, an IPv6 literal and a name with an umlaut. Each
    // refused host adds a path, a user part, a port, a query, a blank or CR LF. Ports 0 and 70000
    // fall outside the TCP range of 1 to 65535.
    const Case cases[] = {
        {"mail.example.org", 465, true},
        {"127.0.0.1", 995, true},
        {"::1", 995, true},
        {"mail.gärtner.de", 587, true},
        {"", 25, false},
        {"mail.example.org/pfad", 25, false},
        {"angreifer@mail.example.org", 25, false},
        {"mail.example.org:2525", 25, false},
        {"mail.example.org?x=1", 25, false},
        {"mail example.org", 25, false},
        {"mail.example.org\r\nQUIT", 25, false},
        {"mail.example.org", 0, false},
        {"mail.example.org", 70000, false},
    };
    for (const Case& c : cases) {
        MailServerSettings s;
        s.host = QString::fromUtf8(c.host);
        s.port = c.port;
        // With implicit TLS the rule against unencrypted passwords cannot refuse, so only host and
        // port decide.
        s.tls = TlsMode::Implicit;
        if (c.usable)
            EXPECT_NO_THROW(MailConnection(s, MailConnection::Protocol::Smtp)) << c.host;
        else
            EXPECT_THROW(MailConnection(s, MailConnection::Protocol::Smtp), Error) << c.host << ":" << c.port;
    }
}

TEST(CheckSMTPDaten, NeedsHostUserPasswordAndPort)
{
    const QString message = QStringLiteral("Mailversand ist nur mit gültigen SMTP-Daten möglich!\ns. Einstellungen");
    MailServerSettings complete;
    complete.host = QStringLiteral("smtp.example.org");
    complete.port = 587;
    complete.user = QStringLiteral("verein@example.org");
    complete.password = QStringLiteral("geheim");

    struct Case {
        const char* what;
        void (*spoil)(MailServerSettings&);
        bool ok;
    };
    // Each case spoils one field of a copy of the complete settings. The password is required even
    // with authenticate off, and port 25 passes, so an unencrypted port is no reason to refuse
    // here.
    const Case cases[] = {
        {"complete", [](MailServerSettings&) {}, true},
        {"no password, even without login", [](MailServerSettings& s) { s.password.clear(); s.authenticate = false; }, false},
        {"no host", [](MailServerSettings& s) { s.host.clear(); }, false},
        {"no user", [](MailServerSettings& s) { s.user.clear(); }, false},
        {"port 0", [](MailServerSettings& s) { s.port = 0; }, false},
        {"port 25", [](MailServerSettings& s) { s.port = 25; }, true},
    };
    for (const Case& c : cases) {
        ScriptedPrompter prompter;
        // The prompter and its scope are made anew for each case, so the message count starts at
        // zero every time.
        ScopedPrompter scope(prompter);
        MailServerSettings s = complete;
        c.spoil(s);
        EXPECT_EQ(CheckSMTPDaten(s), c.ok) << c.what;
        if (c.ok) {
            EXPECT_TRUE(prompter.messages().isEmpty()) << c.what;
        } else {
            // ASSERT ends this case before lastMessage is read when no message arrived.
            ASSERT_EQ(prompter.messages().size(), 1) << c.what;
            EXPECT_EQ(prompter.lastMessage(), (ScriptedPrompter::Message{ScriptedPrompter::MessageKind::Error, message}));
        }
    }
}

} // namespace
} // namespace qel
