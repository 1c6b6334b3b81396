// The member list and the member form driven headless as a user would: finding a member,
// the form's saves and their journal lines, the payment data with the IBAN check, the partner,
// stepping through members, new members, and following the current club.

#include "MembersTestSupport.h"
#include "foundation/FormTestSupport.h"

#include "foundation/core/Abort.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/pickers/TDM_QEL_SEL.h"
#include "foundation/pickers/ui/DialogChooser.h"
#include "foundation/pickers/ui/ScriptedChooserRunner.h"
#include "foundation/grid/GridTableModel.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/widgets/controls/TNSQLComboBox.h"
#include "ShownReports.h"
#include "members_plots/MemberListData.h"
#include "members_plots/MemberMessages.h"
#include "members_plots/ui/MemberDetailPages.h"
#include "members_plots/ui/TfMitgliedMask.h"
#include "members_plots/ui/TfParzMask.h"
#include "members_plots/ui/TfMitglieder.h"
#include "payments/ui/TfrBLZBankG.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace qel {
namespace {

using Answer = Prompter::Answer;
using Kind = ScriptedPrompter::MessageKind;
using test::typeText;

// The question names what is wrong; both IBANs below fail on their check digits.
const QString FaultyIban = QStringLiteral(
    "IBAN fehlerhaft.\nDie Prüfziffern passen nicht zu den übrigen Stellen; vermutlich ist eine Stelle falsch oder "
    "es sind zwei vertauscht.\nTrotzdem weiter?");

// Fixture for the window tests. Each test builds a TfMitglieder list on the fixture's context and
// replaces the modal member form with a mask runner, a lambda that drives the form and returns its
// result. Questions are answered by the scripted prompter, so no window needs to be shown except
// where a test shows one on purpose.
class MemberWindows : public test::MembersTest {
protected:
    void SetUp() override
    {
        // The bank code in this row is the one inside the valid test IBAN. Leaving the edit with
        // that IBAN can therefore fill BIC and BLZ from this table.
        ExecuteIBSQL(db(), "insert into T_BANKEN (BLZ, BANK, KURZBEZ, BIC) values ('37040044', 'Commerzbank', "
                           "'Commerzbank Köln', 'COBADEFFXXX')");
    }

    TfMitglieder& openList()
    {
        // Each call builds a fresh list; assigning the unique_ptr destroys any earlier list.
        list = std::make_unique<TfMitglieder>(context);
        return *list;
    }
    // The grid's record set, the rows the list shows. Tests move and read it directly instead of
    // clicking the grid.
    RecordSet& rows() { return list->frTab()->CD(); }
    // locate returns false when the member is not among the listed rows, for example after it
    // moved to another club while the club's own list is shown.
    bool go(qint64 id) { return rows().locate("ID_MG", id); }
    QLineEdit* edit(TfMitgliedMask& form, const char* field)
    {
        // qobject_cast yields null when the field's editor is not a QLineEdit. Use this helper
        // only for text fields.
        return qobject_cast<QLineEdit*>(form.editorFor(QString::fromLatin1(field)));
    }
    // Leaves the IBAN edit as the Tab key would.
    void leaveIban(TfMitgliedMask& form)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        // The event goes straight to the IBAN edit, so the frame's exit check runs without a shown
        // window or a real focus change.
        QApplication::sendEvent(form.bankFrame()->EIBAN(), &out);
    }
    // Opens the form on the current row; `steps` drive it and return when it is done.
    int runForm(const std::function<void(TfMitgliedMask&)>& steps)
    {
        // Counts the runner's calls, so a test can assert that the double click opened the form
        // exactly once.
        int shown = 0;
        list->setMaskRunner([&](TfMitgliedMask& form) {
            ++shown;
            steps(form);
            // Returning result() stands in for the value the modal dialog's exec would return to
            // the list.
            return form.result();
        });
        // Stands in for a double click on the grid row; the list opens the form on its current row
        // through the runner.
        list->frTabGridDblClick();
        return shown;
    }

    std::unique_ptr<TfMitglieder> list;
};

