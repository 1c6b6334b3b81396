// The program's mail service checks the sender's settings as the store holds them at the call.

#include "test_options_support.h"

#include "foundation/interaction/ScriptedPrompter.h"
#include "shell/options/OptionsValues.h"
#include "shell/options/SettingsMailService.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

using test::OptionsInstallation;

// Each case starts from complete sender settings (server, user, password and port 587) and changes
// one of them. Only the unchanged case may pass, and each refused case must show exactly one
// message, with the fixed text compared below.
TEST(SettingsMailService, RefusesIncompleteSenderSettingsWithTheMessage)
{
    // A case gives its name for the failure output, a change made to the loaded values, and
    // whether CheckSMTPDaten should accept the result.
    struct Case {
        const char* what;
        void (*change)(OptionsValues&);
        bool accepted;
    };
    const Case cases[] = {
        {"complete", [](OptionsValues&) {}, true},
        {"no server", [](OptionsValues& v) { v.smtpServer.clear(); }, false},
        {"no user", [](OptionsValues& v) { v.smtpUser.clear(); }, false},
        {"no password", [](OptionsValues& v) { v.smtpPassword.clear(); }, false},
        {"port 0", [](OptionsValues& v) { v.smtpPort = QStringLiteral("0"); }, false},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh installation and store, so a value cleared in one case cannot
        // carry over into the next.
        OptionsInstallation install;
        auto vars = install.openStore();
        OptionsValues values = LoadOptionsValues(*vars);
        values.smtpServer = QStringLiteral("mail.gartenfreunde.example");
        values.smtpUser = QStringLiteral("kasse@gartenfreunde.example");
        values.smtpPassword = QStringLiteral("Grün 7");
        values.smtpPort = QStringLiteral("587");
        c.change(values);
        // The store keeps what the dialog stores; a port of 0 the dialog would refuse is put
        // into the store directly.
        if (values.smtpPort == QStringLiteral("0")) {
            // The 25 is only passed through StoreOptionsValues. The WriteItem right after it
            // overwrites SMTPPORT with the integer 0, so the store ends up holding 0.
            values.smtpPort = QStringLiteral("25");
            StoreOptionsValues(*vars, values);
            vars->WriteItem(QStringLiteral("QEL"), QStringLiteral("SMTPPORT"), 0);
        } else {
            StoreOptionsValues(*vars, values);
        }
        // The scoped prompter sends every message shown during this iteration to the scripted
        // prompter, which collects them for the count below.
        ScriptedPrompter prompter;
        ScopedPrompter scoped(prompter);
        // The service is built only after the store has been written, so it sees this case's
        // values.
        SettingsMailService mail(*vars);
        EXPECT_EQ(mail.CheckSMTPDaten(), c.accepted) << c.what;
        if (c.accepted) {
            EXPECT_TRUE(prompter.messages().isEmpty()) << c.what;
        } else {
            // ASSERT ends the test at the first case with the wrong number of messages, so front()
            // is reached only when exactly one message exists.
            ASSERT_EQ(prompter.messages().size(), 1) << c.what;
            EXPECT_EQ(prompter.messages().front().text,
                      QStringLiteral("Mailversand ist nur mit gültigen SMTP-Daten möglich!\ns. Einstellungen"))
                << c.what;
        }
    }
}

} // namespace
} // namespace qel
