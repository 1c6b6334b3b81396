// The program and bookkeeping passwords: the two dialogs, the question at start-up and before
// the bookkeeping, and the change from the settings dialog. Only hashes are kept.

#include "test_options_support.h"

#include "foundation/settings/PasswordHash.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "shell/ui/PasswordDialogs.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace qel {
namespace {

using test::OptionsInstallation;
using test::ScriptedPasswords;

// Hashes made cheaply for the tests; what the program stores is checked the same way.
QString quickHash(const QString& password)
{
    return HashPassword(password, 1000);
}

TEST(PasswordDialogs, TheRepetitionMustMatch)
{
    ScriptedPrompter prompter;
    // While scope lives, messages go to prompter instead of a message box, and the test reads them
    // back through messages().
    ScopedPrompter scope(prompter);
    TPasswordDlg2 dialog;
    EXPECT_EQ(dialog.windowTitle(), "Paßwort-Eingabe");
    EXPECT_EQ(dialog.newPasswordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.repeatEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.okButton()->text(), "OK");
    EXPECT_EQ(dialog.cancelButton()->text(), "Abbrechen");

    dialog.newPasswordEdit()->setText("Gartentor");
    dialog.repeatEdit()->setText("Gartenzaun");
    // Mismatching entries leave the dialog open with a result of 0 and exactly one message, so the
    // user can correct the repetition and try again.
    dialog.okButton()->click();
    EXPECT_EQ(dialog.result(), 0); // still open
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.lastMessage().text, "Paßwörter sind nicht identisch! Keine Änderung möglich!");

    dialog.repeatEdit()->setText("Gartentor");
    dialog.okButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.password(), "Gartentor");
}

TEST(PasswordDialogs, ThePasswordDialogGivesTheEntryOnlyWithOk)
{
    for (const bool ok : {true, false}) {
        // The zero timer fires only once the modal dialog's event loop runs, so the lambda finds
        // the dialog as the active modal widget; called directly, the dialog would block the test.
        QTimer::singleShot(0, [ok] {
            auto* dialog = qobject_cast<TPasswordDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->Password()->setText("Laube 7");
            (ok ? dialog->okButton() : dialog->cancelButton())->click();
        });
        // Cancel gives no value even though text was typed.
        EXPECT_EQ(ShowPasswordDlg(), ok ? std::optional<QString>("Laube 7") : std::nullopt);
    }
}

TEST(PasswordDialogs, TheStartQuestionShowsTheMaskedDialog)
{
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    AppState state;
    state.PW1 = quickHash("Laube 7");
    QString caption;
    bool masked = false;
    // The dialog is modal: it is answered once it shows.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TPasswordDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        caption = dialog->windowTitle();
        masked = dialog->Password()->echoMode() == QLineEdit::Password;
        dialog->Password()->setText("Laube 7");
        dialog->okButton()->click();
    });
    // On success the stored hash is copied into PW1i, which marks the password as proven for this
    // run.
    EXPECT_TRUE(CheckProgramPassword(state));
    EXPECT_EQ(caption, "Paßwort-Dialog");
    EXPECT_TRUE(masked);
    EXPECT_EQ(state.PW1i, state.PW1);
    EXPECT_TRUE(prompter.messages().isEmpty());

    // Cancelled with the wrong text: the program must end.
    state.PWf = quickHash("Kasse");
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TPasswordDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->Password()->setText("kasse");
        dialog->cancelButton()->click();
    });
    // Cancel together with a wrong entry fails, reports, and leaves PWfi empty, so the bookkeeping
    // is still locked.
    EXPECT_FALSE(CheckBookkeepingPassword(state));
    EXPECT_EQ(prompter.lastMessage().text, "Paßwort leider falsch! Programm wird beendet!");
    EXPECT_TRUE(state.PWfi.isEmpty());
}