TEST_F(MemberWindows, TheSearchBoxFindsAMemberAmongFiveThousand)
{
    {
        db::Transaction t(db());
        // Five thousand members go in through one prepared statement in one transaction, so setup
        // stays fast.
        db::Statement insert(t, "insert into T_MITGL (ID_MG, ID_VE, NAME, VORNAME, MNR, STATUS, ARCHIVSATZ) "
                                "values (next value for G_ID_MG, 1, ?, ?, ?, 'A', 'N')");
        for (int i = 1; i <= 5000; ++i)
            insert.execute({QStringLiteral("Name%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("Vorname"), i});
        t.commit();
    }
    const qint64 muster = insertMember({1, "Muster", "Erika", 17});
    insertMember({2, "Muster", "Max", 18});  // another club: not listed
    openList();
    // 5000 generated members plus the club-1 Muster make 5001 rows. The club-2 Muster is absent
    // because the list holds the current club only.
    ASSERT_EQ(rows().rowCount(), 5001);
    QComboBox* sb = list->frTab()->SB();
    ASSERT_TRUE(sb->isEnabled());
    // The search box's entries are the listed names. findText returns -1 when "Muster" is missing,
    // which the next assertion catches.
    const int entry = sb->findText("Muster");
    ASSERT_GE(entry, 0);
    test::pickEntry(sb, entry);
    // Choosing the entry moves the record set to the member and also sets the shared state's
    // pID_MG.
    EXPECT_EQ(rows().value("ID_MG").toInt64(), muster);
    EXPECT_EQ(state.pID_MG, muster);

    // The form opens on that member and shows it.
    EXPECT_EQ(runForm([&](TfMitgliedMask& form) {
                  EXPECT_EQ(form.aIDMG(), muster);
                  EXPECT_EQ(edit(form, "NAME")->text(), "Muster");
                  EXPECT_EQ(edit(form, "VORNAME")->text(), "Erika");
                  // Cancel closes the form without writing. The outer check of 1 shows the double
                  // click opened it once.
                  form.CancelClick();
              }),
              1);
}

TEST_F(MemberWindows, TheFormSavesItsEditsWithOneJournalLine)
{
    const qint64 id = insertMember({1, "Muster", "Erika", 17, {{"STRASSE", "Alte Gasse 1"}}});
    openList();
    ASSERT_TRUE(go(id));
    runForm([&](TfMitgliedMask& form) {
        typeText(edit(form, "STRASSE"), "Neue Gasse 2");
        typeText(edit(form, "TEL_P"), "0351 123456");
        // OKClick returns true only when the save went through.
        EXPECT_TRUE(form.OKClick());
    });
    EXPECT_EQ(column(id, "STRASSE").toString(), "Neue Gasse 2");
    // The line format is kind (C for change), the id, then "name, first name, MNR=..". Each
    // changed field follows as FIELD:old>new, with n for an empty old value. Here 1000 is the id
    // insertMember gave this member.
    EXPECT_EQ(journal(), QStringList{"C|1000|Muster, Erika, MNR=17 STRASSE:Alte Gasse 1>Neue Gasse 2, TEL_P:n>0351 123456"});
    // After OK the list stays on the member it opened and is back in Browse, with nothing pending.
    EXPECT_EQ(rows().value("ID_MG").toInt64(), id) << "the list is back on the member";
    EXPECT_EQ(rows().state(), RecordSet::State::Browse);
}

TEST_F(MemberWindows, AnEditTheHostRefusesIsNeitherSavedNorLost)
{
    // Another member already holds status V, so choosing V for this member breaks the rule that
    // only one member may have it.
    insertMember({1, "Amsel", "Anna", 1, {{"STATUS", "V"}}});
    const qint64 id = insertMember({1, "Buchfink", "Bert", 2});
    openList();
    ASSERT_TRUE(go(id));
    runForm([&](TfMitgliedMask& form) {
        typeText(edit(form, "BERUF"), "Imker");
        form.statusBox()->setCurrentIndex(form.statusBox()->findData("V"));
        // setCurrentIndex alone does not fire activated, so the signal is emitted by hand, as a
        // user's pick in the box would fire it.
        emit form.statusBox()->activated(form.statusBox()->currentIndex());
        EXPECT_FALSE(form.OKClick()) << "status V is taken";
        EXPECT_EQ(prompter.lastMessage(), (ScriptedPrompter::Message{Kind::Error, MemberMessages::StatusVOnce}));
        EXPECT_NE(form.result(), QDialog::Accepted);
        EXPECT_EQ(edit(form, "BERUF")->text(), "Imker") << "the input is still there";
        // The refused status is reset to A in the box while the typed BERUF stays. The second OK
        // therefore saves BERUF with status A.
        EXPECT_EQ(form.statusBox()->currentData().toString(), "A");
        EXPECT_TRUE(form.OKClick());
    });
    EXPECT_EQ(column(id, "BERUF").toString(), "Imker");
    EXPECT_EQ(column(id, "STATUS").toString(), "A");
}

TEST_F(MemberWindows, AnEditTheDatabaseRefusesKeepsTheFormOpen)
{
    const qint64 id = insertMember({1, "Muster", "Erika", 17});
    openList();
    ASSERT_TRUE(go(id));
    runForm([&](TfMitgliedMask& form) {
        typeText(edit(form, "BERUF"), "Imker");
        // Another seat changes the member meanwhile.
        ExecuteIBSQL(db(), "update T_MITGL set BERUF='Winzer' where ID_MG=?", {id});
        // The save is refused and the conflict is shown as one message. The form stays open with
        // the typed value.
        EXPECT_FALSE(form.OKClick());
        EXPECT_EQ(prompter.messages().size(), 1) << "the conflict was shown";
        EXPECT_EQ(edit(form, "BERUF")->text(), "Imker");
        // The list's row remains in edit, so the user can change the input and try OK again.
        EXPECT_TRUE(rows().isEditing()) << "the visit goes on";
        form.CancelClick();
    });
    // The database keeps the other change; the form's refused value was never written.
    EXPECT_EQ(column(id, "BERUF").toString(), "Winzer");
    EXPECT_TRUE(journal().isEmpty()) << "no line for a change that was not stored";
    // Cancelled: the list holds nothing unwritten and shows what the database has.
    EXPECT_FALSE(rows().hasChanges());
    // After Cancel the list row shows the database's value, not the form's input.
    EXPECT_EQ(rows().value("BERUF").toString(), "Winzer");
    // A plain edit on the list afterwards posts normally. Its line is the only journal line, so
    // the refused save left none.
    rows().edit();
    rows().setValue("ORT", "Gera");
    rows().post();
    EXPECT_EQ(journal(), QStringList{"C|1000|Muster, Erika, MNR=17 ORT:n>Gera"});
}

TEST_F(MemberWindows, PaymentDataAreCheckedBeforeTheyAreSaved)
{
    // The IBAN is seeded with blanks, as a user might have typed it.
    const qint64 id = insertMember({1, "Muster", "Erika", 17,
                                    {{"ZAHLART", "Lastschrift"}, {"IBAN", "DE89 3704 0044 0532 0130 00"}}});
    openList();
    ASSERT_TRUE(go(id));
    runForm([&](TfMitgliedMask& form) {
        TfrBLZBankG* bank = form.bankFrame();
        // The form's binding holds the IBAN without blanks, although the seeded value had them.
        EXPECT_EQ(form.binding().value("IBAN").toString(), "DE89370400440532013000") << "kept without blanks";
        // The payment mode group is enabled for this member, whose kind is direct debit.
        EXPECT_TRUE(form.zahlmodusGroup()->isEnabled());

        // A faulty IBAN: the frame's question when the edit is left, and again at OK.
        typeText(bank->EIBAN(), "DE89370400440532013001");
        // Each expectQuestion queues one answer: No for the question asked when the edit is left,
        // then No again for OK's own question.
        prompter.expectQuestion(Answer::No);
        leaveIban(form);
        prompter.expectQuestion(Answer::No);
        // Answering No at OK refuses the save. The same text is asked both times, as the questions
        // list below shows.
        EXPECT_FALSE(form.OKClick());
        EXPECT_EQ(prompter.questions(), (QStringList{FaultyIban, FaultyIban}));

        // Direct debit without IBAN: refused, the kind becomes transfer.
        typeText(bank->EIBAN(), "");
        // An empty IBAN with direct debit asks nothing. It is refused with an error, and the kind
        // box now shows the transfer kind "Ü".
        EXPECT_FALSE(form.OKClick());
        EXPECT_EQ(prompter.lastMessage(), (ScriptedPrompter::Message{Kind::Error, MemberMessages::DirectDebitNeedsIban}));
        EXPECT_EQ(form.zahlartBox()->currentText(), "Ü");

        // A valid IBAN, direct debit again: saved; the bank data follow from the IBAN.
        form.zahlartBox()->setCurrentIndex(form.zahlartBox()->findText("Lastschrift"));
        // The kind is set back to direct debit through the activated signal, so the form handles
        // it as a user's choice.
        emit form.zahlartBox()->activated(form.zahlartBox()->currentIndex());
        // Lower case with blanks goes in; the stored IBAN below is upper case without blanks.
        typeText(bank->EIBAN(), "de89 3704 0044 0532 0130 00");
        // Leaving the edit with a valid IBAN fills the bank data that the checks on BIC and BLZ
        // expect.
        leaveIban(form);
        EXPECT_TRUE(form.OKClick());
    });
    EXPECT_EQ(column(id, "IBAN").toString(), "DE89370400440532013000");
    EXPECT_EQ(column(id, "ZAHLART").toString(), "Lastschrift");
    EXPECT_EQ(column(id, "BIC").toString(), "COBADEFFXXX");
    EXPECT_EQ(column(id, "BLZ").toString(), "37040044");
    // Both queued No answers were consumed, so no expected question was skipped.
    EXPECT_TRUE(prompter.allAnswersUsed());
    const QStringList lines = journal();
    // The whole visit writes one journal line, despite the refused OKs.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("C|1000|Muster, Erika, MNR=17 ")) << qPrintable(lines[0]);
    // The old value appears with blanks as seeded and the new one without, so the normalisation
    // itself is journalled.
    EXPECT_TRUE(lines[0].contains("IBAN:DE89 3704 0044 0532 0130 00>DE89370400440532013000")) << qPrintable(lines[0]);
    EXPECT_TRUE(lines[0].contains("BIC:n>COBADEFFXXX")) << qPrintable(lines[0]);
}

TEST_F(MemberWindows, AFaultyIbanTheUserKeepsIsAskedOnce)
{
    const qint64 id = insertMember({1, "Muster", "Erika", 17});
    openList();
    ASSERT_TRUE(go(id));
    runForm([&](TfMitgliedMask& form) {
        // The value fails the IBAN check. Answering Yes when the edit is left keeps it, and OK
        // then does not ask again.
        typeText(form.bankFrame()->EIBAN(), "XX12123");
        prompter.expectQuestion(Answer::Yes);
        leaveIban(form);
        EXPECT_TRUE(form.OKClick());
    });
    EXPECT_EQ(prompter.questions(), QStringList{FaultyIban});
    // A kept faulty IBAN is stored exactly as typed.
    EXPECT_EQ(column(id, "IBAN").toString(), "XX12123");
}

TEST_F(MemberWindows, APartnerIsLinkedAndUnlinked)
{
    const qint64 id = insertMember({1, "Muster", "Erika", 17, {{"ANREDE", "Frau"}}});
    // The partner belongs to club 2, yet the partner box lists it below, so the partner choice is
    // not limited to the current club.
    const qint64 partner = insertMember({2, "Muster", "Hans", 3,
                                         {{"ANREDE", "Herr"}, {"TEL_FUNK", "0170 1"}, {"GEBDATUM", QDate(1960, 2, 1)}}});
    openList();
    ASSERT_TRUE(go(id));
    runForm([&](TfMitgliedMask& form) {
        form.setActivePage(TfMitgliedMask::Familie);
        // The partner group stays hidden until the married box is ticked.
        EXPECT_FALSE(form.partnerGroup()->isVisibleTo(&form));
        form.verheiratetBox()->click();
        EXPECT_TRUE(form.partnerGroup()->isVisibleTo(&form));
        // On ticking, P_NAME is prefilled with the member's own family name before any partner is
        // chosen.
        EXPECT_EQ(form.binding().value("P_NAME").toString(), "Muster");

        TNSQLComboBox* box = form.cbPID();
        const int entry = box->findText("Muster, Hans", Qt::MatchStartsWith);
        ASSERT_GE(entry, 0);
        // Choosing a partner copies its row: TEL_FUNK lands in P_HANDY and GEBDATUM in P_GEBDATUM,
        // as checked next.
        box->choose(entry);
        EXPECT_EQ(form.binding().value("PID_MG").toInt64(), partner);
        EXPECT_EQ(form.binding().value("P_VORNAME").toString(), "Hans");
        EXPECT_EQ(form.binding().value("P_HANDY").toString(), "0170 1");
        EXPECT_EQ(form.binding().value("P_ANREDE").toString(), "Herr");
        EXPECT_EQ(form.binding().value("P_GEBDATUM").toDate(), QDate(1960, 2, 1));
        // While a partner is linked, the copied fields are locked, the panel is disabled, and
        // going to the partner is possible.
        EXPECT_TRUE(qobject_cast<QLineEdit*>(form.editorFor("P_VORNAME"))->isReadOnly()) << "locked while linked";
        EXPECT_FALSE(form.partnerPanel()->isEnabled());
        EXPECT_TRUE(form.gotoPartnerButton()->isEnabled());
        EXPECT_TRUE(form.OKClick());
    });
    EXPECT_EQ(column(id, "PID_MG").toInt64(), partner);
    EXPECT_EQ(column(id, "P_VORNAME").toString(), "Hans");

    ASSERT_TRUE(go(id));
    runForm([&](TfMitgliedMask& form) {
        form.setActivePage(TfMitgliedMask::Familie);
        // On the second visit the box shows the saved link.
        EXPECT_EQ(form.cbPID()->currentKey().toInt64(), partner);
        // Unticking married clears the link and the copied data at once, in the binding.
        form.verheiratetBox()->click();  // no longer together: the link goes
        EXPECT_TRUE(form.binding().value("PID_MG").isEmpty());
        // The member is Frau, so the partner salutation becomes Herr.
        EXPECT_EQ(form.binding().value("P_ANREDE").toString(), "Herr") << "from the member's salutation";
        EXPECT_TRUE(form.binding().value("P_VORNAME").isEmpty());
        EXPECT_FALSE(qobject_cast<QLineEdit*>(form.editorFor("P_VORNAME"))->isReadOnly());
        EXPECT_TRUE(form.OKClick());
    });
    // Closing a single member's form leaves no partner data behind.
    EXPECT_TRUE(column(id, "PID_MG").isEmpty());
    // Only the family name survives in the form. The closing step for a single member empties
    // P_NAME and P_GEBDATUM as well, and VERHEIRATET is stored as N.
    EXPECT_TRUE(column(id, "P_NAME").isEmpty());
    EXPECT_TRUE(column(id, "P_GEBDATUM").isEmpty());
    EXPECT_EQ(column(id, "VERHEIRATET").toString(), "N");
}

TEST_F(MemberWindows, GoingToThePartnerOpensItsForm)
{
    const qint64 partner = insertMember({1, "Amsel", "Hans", 3});
    // This member is married and linked to partner by PID_MG, so the partner button can go to it.
    const qint64 id = insertMember({1, "Muster", "Erika", 17, {{"VERHEIRATET", "J"}, {"PID_MG", partner}}});
    openList();
    ASSERT_TRUE(go(id));
    QList<qint64> shown;
    // The runner is called once per form shown: the first visit goes to the partner, the second
    // one cancels.
    list->setMaskRunner([&](TfMitgliedMask& form) {
        shown << form.aIDMG();
        if (shown.size() == 1) {
            form.setActivePage(TfMitgliedMask::Familie);
            // GotoPartnerClick closes this form and leaves opening the partner to the list.
            form.GotoPartnerClick();
        } else {
            form.CancelClick();
        }
        return form.result();
    });
    list->frTabGridDblClick();
    // The list does not open the next form directly; it starts AutoklickTimer. Calling the timer
    // slot by hand fires it without an event loop.
    EXPECT_TRUE(list->AutoklickTimer()->isActive());
    list->AutoklickTimerTimer();
    EXPECT_EQ(shown, (QList<qint64>{id, partner}));
}

TEST_F(MemberWindows, NextAndPreviousStepThroughTheList)
{
    const qint64 a = insertMember({1, "Amsel", "Anna", 1});
    const qint64 b = insertMember({1, "Buchfink", "Bert", 2});
    openList();
    ASSERT_TRUE(go(a));
    QList<qint64> shown;
    list->setMaskRunner([&](TfMitgliedMask& form) {
        shown << form.aIDMG();
        if (shown.size() == 1) {
            form.setActivePage(TfMitgliedMask::ZusatzInfos);
            // The hobby is typed on the first member and then Next is pressed; the saved HOBBY
            // checked below shows that Next saved it.
            typeText(edit(form, "HOBBY"), "Bienen");
            form.NextClick();
        } else if (shown.size() == 2) {
            // The detail page chosen on one member stays active on the next member.
            EXPECT_EQ(form.activePage(), TfMitgliedMask::ZusatzInfos) << "the page stays";
            form.PriorClick();
        } else {
            form.CancelClick();
        }
        return form.result();
    });
    list->frTabGridDblClick();
    // Each Next or Prior needs one timer call: two steps make two calls and three forms.
    list->AutoklickTimerTimer();
    list->AutoklickTimerTimer();
    EXPECT_EQ(shown, (QList<qint64>{a, b, a}));
    EXPECT_EQ(column(a, "HOBBY").toString(), "Bienen");
    // After Cancel the timer is stopped and the list's remembered page is back to 0.
    EXPECT_FALSE(list->AutoklickTimer()->isActive());
    EXPECT_EQ(list->maskPage(), 0);
}

// The list builds its member form once: every visit shows its own member, and between visits
// the hidden form does not follow the list's rows.
TEST_F(MemberWindows, OneFormServesEveryVisitOfTheList)
{
    const qint64 a = insertMember({1, "Amsel", "Anna", 1});
    const qint64 b = insertMember({1, "Buchfink", "Bert", 2});
    openList();
    ASSERT_TRUE(go(a));
    QList<TfMitgliedMask*> forms;
    QStringList names;
    list->setMaskRunner([&](TfMitgliedMask& form) {
        forms << &form;
        names << edit(form, "NAME")->text();
        // Both counters read 0 on every visit, including the one reached by Next. The Next from
        // the first visit is not carried into the second.
        EXPECT_EQ(form.auto_next, 0);
        EXPECT_EQ(form.goto_next, 0);
        if (forms.size() == 1)
            form.NextClick();
        else
            form.CancelClick();
        return form.result();
    });
    list->frTabGridDblClick();
    list->AutoklickTimerTimer();
    ASSERT_EQ(forms.size(), 2);
    // Both visits got the same form object.
    EXPECT_EQ(forms[0], forms[1]);
    EXPECT_EQ(names, (QStringList{"Amsel", "Buchfink"}));
    EXPECT_EQ(forms[1]->aIDMG(), b);

    ASSERT_TRUE(go(a));
    // Moving the list to Amsel does not reload the hidden form; it still shows Buchfink.
    EXPECT_EQ(edit(*forms[1], "NAME")->text(), "Buchfink") << "the hidden form stays as it was";
    rows().edit();
    rows().setValue("HOBBY", "Vögel");
    // The list can edit and post while the hidden form exists, so the form holds no pending edit
    // on the list's row.
    EXPECT_NO_THROW(rows().post());

    list->setMaskRunner([&](TfMitgliedMask& form) {
        names << edit(form, "NAME")->text() << edit(form, "HOBBY")->text();
        form.CancelClick();
        return form.result();
    });
    // A new visit loads the current row afresh, including the hobby just posted from the list.
    list->frTabGridDblClick();
    EXPECT_EQ(names.mid(2), (QStringList{"Amsel", "Vögel"}));
}

TEST_F(MemberWindows, ANewMemberIsSavedByTheFormOrDroppedByCancel)
{
    // The only existing member has MNR 4, the number the new member's draw starts from.
    insertMember({1, "Amsel", "Anna", 4});
    openList();
    list->setMaskRunner([&](TfMitgliedMask& form) {
        typeText(edit(form, "NAME"), "Zeisig");
        typeText(edit(form, "VORNAME"), "Zora");
        form.CancelClick();
        return form.result();
    });
    // A cancelled new member leaves the table and the list as they were: one member, one row.
    list->NewMember();
    EXPECT_EQ(count("select count(*) as ANZ from T_MITGL"), 1);
    EXPECT_EQ(rows().rowCount(), 1);

    list->setMaskRunner([&](TfMitgliedMask& form) {
        EXPECT_TRUE(edit(form, "MNR")->text().isEmpty()) << "drawn when the member is saved";
        typeText(edit(form, "NAME"), "Zeisig");
        typeText(edit(form, "VORNAME"), "Zora");
        // Entering the family page saves the member already.
        form.setActivePage(TfMitgliedMask::Familie);
        EXPECT_EQ(count("select count(*) as ANZ from T_MITGL where NAME='Zeisig'"), 1);
        // Entering the page saved the member and drew its number: 5, one above the club's highest,
        // 4.
        EXPECT_EQ(edit(form, "MNR")->text(), "5");
        typeText(edit(form, "BERUF"), "Floristin");
        EXPECT_TRUE(form.OKClick());
        return form.result();
    });
    list->NewMember();
    // The saved new member is in the list and is its current row.
    EXPECT_EQ(rows().rowCount(), 2);
    EXPECT_EQ(rows().value("NAME").toString(), "Zeisig");
    const qint64 id = rows().value("ID_MG").toInt64();
    EXPECT_EQ(column(id, "BERUF").toString(), "Floristin");
    // VEREIN is a joined column; it is only filled because the saved row was read again after the
    // save.
    EXPECT_EQ(rows().value("VEREIN").toString(), "KGV Sonnenschein");  // the row was read again
    // The visit writes two lines: I (insert) when the page saved the member, then C with the BERUF
    // change at OK.
    EXPECT_EQ(journal(), (QStringList{"I|" + QString::number(id) + "|Zeisig, Zora, MNR=5",
                                      "C|" + QString::number(id) + "|Zeisig, Zora, MNR=5 BERUF:n>Floristin"}));
}

// A member saved through the form takes its place in the list's order at once, new or
// renamed, saved by OK or by a detail page; a save that leaves the order as it was does not
// rebuild the list.
TEST_F(MemberWindows, ASavedMemberTakesItsPlaceInTheListsOrder)
{
    const qint64 amsel = insertMember({1, "Amsel", "Anna", 1});
    insertMember({1, "Crusoe", "Carla", 2});
    // Zero stands for a new member in the steps table, as the Step comment says.
    const qint64 none = 0;
    openList();
    // Reads the NAME column of every row in row order, which is the list's sort order.
    auto names = [&] {
        QStringList shown;
        for (int row = 0; row < rows().rowCount(); ++row)
            shown << rows().value(row, rows().fieldIndex("NAME")).toString();
        return shown;
    };
    struct Step {
        const char* what;
        qint64 member;     // 0: a new one
        QString field;     // typed into
        QString text;
        bool byPage;       // saved by entering a detail page, then the form is cancelled
        QStringList order;
        bool rebuilt;
    };
    // The steps run in sequence on the same list, each starting from the order the step before
    // left. For example, "Ammer" lands before "Amsel", and the renamed Amsel, now "Dohle", moves
    // to the end.
    const std::vector<Step> steps{
        {"new, OK", none, "NAME", "Buchfink", false, {"Amsel", "Buchfink", "Crusoe"}, true},
        {"new, saved by a page", none, "NAME", "Ammer", true, {"Ammer", "Amsel", "Buchfink", "Crusoe"}, true},
        {"renamed, OK", amsel, "NAME", "Dohle", false, {"Ammer", "Buchfink", "Crusoe", "Dohle"}, true},
        {"another field, OK", amsel, "VORNAME", "Dora", false, {"Ammer", "Buchfink", "Crusoe", "Dohle"}, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        int resets = 0;
        // Counts the record set's reset signal during the step; a reset means the list was
        // rebuilt.
        const QMetaObject::Connection counted = QObject::connect(&rows(), &RecordSet::reset, [&] { ++resets; });
        // Starts as the visited member and is replaced by the form's id, which for a new member is
        // only known after its save.
        qint64 saved = step.member;
        list->setMaskRunner([&](TfMitgliedMask& form) {
            // A new member also needs a first name so that its save is not refused.
            if (step.member == 0)
                typeText(edit(form, "VORNAME"), "Vera");
            typeText(edit(form, qPrintable(step.field)), step.text);
            if (step.byPage) {
                form.setActivePage(TfMitgliedMask::Familie);
                form.CancelClick();
            } else {
                EXPECT_TRUE(form.OKClick());
            }
            saved = form.aIDMG();
            return form.result();
        });
        // A new member goes through NewMember. Otherwise the member is located and double clicked,
        // and if locate fails no form opens and the checks below fail.
        if (step.member == 0)
            list->NewMember();
        else if (go(step.member))
            list->frTabGridDblClick();
        // Disconnecting before the checks keeps each step's count to its own resets.
        QObject::disconnect(counted);
        EXPECT_EQ(names(), step.order);
        EXPECT_EQ(rows().value("ID_MG").toInt64(), saved) << "the saved member stays current";
        // The last step changes VORNAME only. The order stays, so no reset is expected.
        EXPECT_EQ(resets > 0, step.rebuilt);
    }
}

// A detail page saves the member first, with OK's checks: a member without a name is refused
// there, the form stays on its first page with the message, and the input stays for Escape
// to ask about.
TEST_F(MemberWindows, ADetailPageRefusesANamelessNewMemberAndKeepsTheInput)
{
    openList();
    list->setMaskRunner([&](TfMitgliedMask& form) {
        // A new member's form starts with focus on the salutation, the first field.
        EXPECT_EQ(form.focusWidget(), form.editorFor("ANREDE")) << "a new member is typed from the first field";
        typeText(edit(form, "VORNAME"), "Zora");
        // Entering a detail page first tries the save. With no name it is refused, and the form
        // stays on Allgemein.
        form.setActivePage(TfMitgliedMask::Familie);
        EXPECT_EQ(form.activePage(), TfMitgliedMask::Allgemein);
        EXPECT_EQ(prompter.lastMessage().text, MemberMessages::NameMissing);
        EXPECT_EQ(count("select count(*) as ANZ from T_MITGL"), 0) << "nothing saved";
        // The typed first name is still pending in the binding, so Escape would ask before
        // dropping it.
        EXPECT_TRUE(form.binding().hasChanges()) << "Escape would ask";
        EXPECT_EQ(edit(form, "VORNAME")->text(), "Zora");

        // A direct debit without IBAN is refused the same way, and the kind becomes a transfer.
        typeText(edit(form, "NAME"), "Zeisig");
        form.zahlartBox()->setCurrentIndex(form.zahlartBox()->findText("Lastschrift"));
        emit form.zahlartBox()->activated(form.zahlartBox()->currentIndex());
        // A named member with direct debit and no IBAN is refused on the way to the plots page as
        // well.
        form.setActivePage(TfMitgliedMask::Parzellen);
        EXPECT_EQ(form.activePage(), TfMitgliedMask::Allgemein);
        EXPECT_EQ(prompter.lastMessage().text, MemberMessages::DirectDebitNeedsIban);
        EXPECT_EQ(count("select count(*) as ANZ from T_MITGL"), 0);

        // The refusal switched the kind to "Ü", so the third attempt saves. The stored row has a
        // ZAHLART starting with that character.
        form.setActivePage(TfMitgliedMask::Familie);
        EXPECT_EQ(form.activePage(), TfMitgliedMask::Familie);
        EXPECT_EQ(count("select count(*) as ANZ from T_MITGL where NAME='Zeisig' and ZAHLART starting 'Ü'"), 1);
        form.CancelClick();
        return form.result();
    });
    list->NewMember();
    // Nothing was asked during the whole visit, the Cancel after the save included.
    EXPECT_TRUE(prompter.questions().isEmpty());
}

// Escape on an open list of a new member's form closes the list alone: the form and the input
// stay, and the next Escape asks before it drops them.
TEST_F(MemberWindows, EscapeOnAnOpenListKeepsTheNewMember)
{
    openList();
    list->setMaskRunner([&](TfMitgliedMask& form) {
        // The form is shown so that isVisible works and the combo boxes' popups can open.
        form.show();
        typeText(edit(form, "NAME"), "Zeisig");
        int lists = 0;
        for (QComboBox* box : form.findChildren<QComboBox*>()) {
            // Hidden or empty boxes are skipped, since their list cannot open.
            if (!box->isVisible() || box->count() == 0)
                continue;
            ++lists;
            SCOPED_TRACE(qPrintable(box->objectName()));
            // escapeOnOpenList opens the popup and presses Escape. The Escape closes the popup
            // alone; the form stays and nothing is asked.
            EXPECT_TRUE(test::escapeOnOpenList(box)) << "the list did not open";
            EXPECT_TRUE(form.isVisible()) << "the form closed";
            EXPECT_TRUE(prompter.questions().isEmpty());
        }
        // At least two boxes were tried, so the loop cannot pass by testing nothing.
        EXPECT_GE(lists, 2) << "the salutation, the payment kind, the places";
        EXPECT_EQ(edit(form, "NAME")->text(), "Zeisig");

        // Escape on the form itself with pending input asks to discard. Answering No keeps the
        // form visible.
        prompter.expectQuestion(Answer::No);
        EXPECT_TRUE(test::pressEscape(form, form.zahlartBox()));
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(prompter.questions(), QStringList{"Änderungen verwerfen?"});
        form.CancelClick();
        return form.result();
    });
    list->NewMember();
    EXPECT_TRUE(prompter.allAnswersUsed());
    // The new member was never saved, so after Cancel the table is empty.
    EXPECT_EQ(count("select count(*) as ANZ from T_MITGL"), 0);
}

// The form's OK writes the member and reads its row alone: the joined club name is right at
// once, the member stays current, the marks stay, and the other rows are not read again.
TEST_F(MemberWindows, AfterTheFormTheMembersRowIsReadAgainAloneAndTheMarksStay)
{
    const qint64 a = insertMember({1, "Amsel", "Anna", 1});
    const qint64 b = insertMember({1, "Buchfink", "Bert", 2});
    const qint64 c = insertMember({1, "Crusoe", "Carla", 3});
    openList();
    // UB(1) toggles the "Alle" filter, so a member whose club changes stays in the list.
    list->frTab()->UB(1)->click();  // "Alle": a member whose club changes stays listed
    ASSERT_TRUE(go(c));
    rows().setMarked(rows().currentId(), true);
    ASSERT_TRUE(go(a));
    rows().setMarked(rows().currentId(), true);
    ASSERT_TRUE(go(b));
    // Inserted after the list was read, so it is absent unless the whole list is read again.
    insertMember({1, "Dohle", "Dora", 4});  // another seat, meanwhile
    auto moveTo = [&](int club) {
        return runForm([&](TfMitgliedMask& form) {
            form.binding().setValue("ID_VE", club);
            EXPECT_TRUE(form.OKClick());
        });
    };
    // moveTo returns how many forms the double click showed.
    ASSERT_EQ(moveTo(2), 1);
    EXPECT_EQ(column(b, "ID_VE").toInt(), 2);
    EXPECT_EQ(rows().value("ID_MG").toInt64(), b);
    // The current row shows the joined name of club 2 right after the save.
    EXPECT_EQ(rows().value("VEREIN").toString(), "KGV Abendrot");
    // Both marks survive the save of another row.
    EXPECT_EQ(list->frTab()->markedKeys("ID_MG"), (QList<qint64>{c, a}));
    // Still three rows: Dohle was not read in, so only the saved row was reread.
    EXPECT_EQ(rows().rowCount(), 3);

    // In the club's own list a member moved to another club leaves it, as a reread shows.
    list->frTab()->UB(1)->click();
    // Clicking UB(1) again leaves "Alle" and rereads club 1: Amsel, Crusoe and Dohle, since
    // Buchfink moved to club 2.
    ASSERT_EQ(rows().rowCount(), 3);  // Amsel, Crusoe, Dohle
    ASSERT_TRUE(go(a));
    ASSERT_EQ(moveTo(2), 1);
    // Amsel moved to club 2 and drops out of club 1's list.
    EXPECT_EQ(rows().rowCount(), 2);
    EXPECT_FALSE(go(a));
    // Two journal lines, one per moving save.
    EXPECT_EQ(journal().size(), 2);
}

// The remarks are read for the rows shown, not with the list: a member's remark shows in its
// row when the list is scrolled to it and in the form, and a save of another field keeps it,
// with the marks.
TEST_F(MemberWindows, ARemarkShowsWhenItsRowIsShownAndStaysThroughTheForm)
{
    {
        db::Transaction t(db());
        // Every tenth member gets a remark (i % 10 == 0): Name010 through Name120.
        db::Statement insert(t, "insert into T_MITGL (ID_MG, ID_VE, NAME, VORNAME, MNR, STATUS, ARCHIVSATZ, BEMERKUNG) "
                                "values (next value for G_ID_MG, 1, ?, 'Vorname', ?, 'A', 'N', ?)");
        for (int i = 1; i <= 120; ++i)
            insert.execute({QStringLiteral("Name%1").arg(i, 3, 10, QLatin1Char('0')), i,
                            i % 10 == 0 ? Value(QStringLiteral("Bemerkung %1").arg(i)) : Value()});
        t.commit();
    }
    const QString remark = QStringLiteral("Hat den Schlüssel zum Vereinsheim");
    // The remark is set on a member whose name sorts after every generated one.
    const qint64 zeisig = insertMember({1, "Zeisig", "Zora", 500, {{"BEMERKUNG", remark}}});
    openList();
    // 120 generated members plus Zeisig make 121 rows.
    ASSERT_EQ(rows().rowCount(), 121);
    GridTableModel* model = list->frTab()->model();
    const int remarkColumn = list->frTab()->ColumnByName("BEMERKUNG");
    ASSERT_GE(remarkColumn, 0);
    ASSERT_TRUE(go(zeisig));
    const int row = rows().currentRow();
    EXPECT_EQ(row, 120) << "ordered by name";
    // Row 120 is current, so its remark is read for display.
    EXPECT_EQ(model->data(model->index(row, remarkColumn), Qt::DisplayRole).toString(), remark);
    // Row 99 is Name100, one with a remark; row 98, Name099, has none and shows an empty string.
    EXPECT_EQ(model->data(model->index(99, remarkColumn), Qt::DisplayRole).toString(), "Bemerkung 100");
    EXPECT_EQ(model->data(model->index(98, remarkColumn), Qt::DisplayRole).toString(), "");
    // Marks on row 5 and on Zeisig, to check they survive the save below.
    rows().setMarked(rows().idAt(5), true);
    rows().setMarked(rows().currentId(), true);

    // Name060 has a remark that was never shown: the form shows it, and a save keeps it.
    ASSERT_TRUE(rows().setCurrentRow(59));
    const qint64 other = rows().value("ID_MG").toInt64();
    EXPECT_EQ(runForm([&](TfMitgliedMask& form) {
                  auto* memo = qobject_cast<QPlainTextEdit*>(form.editorFor("BEMERKUNG"));
                  ASSERT_NE(memo, nullptr);
                  // The form reads the remark of the member it opens even though the list never
                  // showed that row.
                  EXPECT_EQ(memo->toPlainText(), "Bemerkung 60");
                  typeText(edit(form, "STRASSE"), "Lindenweg 3");
                  EXPECT_TRUE(form.OKClick());
              }),
              1);
    EXPECT_EQ(column(other, "STRASSE").toString(), "Lindenweg 3");
    // Saving another field keeps the remark in the database rather than overwriting it with an
    // empty value.
    EXPECT_EQ(column(other, "BEMERKUNG").toString(), "Bemerkung 60");
    EXPECT_EQ(column(zeisig, "BEMERKUNG").toString(), remark);
    // The list's row shows the remark after the save, and both marks are still set.
    EXPECT_EQ(rows().value("BEMERKUNG").toString(), "Bemerkung 60");
    EXPECT_EQ(rows().markCount(), 2);
}

// The SEPA date given to all other members changes their rows by a statement: the list reads
// them all again and keeps its marks and the member.
TEST_F(MemberWindows, TheSepaDateForAllOthersShowsInTheirRows)
{
    const qint64 a = insertMember({1, "Amsel", "Anna", 1});
    const qint64 b = insertMember({1, "Buchfink", "Bert", 2});
    openList();
    ASSERT_TRUE(go(a));
    rows().setMarked(rows().currentId(), true);
    // The Yes answers the question SepaForAllClick asks before writing the other members.
    prompter.expectQuestion(Answer::Yes);
    runForm([&](TfMitgliedMask& form) {
        // The date is set through the binding, so the button takes it from the form's pending
        // value.
        form.binding().setValue("SEPA_DATUM", QDate(2024, 3, 1));
        form.SepaForAllClick();
        EXPECT_TRUE(form.OKClick());
    });
    // After the statement rewrote the other rows, the list is back on Amsel with its mark.
    EXPECT_EQ(rows().value("ID_MG").toInt64(), a);
    EXPECT_EQ(list->frTab()->markedKeys("ID_MG"), (QList<qint64>{a}));
    ASSERT_TRUE(go(b));
    // Buchfink's row shows the date the statement wrote, so the list reread it.
    EXPECT_EQ(rows().value("SEPA_DATUM").toDate(), QDate(2024, 3, 1));
}

// A mandate signed tomorrow would make the member's debit refused by the bank: neither the form
// nor the button for the other members takes the date.
TEST_F(MemberWindows, AMandateDateInTheFutureIsRefused)
{
    const qint64 a = insertMember({1, "Amsel", "Anna", 1});
    const qint64 b = insertMember({1, "Buchfink", "Bert", 2});
    // Tomorrow is relative to the day the test runs, so the date is always in the future.
    const QDate tomorrow = QDate::currentDate().addDays(1);
    // The refusal names the date in dd.MM.yyyy form; the checks below compare only its start.
    const QString refusal = "Das Datum der Mandatsunterschrift darf nicht in der Zukunft liegen (SEPA-Datum "
                            + tomorrow.toString("dd.MM.yyyy") + ").";
    openList();
    ASSERT_TRUE(go(a));
    prompter.expectQuestion(Answer::Yes);
    runForm([&](TfMitgliedMask& form) {
        form.binding().setValue("SEPA_DATUM", tomorrow);
        form.SepaForAllClick();
        EXPECT_TRUE(prompter.lastMessage().text.startsWith(refusal)) << prompter.lastMessage().text.toStdString();
        // Clearing the prompter lets the next check see OK's own message.
        prompter.clear();
        EXPECT_FALSE(form.OKClick());
        EXPECT_TRUE(prompter.lastMessage().text.startsWith(refusal)) << prompter.lastMessage().text.toStdString();
        // The refused OK wrote nothing to the database.
        EXPECT_TRUE(column(a, "SEPA_DATUM").isEmpty());
        // Today is not in the future, so OK now saves.
        form.binding().setValue("SEPA_DATUM", QDate::currentDate());
        EXPECT_TRUE(form.OKClick());
    });
    EXPECT_EQ(column(a, "SEPA_DATUM").toDate(), QDate::currentDate());
    // The member-wide button was refused as well, so Buchfink has no date.
    EXPECT_TRUE(column(b, "SEPA_DATUM").isEmpty());
}

// The mandate reference stands on the signed mandate and goes into the bank file unchanged: the
// form refuses one the file could not carry, naming the character.
TEST_F(MemberWindows, AMandateReferenceOutsideTheSepaCharactersIsRefused)
{
    const qint64 a = insertMember({1, "Müller", "Jörg", 1});
    openList();
    ASSERT_TRUE(go(a));
    runForm([&](TfMitgliedMask& form) {
        // The reference holds "Ü", a character outside the SEPA set, so OK is refused and the
        // message names it.
        typeText(edit(form, "MANDATS_REF"), "MÜLLER-2024-1");
        EXPECT_FALSE(form.OKClick());
        EXPECT_TRUE(prompter.lastMessage().text.contains("Die Mandatsreferenz „MÜLLER-2024-1“ enthält das Zeichen „Ü“"))
            << prompter.lastMessage().text.toStdString();
        EXPECT_TRUE(column(a, "MANDATS_REF").isEmpty());
        // The field takes no more than 35 characters; a blank at the end would not show on paper.
        EXPECT_EQ(edit(form, "MANDATS_REF")->maxLength(), 35);
        // A trailing blank is refused even though every character is allowed.
        typeText(edit(form, "MANDATS_REF"), "MUELLER 2024/1 ");
        EXPECT_FALSE(form.OKClick());
        EXPECT_TRUE(prompter.lastMessage().text.contains("beginnt oder endet mit einem Leerzeichen"))
            << prompter.lastMessage().text.toStdString();
        typeText(edit(form, "MANDATS_REF"), "MUELLER 2024/1");
        EXPECT_TRUE(form.OKClick());
    });
    // The reference is stored as typed, blanks inside it included.
    EXPECT_EQ(column(a, "MANDATS_REF").toString(), "MUELLER 2024/1");
}

TEST_F(MemberWindows, TheArchiveBoxIsRefusedWhileTheMemberLeasesAPlot)
{
    const qint64 id = insertMember({1, "Muster", "Erika", 17});
    // The member leases plot 12 a, so it may not be archived.
    insertPlot(1, 1, id, "12", "a");
    // With STATUSPROTO on, a choice in the status box adds a dated note to the remark.
    setSetting("STATUSPROTO", true);
    openList();
    ASSERT_TRUE(go(id));
    runForm([&](TfMitgliedMask& form) {
        EXPECT_EQ(form.headerPlots()->text(), "12 a");
        auto* archive = qobject_cast<QCheckBox*>(form.editorFor("ARCHIVSATZ"));
        archive->click();
        EXPECT_EQ(prompter.lastMessage(), (ScriptedPrompter::Message{Kind::Error, MemberMessages::PlotHeld}));
        // The click is undone: the box stays unticked and an error names the leased plot.
        EXPECT_FALSE(archive->isChecked());
        // Each click into the status box notes the day in the remark.
        emit form.statusBox()->activated(form.statusBox()->currentIndex());
        EXPECT_TRUE(form.OKClick());
    });
    EXPECT_EQ(column(id, "ARCHIVSATZ").toString(), "N");
    // The remark starts with a newline, then "Am", today's date in dd.MM.yyyy form, and the status
    // change.
    EXPECT_EQ(column(id, "BEMERKUNG").toString(),
              "\nAm " + QDate::currentDate().toString("dd.MM.yyyy") + " Status auf A aktiv geändert");
}

TEST_F(MemberWindows, TheHeaderNamesThePlotsAsTheyAreAfterAChangeOnThePlotsPage)
{
    const qint64 id = insertMember({1, "Muster", "Erika", 17});
    insertPlot(1, 1, id, "12", "a");
    // Plot 2 (number 13) belongs to no member, so it can be assigned.
    insertPlot(2, 1, 0, "13");
    openList();
    ASSERT_TRUE(go(id));
    runForm([&](TfMitgliedMask& form) {
        EXPECT_EQ(form.headerPlots()->text(), "12 a");
        form.setActivePage(TfMitgliedMask::Parzellen);
        MemberPlotsPage& plots = *form.detailPages().plots();
        // The picker is replaced to return plot 2, without the dialog.
        plots.pickFreePlot = [](int) { return qint64(2); };
        plots.FreieParzelleZuordnen();
        // The header follows the assignment at once.
        EXPECT_EQ(form.headerPlots()->text(), "12 a, 13");
        // "frei" in the plot form of 12 a.
        ASSERT_TRUE(plots.grid()->CD().locate("ID_PZ", 1));
        // In the plot form, Frei asks and is answered Yes, then the plot form is cancelled.
        plots.maskRunner = [&](TfParzMask& plot) {
            prompter.expectQuestion(Answer::Yes);
            plot.FreiClick();
            plot.CancelClick();
            return plot.result();
        };
        plots.OpenPlot();
        // Freeing 12 a removes it from the header, leaving 13.
        EXPECT_EQ(form.headerPlots()->text(), "13");
        EXPECT_TRUE(form.OKClick());
    });
}

TEST_F(MemberWindows, MemberGroupsAreChosenSortedAndEachFollowedByAComma)
{
    for (const char* group : {"WASSER", "STROM", "ZAUN"})
        ExecuteIBSQL(db(), "insert into T_UMLAGE_GRUPPE (UGRUPPE) values (?)", {group});
    auto runner = std::make_unique<ScriptedChooserRunner>();
    ScriptedChooserRunner& user = *runner;
    // The scripted runner answers the choosers that these pickers open.
    TDM_QEL_SEL pickers(db(), state, std::make_unique<DialogChooser>(nullptr, nullptr, std::move(runner)));
    // pickersOverride makes the form use these pickers instead of the context's own.
    context.pickersOverride = &pickers;
    const qint64 id = insertMember({1, "Muster", "Erika", 17, {{"UGRUPPE", "WASSER,"}}});
    openList();
    ASSERT_TRUE(go(id));
    runForm([&](TfMitgliedMask& form) {
        // The user marks ZAUN and STROM and confirms.
        user.mark("UGRUPPE", {"ZAUN", "STROM"}).choose();  // WASSER stays marked from before
        form.UGruppeClick();
        // The three groups are stored sorted, each followed by a comma.
        EXPECT_EQ(form.binding().value("UGRUPPE").toString(), "STROM,WASSER,ZAUN,");
        EXPECT_TRUE(form.OKClick());
    });
    EXPECT_EQ(column(id, "UGRUPPE").toString(), "STROM,WASSER,ZAUN,");
}

TEST_F(MemberWindows, ANumberTakenInTheClubIsWarnedAbout)
{
    // The holder of 1234 is archived and is still counted as taking the number.
    insertMember({1, "Amsel", "Anna", 1234, {{"ARCHIVSATZ", "J"}}});
    const qint64 id = insertMember({1, "Muster", "Erika", 17});
    openList();
    ASSERT_TRUE(go(id));
    runForm([&](TfMitgliedMask& form) {
        // The member's own number, 17, gives no warning.
        form.MnrExit();
        EXPECT_TRUE(prompter.messages().isEmpty()) << "its own number";
        // "1.234" is matched as 1234, the archived member's number, so the warning comes.
        typeText(edit(form, "MNR"), "1.234");
        form.MnrExit();
        EXPECT_EQ(prompter.lastMessage(), (ScriptedPrompter::Message{Kind::Warning, MemberMessages::MnrExists}));
        form.CancelClick();
    });
    // After Cancel the number stays 17; the warning wrote nothing.
    EXPECT_EQ(column(id, "MNR").toInt(), 17);
}

TEST_F(MemberWindows, TheListFollowsTheCurrentClubAndItsButtons)
{
    insertMember({1, "Amsel", "Anna", 1});
    insertMember({2, "Crusoe", "Carla", 2});
    // Dohle is archived, so the plain list of club 2 leaves it out.
    insertMember({2, "Dohle", "Dora", 3, {{"ARCHIVSATZ", "J"}}});
    openList();
    // Club 1 has only Amsel.
    EXPECT_EQ(rows().rowCount(), 1);
    context.setCurrentClub(2);
    // clubSynchro rereads the list for club 2, where only Crusoe is active.
    list->clubSynchro(2);
    ASSERT_EQ(rows().rowCount(), 1);
    EXPECT_EQ(rows().value("NAME").toString(), "Crusoe");
    list->frTab()->UB(1)->click();  // "Alle"
    EXPECT_EQ(rows().rowCount(), 2);
    // UB(2) shows the archive, which holds Dohle alone.
    list->frTab()->UB(2)->click();  // archive
    ASSERT_EQ(rows().rowCount(), 1);
    EXPECT_EQ(rows().value("NAME").toString(), "Dohle");
}

// A club change while the form is open (a club chosen in the main window meanwhile) waits for
// the form: reading the list then would post the form's unfinished edit. The list follows
// once the form is closed.
TEST_F(MemberWindows, AClubChangeWhileTheFormIsOpenWaitsForTheForm)
{
    const qint64 amsel = insertMember({1, "Amsel", "Anna", 1});
    insertMember({2, "Crusoe", "Carla", 2});
    openList();
    ASSERT_TRUE(go(amsel));
    EXPECT_EQ(runForm([&](TfMitgliedMask& form) {
                  typeText(edit(form, "NAME"), "Nie gespeichert");
                  context.setCurrentClub(2);
                  list->clubSynchro(2);
                  // The list was not reread, so it still holds club 1's one row.
                  EXPECT_EQ(rows().rowCount(), 1);
                  EXPECT_EQ(rows().value("NAME").toString(), "Nie gespeichert") << "the form's row stays";
                  form.CancelClick();
              }),
              1);
    // Cancel left the typed name unwritten; the row still says Amsel.
    EXPECT_EQ(column(amsel, "NAME").toString(), "Amsel") << "the cancelled input is not written";
    ASSERT_EQ(rows().rowCount(), 1);
    // Once the form closed, the delayed club change took effect.
    EXPECT_EQ(rows().value("NAME").toString(), "Crusoe") << "then the list follows the club";
    // The delayed reread raised no message.
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(MemberWindows, TheLastSavedMemberIsFoundAgain)
{
    const qint64 a = insertMember({1, "Amsel", "Anna", 1});
    const qint64 b = insertMember({1, "Buchfink", "Bert", 2});
    openList();
    int shown = 0;
    list->setMaskRunner([&](TfMitgliedMask& form) {
        ++shown;
        form.CancelClick();
        return form.result();
    });
    // No member was saved yet, so the button opens no form and says nothing.
    list->UB4Click();
    EXPECT_EQ(shown, 0) << "nothing stored: nothing happens";
    EXPECT_TRUE(prompter.messages().isEmpty());
    ASSERT_TRUE(go(b));
    rows().edit();
    rows().setValue("ORT", "Jena");
    // Posting Buchfink from the list makes it the last saved member.
    rows().post();
    ASSERT_TRUE(go(a));
    // From Amsel, the button goes back to Buchfink and opens its form once.
    list->UB4Click();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(rows().value("ID_MG").toInt64(), b);
}

TEST_F(MemberWindows, TheNavigatorsDeleteArchivesTheMember)
{
    const qint64 id = insertMember({1, "Muster", "Erika", 17});
    openList();
    ASSERT_TRUE(go(id));
    // No to the question about marked rows limits the delete to the current row.
    prompter.expectQuestion(Answer::No);  // only the current row
    list->frTab()->navigatorAction("delete")->trigger();
    // The delete archives instead: ARCHIVSATZ becomes J and the row stays in the table.
    EXPECT_EQ(column(id, "ARCHIVSATZ").toString(), "J");
    EXPECT_EQ(prompter.questions(), QStringList{MemberMessages::DeleteMarked});
    // The archiving is journalled as an ordinary change, N>J.
    EXPECT_EQ(journal(), QStringList{"C|1000|Muster, Erika, MNR=17 ARCHIVSATZ:N>J"});
}

} // namespace
} // namespace qel

namespace qel {
namespace {

TEST_F(MemberWindows, ThePrintMenuOffersTheBirthdayAnniversaryAndAgeLists)
{
    openList();
    QStringList entries;
    // Only enabled entries count, so a disabled report does not pass.
    for (QAction* action : list->frTab()->prntMenu()->actions())
        if (action->isEnabled())
            entries << action->text();
    // The & in each text is the menu accelerator, part of the action's text.
    for (const char* entry : {"&Geburtstage", "&Ehe-Jubiläen", "&Altersstruktur"})
        EXPECT_TRUE(entries.contains(QString::fromUtf8(entry))) << entry;
}

// The wide member lists: the grid's rows, or the members of the current club, active only for
// "aktive", with partner columns for "mit Partner"; the sheet prints the saved member.
TEST_F(MemberWindows, TheWideListsAndTheSheetPrintTheirReports)
{
    const qint64 active = insertMember({1, "Özdemir", "Ayşe", 21});
    // A passive member of club 1: only the "aktive" entries leave it out.
    const qint64 passive = insertMember({1, "Brandt", "Bernd", 22, {{"STATUS", QStringLiteral("P")}}});
    // A member of another club, which no entry may print.
    insertMember({2, "Fremd", "Franz", 23});
    // A child and an award for the member sheet to print.
    ExecuteIBSQL(db(), "insert into T_MITGL_KINDER (ID_MG, LFD, NAME, GDATUM) values (?, 1, 'Özdemir, Can', '2010-05-01')", {active});
    ExecuteIBSQL(db(), "insert into T_MITGL_AUSZEICHN (ID_MG, LFD, AUSZEICHNUNG, DATUM) values (?, 1, 'Ehrennadel', '2020-01-01')",
                 {active});
    QTemporaryDir folders;
    // Reports are written below a temporary folder, which is removed with the test.
    context.state().paths.F_ReportPath = folders.filePath("FREPORTS") + u'/';
    context.state().conn.embedmode = false;
    TQELR module(db(), context.tempTables(), context.settings(), context.state());
    // Captures each shown report's name and its text for the checks below.
    test::ShownReports previews;
    previews.attach(module);
    auto& shown = previews.shown;
    // reportsOverride makes the list print through this module.
    context.reportsOverride = &module;
    openList();
    const struct {
        const char* entry;
        const char* report;
        bool passiveShown;
    } cases[] = {
        {"Mitglieder (breite Liste) (Tabellendaten)", "MITGLIEDER_BREIT", true},
        {"Mitglieder (breite Liste) mit Partner (Tabellendaten)", "MITGLIEDER_BREIT_MIT_PARTNER", true},
        {"Mitglieder (breite Liste), alle", "MITGLIEDER_BREIT", true},
        {"Mitglieder (breite Liste) mit Partner, alle", "MITGLIEDER_BREIT_MIT_PARTNER", true},
        {"Mitglieder (breite Liste), aktive", "MITGLIEDER_BREIT", false},
        {"Mitglieder (breite Liste) mit Partner, aktive", "MITGLIEDER_BREIT_MIT_PARTNER", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        QAction* action = nullptr;
        // The action is found by its exact text; ASSERT_NE below stops the case if none matches.
        for (QAction* a : list->frTab()->prntMenu()->actions())
            if (a->text() == QString::fromUtf8(c.entry))
                action = a;
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        ASSERT_FALSE(shown.isEmpty());
        // Each entry runs the report given in its row, with partner columns or without.
        EXPECT_EQ(shown.last().first, QString::fromLatin1(c.report));
        EXPECT_TRUE(shown.last().second.contains("Özdemir")) << shown.last().second.toStdString();
        EXPECT_EQ(shown.last().second.contains("Brandt"), c.passiveShown) << shown.last().second.toStdString();
        EXPECT_FALSE(shown.last().second.contains("Fremd")) << "a member of another club";
    }
    // Exactly one report per entry, so no entry printed twice.
    EXPECT_EQ(shown.size(), qsizetype(std::size(cases)));
    // The temporary selection table is gone after printing.
    EXPECT_FALSE(context.tempTables().tableExists("TEMP_FI")) << "the selection goes with the print";

    ASSERT_TRUE(go(active));
    runForm([&](TfMitgliedMask& form) {
        ASSERT_TRUE(form.sheetButton()->isEnabled());
        typeText(edit(form, "STRASSE"), "Gartenweg 7");
        // The sheet button saves the typed street before printing.
        form.sheetButton()->click();
        form.CancelClick();
    });
    // The last message is added to the output to explain a missing sheet.
    ASSERT_EQ(shown.size(), qsizetype(std::size(cases)) + 1)
        << (prompter.messages().isEmpty() ? std::string() : prompter.lastMessage().text.toStdString());
    EXPECT_EQ(shown.last().first, "STAMMBLATT_MG");
    const QString& sheet = shown.last().second;
    EXPECT_TRUE(sheet.contains("Gartenweg 7")) << "the member is saved first: " << sheet.toStdString();
    // A child is printed as its name, "geb." and its birth date in dd.MM.yyyy form.
    EXPECT_TRUE(sheet.contains("Özdemir, Can, geb. 01.05.2010")) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains("Ehrennadel, 01.01.2020")) << sheet.toStdString();
    (void)passive;
}

TEST_F(MemberWindows, OneMemberGoesToASpreadsheetFileWithItsPlots)
{
    const qint64 id = insertMember({1, "Özdemir", "Ayşe", 21});
    insertPlot(1, 1, id, "12", "a");
    insertPlot(2, 1, id, "14");
    openList();
    ASSERT_TRUE(go(id));

    // The entry sits among the list's functions, after the e-mail addresses.
    QMenu* functions = list->frTab()->UB(3)->menu();
    // UB(3) carries the functions menu; the entries below are read from it.
    ASSERT_NE(functions, nullptr);
    QStringList entries;
    for (QAction* a : functions->actions())
        entries << a->text();
    const qsizetype at = entries.indexOf("Einzelnes Mitglied nach Excel");
    // An index of at least 1 leaves room for the entry expected before it.
    ASSERT_GE(at, 1) << qPrintable(entries.join(" | "));
    EXPECT_EQ(entries.at(at - 1), "EMail-Adressen von markierten Mitgliedern in Zwischenablage kopieren");

    functions->actions().at(at)->trigger();
    // The file is MITGLIED_<id>.csv in the export folder.
    const QString file = QDir(context.exportDir()).filePath(QStringLiteral("MITGLIED_%1.csv").arg(id));
    // Every column, IBAN and BIC among them: the file is the user's alone, and the user is told.
    ASSERT_EQ(prompter.messages().size(), 2);
    // The first of the two messages warns that the file holds bank data.
    EXPECT_TRUE(prompter.messages().first().text.startsWith("Die Datei enthält Bankdaten"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
    // Mode 0600 means read and write for the owner only.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    // The second message names the folder and the file.
    EXPECT_EQ(prompter.lastMessage().text,
              "Daten in " + context.exportDir() + " " + QStringLiteral("MITGLIED_%1.csv").arg(id) + " gespeichert.");
    // The written file is handed to the document viewer.
    EXPECT_EQ(context.shownDocuments, QStringList{file});
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Rows end with CRLF; a trailing empty split is skipped.
    const QStringList lines = QString::fromUtf8(written.readAll()).split("\r\n", Qt::SkipEmptyParts);
    // A title row plus one row each for the two plots makes three.
    ASSERT_EQ(lines.size(), 3) << "a title row and one row per plot";
    // Columns are separated by semicolons.
    EXPECT_TRUE(lines.at(0).contains("GARTEN;ATT;ID_MG;")) << qPrintable(lines.at(0));
    EXPECT_TRUE(lines.at(1).contains("Özdemir;Ayşe")) << qPrintable(lines.at(1));
}

// The form fits a screen 1600 pixels wide whatever the lists and the header hold: long bank
// names in the bank lists, and a long name, club name and list of plots in the header do not
// widen it.
TEST_F(MemberWindows, TheFormFitsAScreenOf1600PixelsWithLongEntries)
{
    // A long bank short name, which would widen the bank box.
    ExecuteIBSQL(db(), "insert into T_BANKEN (BLZ, BANK, KURZBEZ, BIC) values ('72062152', "
                       "'VR-Bank Bayern Mitte eG Raiffeisenbank', 'VR-Bank Bayern Mitte Ingolstad', 'GENODEF1INP')");
    ExecuteIBSQL(db(), "update T_VEREINE set VEREIN = 'Kleingartenverein Sonnenschein am Stadtrand e.V. Abteilung 3' "
                       "where ID_VE = 1");
    const qint64 member =
        insertMember({1, "Mustermann-Schulze-Oberhauser von und zu Lüdenscheid", "Erika-Josephine Charlotte Maria", 17});
    // Twelve plots, numbered 1001 to 1012 with the suffix Nord, make a long header list.
    for (int plot = 1; plot <= 12; ++plot)
        insertPlot(900 + plot, 1, member, QString::number(1000 + plot), QStringLiteral("Nord"));
    openList();
    EXPECT_EQ(runForm([&](TfMitgliedMask& form) {
                  const QComboBox* bank = form.bankFrame()->BankBox();
                  ASSERT_GT(bank->findText("VR-Bank Bayern Mitte Ingolstad", Qt::MatchStartsWith), -1) << "the bank is listed";
                  // The form is shown so that its layout and size are computed.
                  form.show();
                  for (int page = 0; page < form.PageControl()->count(); ++page) {
                      form.PageControl()->setCurrentIndex(page);
                      // Events are processed so that the page change settles before the sizes are
                      // read.
                      QApplication::processEvents();
                      // Checked on every page, since each page has its own widgets.
                      EXPECT_LE(form.minimumSizeHint().width(), 1600) << qPrintable(form.PageControl()->tabText(page));
                      EXPECT_LE(form.width(), 1600) << qPrintable(form.PageControl()->tabText(page));
                  }
                  form.CancelClick();
              }),
              1);
}

} // namespace
} // namespace qel