TEST(PasswordCheck, AsksOnlyWhileThePasswordIsNotProvenInThisRun)
{
    struct Case {
        const char* what;
        PasswordKind kind;
        const char* stored;   // empty: none
        bool proven;          // already entered in this run
        const char* entered;  // nullptr: no question expected
        bool passes;
    };
    // An empty stored text means no hash and no question; "laube 7" against "Laube 7" shows that
    // upper and lower case differ, and an empty entry fails.
    const Case cases[] = {
        {"no program password", PasswordKind::Program, "", false, nullptr, true},
        {"right program password", PasswordKind::Program, "Laube 7", false, "Laube 7", true},
        {"wrong program password", PasswordKind::Program, "Laube 7", false, "laube 7", false},
        {"empty entry", PasswordKind::Program, "Laube 7", false, "", false},
        {"already proven", PasswordKind::Program, "Laube 7", true, nullptr, true},
        {"right bookkeeping password", PasswordKind::Bookkeeping, "Kassenbuch ä", false, "Kassenbuch ä", true},
        {"wrong bookkeeping password", PasswordKind::Bookkeeping, "Kassenbuch ä", false, "Kassenbuch a", false},
        {"bookkeeping proven", PasswordKind::Bookkeeping, "Kassenbuch ä", true, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPrompter prompter;
        ScopedPrompter scope(prompter);
        ScriptedPasswords asker;
        AppState state;
        const bool program = c.kind == PasswordKind::Program;
        // References to the hash and its proven copy let one loop body test both kinds.
        QString& stored = program ? state.PW1 : state.PWf;
        QString& proven = program ? state.PW1i : state.PWfi;
        // An empty stored text becomes a null string, not the hash of an empty password.
        stored = QString(c.stored).isEmpty() ? QString() : quickHash(c.stored);
        if (c.proven)
            proven = stored;
        if (c.entered)
            asker.expectPassword(c.entered);

        EXPECT_EQ(CheckPassword(state, c.kind, asker), c.passes);
        EXPECT_TRUE(asker.allUsed());
        // Exactly one question when an entry is scripted and none otherwise; an unscripted
        // question would throw in the asker.
        EXPECT_EQ(asker.asked, c.entered ? 1 : 0);
        if (c.passes) {
            EXPECT_TRUE(prompter.messages().isEmpty());
            EXPECT_EQ(proven, stored);
        } else {
            EXPECT_EQ(prompter.lastMessage().text, "Paßwort leider falsch! Programm wird beendet!");
            EXPECT_TRUE(proven.isEmpty());
        }
        // The other password is never touched.
        EXPECT_TRUE((program ? state.PWfi : state.PW1i).isEmpty());
    }
}

class PasswordChange : public ::testing::Test {
protected:
    void SetUp() override { m_vars = m_install.openStore(); }

    QString stored(PasswordKind kind) const
    {
        // X$1 keeps the program password's hash, X$2 the bookkeeping one.
        return m_vars->readString("QEL", kind == PasswordKind::Program ? "X$1" : "X$2");
    }

    OptionsInstallation m_install;
    std::unique_ptr<TStorage> m_vars;
    ScriptedPrompter m_prompter;
    ScopedPrompter m_scope{m_prompter};
    ScriptedPasswords m_asker;
};

TEST_F(PasswordChange, ANewPasswordIsKeptAsAHashAtOnce)
{
    AppState& state = m_install.state;
    m_asker.expectNewPassword(QStringLiteral("Vereinsheim 1954"));
    // No program password is stored yet, so only the new one is scripted; a question for the old
    // one would throw.
    ASSERT_TRUE(ChangePassword(*m_vars, state, PasswordKind::Program, m_asker));
    const QString hash = stored(PasswordKind::Program);
    // The hash carries its method as a prefix and not the password itself.
    EXPECT_TRUE(hash.startsWith("pbkdf2-sha256$"));
    EXPECT_FALSE(hash.contains("Vereinsheim"));
    EXPECT_TRUE(VerifyPassword("Vereinsheim 1954", hash));
    EXPECT_EQ(state.PW1, hash);
    EXPECT_TRUE(stored(PasswordKind::Bookkeeping).isEmpty());

    // In memory only until the settings are stored.
    EXPECT_FALSE(test::fileBytes(m_vars->GenericFile()).contains("pbkdf2"));
    // Store() writes the hash to the generic file; before it the file had no hash at all.
    m_vars->Store();
    EXPECT_TRUE(test::fileBytes(m_vars->GenericFile()).contains(hash.toUtf8()));
    EXPECT_FALSE(test::fileBytes(m_vars->GenericFile()).contains("Vereinsheim"));

    // The new password is asked for at the next activation.
    m_asker.expectPassword(QStringLiteral("Vereinsheim 1954"));
    EXPECT_TRUE(CheckPassword(state, PasswordKind::Program, m_asker));
    EXPECT_TRUE(m_asker.allUsed());
}

TEST_F(PasswordChange, TheOldPasswordMustBeKnown)
{
    AppState& state = m_install.state;
    const QString old = quickHash("Kassenbuch");
    // The old hash is put both in the store and in the state, as after start-up.
    m_vars->WriteItem("QEL", "X$2", old);
    state.PWf = old;

    // Wrong old password: nothing changes, the new one is not asked.
    m_asker.expectPassword(QStringLiteral("kassenbuch"));
    EXPECT_FALSE(ChangePassword(*m_vars, state, PasswordKind::Bookkeeping, m_asker));
    EXPECT_EQ(m_prompter.lastMessage().text, "Paßwort leider falsch! Aktion wird beendet!");
    EXPECT_EQ(stored(PasswordKind::Bookkeeping), old);
    EXPECT_EQ(m_asker.asked, 1);

    // Right old password, new one cancelled: nothing changes.
    m_asker.expectPassword(QStringLiteral("Kassenbuch"));
    m_asker.expectNewPassword(std::nullopt);
    EXPECT_FALSE(ChangePassword(*m_vars, state, PasswordKind::Bookkeeping, m_asker));
    EXPECT_EQ(stored(PasswordKind::Bookkeeping), old);
    EXPECT_EQ(state.PWf, old);

    // An empty new password removes the protection.
    m_asker.expectPassword(QStringLiteral("Kassenbuch"));
    // An empty string, not a cancel, so the change succeeds and clears the hash.
    m_asker.expectNewPassword(QString());
    EXPECT_TRUE(ChangePassword(*m_vars, state, PasswordKind::Bookkeeping, m_asker));
    EXPECT_TRUE(stored(PasswordKind::Bookkeeping).isEmpty());
    EXPECT_TRUE(state.PWf.isEmpty());
    // The asker has no answers left, so a question here would throw; passing proves none was
    // asked.
    EXPECT_TRUE(CheckPassword(state, PasswordKind::Bookkeeping, m_asker)); // no question any more
    EXPECT_TRUE(m_asker.allUsed());
}

TEST_F(PasswordChange, TheStartReadsBothHashes)
{
    // ReadPasswordHashes copies X$1 into PW1 and X$2 into PWf.
    m_vars->WriteItem("QEL", "X$1", quickHash("eins"));
    m_vars->WriteItem("QEL", "X$2", quickHash("zwei"));
    ReadPasswordHashes(m_install.state, *m_vars);
    EXPECT_TRUE(VerifyPassword("eins", m_install.state.PW1));
    EXPECT_TRUE(VerifyPassword("zwei", m_install.state.PWf));
}

} // namespace
} // namespace qel
