// The invoice list driven headless as a treasurer would: it opens on the current club, filters,
// marks by command, changes states of the current and of marked invoices, moves positions and
// keeps the filter buttons and the last invoice for the next time.

#include "BillingTestSupport.h"
#include "TestAppContext.h"

#include "billing/InvoiceEdits.h"
#include "billing/InvoiceNumber.h"
#include "billing/InvoiceStates.h"
#include "billing/InvoiceWriter.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/pickers/TDM_QEL_SEL.h"
#include "billing/ui/InvoiceWindows.h"
#include "billing/ui/TfREPOS_Mask.h"
#include "billing/ui/TfRechnungMG.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/widgets/controls/MoneyEdit.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"
#include "billing/ui/TfReCrossTabDlg.h"
#include "billing/ui/TfRechnungen.h"
#include "ModalDialogs.h"
#include "foundation/tempdb/TempDatabase.h"
#include "foundation/widgets/controls/DateEdit.h"
#include "foundation/app/WindowRegistry.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/FormTestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include <functional>

namespace qel {
namespace {

using Answer = Prompter::Answer;
using test::money;

// The fixed day on which every invoice in the fixture and the tests is written and numbered, so
// results never depend on the clock.
const QDate Today(2024, 3, 15);

// Fixture: clubs 7 and 8, members 123 and 124 in club 7 and member 200 in club 8. The session runs
// as ANNA in fiscal year 2024 with club 7 current. Three invoices are written: first (member 123,
// two charges, left as the writer made it), second (member 124) and other (club 8). The tests rely
// on first being a draft and second being printed with state O.
class InvoiceListWindow : public test::DatabaseTest {
protected:
    InvoiceListWindow()
    {
        data.club(7);
        data.club(8);
        data.member(123, 7, 17);
        data.member(124, 7, 18);
        data.member(200, 8, 1);
        // Marks are stored per user name (T_RE_MARK is counted by USERNAME later), so the tests
        // see only ANNA's marks.
        context.state().CurrentUser = QStringLiteral("ANNA");
        context.state().gjahr = 2024;
        // Club 7 is current, so a new list opens showing first and second but not other.
        context.state().pID_VE = 7;
        InvoiceWriter writer(db(), test::keyNumbering());
        // The second charge counts as 6.50 in the totals checked later, so first sums to 45.50 +
        // 6.50 = 52.00 before any position is added.
        first = writer.invoiceCharges(InvoiceLevel::Member, 123,
                                      {data.memberCharge(123, 2024, 1010, "1", "45.50"), data.memberCharge(123, 2024, 2000, "2", "3.25")},
                                      Today);
        second = writer.invoiceCharges(InvoiceLevel::Member, 124, {data.memberCharge(124, 2024, 1010, "1", "45.50")}, Today);
        other = writer.invoiceCharges(InvoiceLevel::Member, 200, {data.memberCharge(200, 2024, 1010, "1", "10")}, Today);
        // Turns second into a printed open invoice with ZA 'L' and ZM 'J'. This is what makes it
        // undeletable, hides it from the drafts filter, and lets the direct-debit marking command
        // pick it.
        ExecuteIBSQL(db(), QStringLiteral("update T_VE_REKOPF set STATUS = 'O', DRUCKDATUM = ?, ZA = 'L', ZM = 'J' where ID_RE = ?"),
                     {Today, second.idRe});
    }

    // Reads ID_RE from every row of the list's record set, not only the visible grid. Sorting
    // makes comparisons independent of the grid's order.
    QList<qint64> shown(TfRechnungen& list)
    {
        QList<qint64> ids;
        RecordSet& set = list.frTab()->CD();
        for (int row = 0; row < set.rowCount(); ++row)
            ids << set.value(row, set.fieldIndex("ID_RE")).toInt64();
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // Reads the state from the database rather than the grid, so it checks what was actually
    // written.
    QString status(int idRe)
    {
        return data.value(QStringLiteral("STATUS"), QStringLiteral("select STATUS from T_VE_REKOPF where ID_RE = ?"), {idRe})
            .toString();
    }

    // A failed ASSERT inside this helper returns only from the helper. The calling test still
    // carries on, but it is already marked failed.
    void go(TfRechnungen& list, int idRe) { ASSERT_TRUE(list.frTab()->CD().locate(QStringLiteral("ID_RE"), Value(qint64(idRe)))); }

    // Members are built in declaration order before the constructor body runs, so data and context
    // exist when the fixture writes its invoices.
    test::BillingData data{db()};
    test::TestAppContext context{db()};
    InvoiceResult first, second, other;
};

// The navigator's delete: a draft (E) or reset invoice (Z) goes with its positions and gives
// its charges free; a printed, paid or cancelled one (O, B, S) is refused and pointed to
// "Storniert". A deleted invoice's number is not drawn again for the member.
TEST_F(InvoiceListWindow, OnlyDraftsAndResetInvoicesAreDeleted)
{
    // One case per invoice state, with whether the navigator's delete should remove the invoice.
    const struct {
        const char* state;
        bool deleted;
    } cases[] = {{"E", true}, {"O", false}, {"B", false}, {"S", false}, {"Z", true}};
    InvoiceWriter writer(db(), test::keyNumbering());
    for (const auto& c : cases) {
        // Each round draws a new charge and invoice for member 124, so five invoices are added to
        // the fixture's one.
        const qint64 charge = data.memberCharge(124, 2024, 2000, "1", "12");
        const InvoiceResult invoice = writer.invoiceCharges(InvoiceLevel::Member, 124, {charge}, Today);
        ASSERT_TRUE(invoice.written());
        const QLatin1String state(c.state);
        // State Z is reached through the real state change in its own unit of work. O, B and S are
        // written directly with a print date. E is what the writer leaves.
        if (state == QLatin1String("Z"))
            UnitOfWork::run(db(), [&](db::Transaction& t) {
                changeInvoiceState(t, InvoiceLevel::Member, invoice.idRe, InvoiceStateChange::ToReset);
            });
        else if (state != QLatin1String("E"))
            ExecuteIBSQL(db(), QStringLiteral("update T_VE_REKOPF set STATUS = ?, DRUCKDATUM = ? where ID_RE = ?"),
                         {c.state, Today, invoice.idRe});

        // A new list per round, so it is loaded after the state was set. Member 124 belongs to the
        // current club, so the invoice is in it.
        TfRechnungen list(context);
        go(list, invoice.idRe);
        // The Yes answers the confirmation. For O, B and S the refusal comes afterwards as an
        // error message.
        context.scriptedPrompter().expectQuestion(Answer::Yes); // "Datensatz löschen?"
        list.frTab()->navigatorAction(QStringLiteral("delete"))->trigger();

        // Counted straight from the tables, independent of what the list shows.
        const int headers = data.count(QStringLiteral("T_VE_REKOPF where ID_RE = ?"), {invoice.idRe});
        const int positions = data.count(QStringLiteral("T_VE_REPOS where ID_RE = ?"), {invoice.idRe});
        if (c.deleted) {
            EXPECT_EQ(headers, 0) << c.state;
            EXPECT_EQ(positions, 0) << c.state;
            EXPECT_TRUE(data.chargeRenr(charge).isEmpty()) << c.state << ": the charge is open again";
            EXPECT_FALSE(shown(list).contains(invoice.idRe)) << c.state;
        } else {
            EXPECT_EQ(headers, 1) << c.state;
            EXPECT_EQ(positions, 1) << c.state;
            EXPECT_EQ(data.chargeRenr(charge), invoice.renr) << c.state;
            EXPECT_EQ(context.scriptedPrompter().lastMessage().kind, ScriptedPrompter::MessageKind::Error) << c.state;
            EXPECT_TRUE(context.scriptedPrompter().lastMessage().text.contains(QStringLiteral("\"Storniert\"")))
                << c.state;
        }
        // The member's next number lies above every number drawn, deleted ones included.
        const QString next = UnitOfWork::read(db(), [](db::Transaction& t) {
            return GetRENR(t, InvoiceLevel::Member, 124, Today, {});
        });
        EXPECT_GT(next, invoice.renr) << c.state;
        EXPECT_EQ(next.size(), invoice.renr.size()) << c.state;
    }
    // Of the member's six invoices (the fixture's and five here) the two deleted ones are gone,
    // and a new invoice draws the seventh number.
    EXPECT_EQ(data.count(QStringLiteral("T_VE_REKOPF where ID_MG = 124")), 4);
    // Six numbers have been drawn for member 124. The expected value is the one after them, which
    // shows deleted numbers are not drawn again.
    const InvoiceResult seventh = writer.writeEmptyInvoice(InvoiceLevel::Member, 124, Today);
    EXPECT_EQ(seventh.renr, QStringLiteral("240012407"));
}

// Both rows of the opening list are marked. A No leaves both. A Yes deletes the draft, and the
// printed one is refused with its number named in the message.
TEST_F(InvoiceListWindow, MarkedInvoicesAreDeletedOrRefusedOneByOne)
{
    ScriptedPrompter& prompter = context.scriptedPrompter();
    TfRechnungen list(context);
    RecordSet& set = list.frTab()->CD();
    std::vector<RecordSet::RowId> rows;
    for (int row = 0; row < set.rowCount(); ++row)
        rows.push_back(set.idAt(row));
    set.markRows(rows); // the draft of 123 and the printed invoice of 124
    prompter.expectQuestion(Answer::No);
    list.frTab()->navigatorAction(QStringLiteral("delete"))->trigger();
    EXPECT_EQ(shown(list), (QList<qint64>{first.idRe, second.idRe})) << "No deletes nothing";

    prompter.expectQuestion(Answer::Yes); // "Alle markierten Zeilen löschen ?"
    list.frTab()->navigatorAction(QStringLiteral("delete"))->trigger();
    EXPECT_EQ(shown(list), (QList<qint64>{second.idRe}));
    // The refused invoice keeps its state, not just its row.
    EXPECT_EQ(status(second.idRe), QStringLiteral("O"));
    EXPECT_TRUE(prompter.lastMessage().text.contains(second.renr));
}

TEST_F(InvoiceListWindow, OpensOnTheCurrentClubAndFilters)
{
    // The list opens on member level with button 6 checked, so only club 7's invoices are shown.
    TfRechnungen list(context);
    EXPECT_EQ(list.level(), InvoiceLevel::Member);
    EXPECT_TRUE(list.frTab()->UB(6)->isChecked()); // V: the current club's invoices
    EXPECT_EQ(shown(list), (QList<qint64>{first.idRe, second.idRe}));
    // The positions of the current invoice are shown below it.
    go(list, first.idRe);
    // first has two positions, and the position grid follows the current invoice.
    EXPECT_EQ(list.frTabPos()->CD().rowCount(), 2);

    list.frTab()->UB(7)->click(); // NR: drafts only
    EXPECT_EQ(shown(list), (QList<qint64>{first.idRe}));
    // After All, both clubs' invoices show, including other from club 8.
    list.frTab()->UB(5)->click(); // All: the buttons no longer count
    EXPECT_EQ(shown(list), (QList<qint64>{first.idRe, second.idRe, other.idRe}));

    // The date group still applies; a year without invoices shows none.
    list.cbDatum()->setChecked(true);
    list.EGJahr()->setValue(2023);
    EXPECT_TRUE(shown(list).isEmpty());
    list.EGJahr()->setValue(2024);
    EXPECT_EQ(shown(list).size(), 3);

    // The club changes in the main window: the list follows.
    list.frTab()->UB(5)->click();
    list.frTab()->UB(7)->click();
    list.clubSynchro(8);
    EXPECT_EQ(shown(list), (QList<qint64>{other.idRe}));
}

// A filter date whose text is no date keeps the field's earlier date: applying the filter then
// must name the entry and leave the list alone, not rebuild it by a date that is not shown.
TEST_F(InvoiceListWindow, AFilterDateThatIsNoDateIsRefusedAndTheListStays)
{
    TfRechnungen list(context);
    // The window is shown and activated so key presses and focus reach the date fields. The ASSERT
    // stops the test if activation failed, since the focus checks depend on it.
    list.show();
    list.activateWindow();
    QApplication::setActiveWindow(&list);
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &list);
    list.EDatumVon()->setDate(QDate(2024, 1, 1));
    list.EDatumBis()->setDate(QDate(2024, 12, 31));
    list.cbDatum()->setChecked(true);
    list.EDatumVon()->setFocus();  // where the user types
    // The baseline that every refused attempt must leave unchanged.
    const QList<qint64> before = shown(list);
    ASSERT_EQ(before, (QList<qint64>{first.idRe, second.idRe}));
    // Another invoice of the club: a rebuilt list would show it.
    const InvoiceResult later = InvoiceWriter(db(), test::keyNumbering())
                                    .invoiceCharges(InvoiceLevel::Member, 124, {data.memberCharge(124, 2024, 2000, "1", "12")}, Today);
    ASSERT_TRUE(later.written());

    ScriptedPrompter& prompter = context.scriptedPrompter();
    struct Case {
        const char* how;
        DateEdit* field;
        const char* text;
        std::function<void()> apply;
    };
    // Two ways of applying the filter: Return in the from-field, and switching on the print-date
    // group while the to-field holds the bad text.
    const Case cases[] = {
        {"Return in the field", list.EDatumVon(), "31.02.2024", [&] { test::pressKey(list.EDatumVon(), Qt::Key_Return); }},
        // The focus is still in the other date field, which it leaves for the one named.
        {"print date group turned on", list.EDatumBis(), "30.02.2024", [&] { list.cbDDatum()->setChecked(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        prompter.clear();
        // Both texts name days that do not exist in February.
        test::typeText(c.field, QString::fromLatin1(c.text));
        c.apply();
        // Exactly one error, quoting the typed text. The field keeps that text and gets the focus,
        // and the list is unchanged.
        EXPECT_EQ(prompter.messages().size(), 1);
        EXPECT_EQ(prompter.lastMessage().kind, ScriptedPrompter::MessageKind::Error);
        EXPECT_EQ(prompter.lastMessage().text, QStringLiteral("Den %1 gibt es nicht.").arg(QLatin1String(c.text)));
        EXPECT_EQ(c.field->text(), QString::fromLatin1(c.text));
        EXPECT_TRUE(c.field->hasFocus());
        EXPECT_EQ(shown(list), before);
        // Restores a valid date before the next case. After the last case the focus stays in the
        // to-field, which the ASSERT below relies on.
        test::typeText(c.field, c.field == list.EDatumVon() ? QStringLiteral("01.01.2024") : QStringLiteral("31.12.2024"));
    }

    // Corrected, Return applies the filter.
    {
        // The blocker keeps this uncheck from applying the filter itself, so the Return below is
        // what rebuilds the list. It is released at the end of the block.
        const QSignalBlocker quiet(list.cbDDatum());
        list.cbDDatum()->setChecked(false);
    }
    prompter.clear();
    ASSERT_TRUE(list.EDatumBis()->hasFocus());
    test::pressKey(list.EDatumBis(), Qt::Key_Return);
    EXPECT_TRUE(prompter.messages().isEmpty());
    // The rebuilt list now includes the invoice written after loading.
    EXPECT_EQ(shown(list), (QList<qint64>{first.idRe, second.idRe, later.idRe}));
}

TEST_F(InvoiceListWindow, MarkingCommandsMarkTheUsersInvoicesInTheGrid)
{
    TfRechnungen list(context);
    // Marks the drafts. first is marked in the grid; other, club 8's draft, is marked only in the
    // table, which gives ANNA's two rows.
    list.action(QStringLiteral("Nicht gedruckte Rechnungen markieren"))->trigger();
    EXPECT_EQ(list.frTab()->markedKeys(QStringLiteral("ID_RE")), (QList<qint64>{first.idRe}));
    // Invoices the list does not show are marked in the table but not in the grid.
    EXPECT_EQ(data.count(QStringLiteral("T_RE_MARK where USERNAME = 'ANNA'")), 2);

    // The direct-debit command leaves only second marked in the grid, so the earlier mark of first
    // is gone.
    list.action(QStringLiteral("Lastschrift - jährlich "))->trigger();
    EXPECT_EQ(list.frTab()->markedKeys(QStringLiteral("ID_RE")), (QList<qint64>{second.idRe}));

    // Nothing marked: the bulk commands say so and change nothing.
    list.frTab()->CD().clearMarks();
    // With no marks, the bulk command only reports that nothing is selected.
    list.action(QStringLiteral("Druckdatum bei markierten Rechnungen löschen"))->trigger();
    EXPECT_EQ(context.scriptedPrompter().lastMessage().text, QStringLiteral("Nichts ausgewählt!"));
}

TEST_F(InvoiceListWindow, StateChangesOfTheCurrentAndOfMarkedInvoices)
{
    // Simulates bookkeeping that cannot be connected.
    context.connectBookkeepingFn = [] { return false; };
    TfRechnungen list(context);

    // Without the bookkeeping a cancellation changes nothing.
    go(list, second.idRe);
    // The cancellation needs the bookkeeping, so second stays O.
    list.action(QStringLiteral("Storniert aktuelle Rechnung"))->trigger();
    EXPECT_EQ(status(second.idRe), QStringLiteral("O"));

    // Paid without booking: only an open invoice, after the question.
    go(list, first.idRe);
    // first is a draft, so it is refused before any question is asked.
    list.action(QStringLiteral("Aktuelle Rechnung auf \"Bezahlt\" setzen (inkl.aller Positionen)"))->trigger();
    EXPECT_EQ(context.scriptedPrompter().lastMessage().text,
              QStringLiteral("Rechnung hat nicht den Status O(ffen), Funktion nicht möglich!"));
    go(list, second.idRe);
    // The Yes answers the confirmation, and the open invoice becomes paid (B).
    context.scriptedPrompter().expectQuestion(Answer::Yes);
    list.action(QStringLiteral("Aktuelle Rechnung auf \"Bezahlt\" setzen (inkl.aller Positionen)"))->trigger();
    EXPECT_EQ(status(second.idRe), QStringLiteral("B"));

    // Reset of marked invoices: the draft is reset and its charges released, the paid one is refused.
    list.frTab()->CD().markAll();
    context.scriptedPrompter().expectQuestion(Answer::Yes);
    list.action(QStringLiteral("Status bei markierten Rechnungen auf \"Z\" setzen, Sollstellung zurücksetzen"))->trigger();
    EXPECT_EQ(status(first.idRe), QStringLiteral("Z"));
    EXPECT_EQ(status(second.idRe), QStringLiteral("B"));
    EXPECT_EQ(data.count(QStringLiteral("T_MG_SOLL where ID_MG = 123 and RENR is null")), 2);
    EXPECT_TRUE(context.scriptedPrompter().lastMessage().text.startsWith(QStringLiteral("Rechnung kann nicht zurückgesetzt werden.")));
    // The list shows the new states.
    go(list, first.idRe);
    EXPECT_EQ(list.frTab()->CD().value(QStringLiteral("STATUS")).toString(), QStringLiteral("Z"));
}

TEST_F(InvoiceListWindow, PositionsMoveFromTheListAndTheButtonsAreRemembered)
{
    {
        TfRechnungen list(context);
        go(list, first.idRe);
        // Position 2 is the 3.25 charge. Button 1 of the position grid moves it up, and the
        // database's position 1 then holds 3.25.
        ASSERT_TRUE(list.frTabPos()->CD().locate(QStringLiteral("POS"), Value(qint64(2))));
        list.frTabPos()->UB(1)->click();
        EXPECT_EQ(list.frTabPos()->CD().value(QStringLiteral("POS")).toInt64(), 1);
        EXPECT_EQ(data.value(QStringLiteral("EBETRAG"), QStringLiteral("select EBETRAG from T_VE_REPOS where ID_RE = ? and POS = 1"),
                             {first.idRe}).toMoney(),
                  money("3.25"));
        // Button 4 (OP) stays checked when the list closes, together with second as the current
        // invoice.
        list.frTab()->UB(4)->click(); // OP
        go(list, second.idRe);
        list.close();
    }
    TfRechnungen again(context);
    EXPECT_TRUE(again.frTab()->UB(4)->isChecked());
    // The remembered OP filter shows only the open invoice.
    EXPECT_EQ(shown(again), (QList<qint64>{second.idRe}));
    again.frTab()->UB(4)->click();
    go(again, first.idRe);
    // OP is turned off and the cursor moved to first. Button 8 jumps back to second, the invoice
    // remembered from the closed window.
    again.frTab()->UB(8)->click(); // the last invoice worked on
    EXPECT_EQ(again.frTab()->CD().value(QStringLiteral("ID_RE")).toInt64(), second.idRe);
}

TEST_F(InvoiceListWindow, EvaluationsShowTheirTablesAndTheReportListsAreThere)
{
    TfRechnungen list(context);
    // The crosstab of the current club's invoices of this year by invoice date, as sums.
    test::answerModal<TfReCrossTabDlg>([](TfReCrossTabDlg& dialog) {
        dialog.EVon()->setDate(QDate(2024, 1, 1));
        dialog.EBis()->setDate(QDate(2024, 12, 31));
        dialog.dateButton(QStringLiteral("DATUM"))->setChecked(true);
        dialog.cbAsSumme()->setChecked(true);
        dialog.accept();
    });
    list.action(QStringLiteral("Rechnungsübersicht als Kreuztabelle (nur aktueller Verein)"))->trigger();
    EXPECT_TRUE(context.scriptedPrompter().messages().isEmpty());
    // The context records which temp tables were shown; exactly one named TEMP is expected.
    EXPECT_EQ(context.shownTempTables, QStringList{QStringLiteral("TEMP")});
    RecordData table = context.tempTables().readQuery(QStringLiteral("select ID_MG, KO_4010 from TEMP order by ID_MG"));
    ASSERT_EQ(table.rows.size(), 2u);
    // Rows are ordered by member: 123 has 45.50 + 6.50 = 52.00 and 124 has 45.50. Club 8 is left
    // out.
    EXPECT_EQ(table.rows[0][1].toMoney(), money("52.00")) << "the invoice's two positions of one account";
    EXPECT_EQ(table.rows[1][1].toMoney(), money("45.50"));

    // Cancelled: nothing is shown.
    context.shownTempTables.clear();
    // A rejected dialog shows no table.
    test::answerModal<TfReCrossTabDlg>([](TfReCrossTabDlg& dialog) { dialog.reject(); });
    list.action(QStringLiteral("Rechnungsexport für Serienbrief"))->trigger();
    EXPECT_TRUE(context.shownTempTables.isEmpty());

    // The export for serial letters: one row per member invoice with the address.
    test::answerModal<TfReCrossTabDlg>([](TfReCrossTabDlg& dialog) {
        // The export has no sum option.
        EXPECT_TRUE(dialog.cbAsSumme()->isHidden());
        dialog.EVon()->setDate(QDate(2024, 1, 1));
        dialog.EBis()->setDate(QDate(2024, 12, 31));
        dialog.dateButton(QStringLiteral("DATUM"))->setChecked(true);
        dialog.accept();
    });
    list.action(QStringLiteral("Rechnungsexport für Serienbrief"))->trigger();
    EXPECT_TRUE(context.scriptedPrompter().messages().isEmpty());
    EXPECT_EQ(context.shownTempTables, QStringList{QStringLiteral("TEMP")});
    table = context.tempTables().readQuery(QStringLiteral("select ID_RE, STRASSE from TEMP order by ID_RE"));
    // One row per member invoice of club 7: first and second.
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(table.rows[0][1].toString(), QStringLiteral("Gartenstraße 5"));

    // Without a current club there is nothing to evaluate.
    list.clubSynchro(0);
    context.shownTempTables.clear();
    list.action(QStringLiteral("Rechnungsübersicht als Kreuztabelle (nur aktueller Verein)"))->trigger();
    EXPECT_EQ(context.scriptedPrompter().lastMessage().text, QStringLiteral("Bitte wählen Sie erst einen Verein aus."));
    EXPECT_TRUE(context.shownTempTables.isEmpty());

    // The partial payments need the bookkeeping: without it nothing is shown.
    context.connectBookkeepingFn = [] { return false; };
    // Without the bookkeeping the partial-payment list shows no table.
    list.action(QStringLiteral("Offene Rechnungen mit &Teilzahlungen"))->trigger();
    EXPECT_TRUE(context.shownTempTables.isEmpty());

    // The lists printed through report definitions are there; the year overviews need the
    // bookkeeping's accounts: without it nothing is shown.
    for (const char* caption : {"&Offene Rechnungen", "Jahresübersicht  gesamt", "sortiert nach MNR", "sortiert nach Garten"}) {
        QAction* entry = list.action(QString::fromUtf8(caption));
        ASSERT_NE(entry, nullptr) << caption;
        EXPECT_TRUE(entry->isEnabled()) << caption;
    }
    // Running a year overview without the bookkeeping adds no message to those already recorded.
    const qsizetype messages = context.scriptedPrompter().messages().size();
    list.action(QStringLiteral("Jahresübersicht  gesamt"))->trigger();
    EXPECT_EQ(context.scriptedPrompter().messages().size(), messages);
}

TEST_F(InvoiceListWindow, IsRegisteredUnderTheMenuKey)
{
    // The registry maps the menu key to a factory, and the window it builds must be a
    // TfRechnungen.
    WindowRegistry registry;
    registerInvoiceWindows(registry, context);
    ASSERT_TRUE(registry.hasWindow(QStringLiteral("TfRechnungen")));
    std::unique_ptr<QWidget> window((*registry.window(QStringLiteral("TfRechnungen")))());
    EXPECT_NE(qobject_cast<TfRechnungen*>(window.get()), nullptr);
}

} // namespace
} // namespace qel

namespace qel {
namespace {

// The same fixture under its own name for the form tests.
class InvoiceFormTest : public InvoiceListWindow {};

TEST_F(InvoiceFormTest, APositionIsAddedWithItsTotalAndTheInvoiceFollows)
{
    // first is a draft, so its positions can be edited.
    TfRechnungMG form(context, first.idRe);
    EXPECT_EQ(form.recipientName()->text(), QStringLiteral("Müller, Jörg"));
    EXPECT_EQ(form.stateLabel()->text(), QStringLiteral("Entwurf"));
    EXPECT_FALSE(form.positionsReadOnly());
    // Replaces the dialog's modal run. Each editor is set and its value also written to the
    // binding before OK is clicked. The dialog's result is returned to the form.
    form.setPositionDialogRunner([](TfREPOS_Mask& dialog) {
        auto* text = qobject_cast<QLineEdit*>(dialog.editorFor(QStringLiteral("TEXT")));
        text->setText(QStringLiteral("Gießwasser für Ölbaum"));
        // setText does not emit editingFinished, so the signal is emitted by hand.
        text->editingFinished();
        dialog.binding().setValue(QStringLiteral("TEXT"), text->text());
        auto* quantity = qobject_cast<MoneyEdit*>(dialog.editorFor(QStringLiteral("BMENGE")));
        auto* price = qobject_cast<MoneyEdit*>(dialog.editorFor(QStringLiteral("EBETRAG")));
        quantity->setMoney(money("3"));
        // 3 × 1.3333 = 3.9999, which the stored total rounds to 4.00.
        price->setMoney(money("1.3333"));
        dialog.binding().setValue(QStringLiteral("BMENGE"), money("3"));
        dialog.binding().setValue(QStringLiteral("EBETRAG"), money("1.3333"));
        dialog.okCancel()->OKBtn()->click();
        return dialog.result();
    });
    // first already has two positions, so the new one becomes position 3.
    form.newPosition();
    EXPECT_EQ(data.value(QStringLiteral("GBETRAG"), QStringLiteral("select GBETRAG from T_VE_REPOS where ID_RE = ? and POS = 3"),
                         {first.idRe}).toMoney(),
              money("4.00"));
    // 45.50 + 6.50 + 4.00
    EXPECT_EQ(data.value(QStringLiteral("SUMME"), QStringLiteral("select SUMME from T_VE_REKOPF where ID_RE = ?"), {first.idRe}).toMoney(),
              money("56.00"));
    // Set through the binding, then saved by OK; the database must hold it afterwards.
    form.binding().setValue(QStringLiteral("ABR_JAHR"), QStringLiteral("2024"));
    form.okCancel()->OKBtn()->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(data.value(QStringLiteral("ABR_JAHR"), QStringLiteral("select ABR_JAHR from T_VE_REKOPF where ID_RE = ?"), {first.idRe})
                  .toString(),
              QStringLiteral("2024"));
}

// Another seat books a payment on a position while the form is open: deleting the position is
// refused, its money and its charge's invoice mark stay.
TEST_F(InvoiceFormTest, APositionPaidMeanwhileIsNotDeleted)
{
    // The form is open before the payment is booked, so it still considers the position deletable.
    TfRechnungMG form(context, first.idRe);
    ASSERT_FALSE(form.positionsReadOnly());
    // Each query names its single column V, which is read back by that name for first.
    const auto value = [&](const char* sql) { return data.value(QStringLiteral("V"), QString::fromLatin1(sql), {first.idRe}); };
    const int positions = value("select count(*) as V from T_VE_REPOS where ID_RE = ?").toInt();
    // Simulates another seat paying position 1 in full, then recomputing the header sums.
    ExecuteIBSQL(db(), QStringLiteral("update T_VE_REPOS set BEZAHLT = GBETRAG where ID_RE = ? and POS = 1"), {first.idRe});
    ExecuteIBSQL(db(), QStringLiteral("execute procedure P_CALC_RESUMME_VE(?)"), {first.idRe});
    const Money open = value("select OSUMME as V from T_VE_REKOPF where ID_RE = ?").toMoney();
    // The Yes answers the delete confirmation; the check of the stored payment then refuses the
    // delete.
    form.frTabRePos()->CD().locate(QStringLiteral("POS"), 1);
    context.scriptedPrompter().expectQuestion(Answer::Yes);
    form.deletePosition();
    EXPECT_EQ(context.scriptedPrompter().lastMessage().text,
              QStringLiteral("Die Position 1 wurde inzwischen an einem anderen Arbeitsplatz bezahlt, geändert oder gelöscht.\n"
                             "Sie wurde nicht gelöscht."));
    // Neither the position count nor the open sum may change.
    EXPECT_EQ(value("select count(*) as V from T_VE_REPOS where ID_RE = ?").toInt(), positions);
    EXPECT_EQ(value("select OSUMME as V from T_VE_REKOPF where ID_RE = ?").toMoney(), open);
}

TEST_F(InvoiceFormTest, PaidMoneyMakesThePositionsReadOnlyAndAPaidFeeStays)
{
    // 10.00 of 45.50 paid: the positions stay as they are.
    ExecuteIBSQL(db(), QStringLiteral("update T_VE_REPOS set BEZAHLT = 10 where ID_RE = ?"), {second.idRe});
    ExecuteIBSQL(db(), QStringLiteral("update T_VE_REKOPF set MAHN1GEB = 5, MAHN1BEZ = 5, MAHN2GEB = 3 where ID_RE = ?"), {second.idRe});
    ExecuteIBSQL(db(), QStringLiteral("execute procedure P_CALC_RESUMME_VE(?)"), {second.idRe});
    TfRechnungMG form(context, second.idRe);
    // Any payment makes the positions read-only.
    EXPECT_TRUE(form.positionsReadOnly());
    // The paid fee's button is disabled and the unpaid one enabled.
    EXPECT_FALSE(form.feeButton(1)->isEnabled());
    EXPECT_TRUE(form.feeButton(2)->isEnabled());
    form.feeButton(2)->click();
    // After the click, the open sum is 45.50 less the 10.00 paid, with no fee left in it.
    EXPECT_EQ(data.value(QStringLiteral("OSUMME"), QStringLiteral("select OSUMME from T_VE_REKOPF where ID_RE = ?"), {second.idRe})
                  .toMoney(),
              money("35.50"));

    // Without an invoice number the form stays open.
    form.binding().setValue(QStringLiteral("RENR"), QString());
    form.okCancel()->OKBtn()->click();
    EXPECT_EQ(context.scriptedPrompter().lastMessage().text, QStringLiteral("Rechnungsnummer muss einen Wert haben"));
    EXPECT_NE(form.result(), QDialog::Accepted);
}

TEST_F(InvoiceFormTest, TheListOpensTheFormOnADoubleClickAndKeepsTheMarks)
{
    TfRechnungen list(context);
    int opened = 0;
    // Stands in for opening the form: counts calls, checks the id and reports success.
    list.setInvoiceFormOpener([&](TfRechnungen&, qint64 idRe) {
        ++opened;
        EXPECT_EQ(idRe, second.idRe);
        return true;
    });
    list.frTab()->CD().markAll();
    go(list, second.idRe);
    // Opening the current invoice keeps both marks and the current row.
    list.OeffneRechnungskopf();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(list.frTab()->markedKeys(QStringLiteral("ID_RE")).size(), 2);
    EXPECT_EQ(list.frTab()->CD().value(QStringLiteral("ID_RE")).toInt64(), second.idRe);
}

TEST_F(InvoiceFormTest, TheListShowsThePositionsAsTheFormLeftThem)
{
    // The list's first invoice: read again, the list stays on it.
    TfRechnungen list(context);
    RecordSet& invoices = list.frTab()->CD();
    // Goes to the first row's invoice so the list must stay on it after re-reading.
    go(list, int(invoices.value(0, invoices.fieldIndex(QStringLiteral("ID_RE"))).toInt64()));
    // This local count hides the fixture's shown() helper within this test.
    const int shown = list.frTabPos()->CD().rowCount();
    ASSERT_GT(shown, 0);
    // While the form is open, every position's text is changed in the database. The list must
    // re-read the positions afterwards.
    list.setInvoiceFormOpener([&](TfRechnungen&, qint64 idRe) {
        ExecuteIBSQL(db(), QStringLiteral("update T_VE_REPOS set TEXT = 'Gießwasser für Jörg' where ID_RE = ?"), {idRe});
        return true;
    });
    list.OeffneRechnungskopf();
    RecordSet& positions = list.frTabPos()->CD();
    ASSERT_EQ(positions.rowCount(), shown);
    for (int row = 0; row < positions.rowCount(); ++row)
        EXPECT_EQ(positions.value(row, positions.fieldIndex(QStringLiteral("TEXT"))).toString(), QStringLiteral("Gießwasser für Jörg"));
}

// The picker as a user who chooses the row with the given key (0: closes it without choosing);
// it records the request it was shown.
class ChoosingKey : public Chooser {
public:
    // The key of the row to choose; 0 chooses nothing as long as no row has key 0.
    qint64 key = 0;
    PickRequest shown;
    // Runs the request's SQL itself and keeps the rows whose first column equals key. For each
    // kept row it copies the fields named in fieldList, in that order, matched case-insensitively.
    // It returns true only if a row was picked.
    bool choose(db::Database& database, const QString&, const PickRequest& request, PickedRows& rows) override
    {
        // Stored so the test can check the parameters the form passed.
        shown = request;
        const RecordData data = UnitOfWork::read(database, [&](db::Transaction& t) { return readQuery(t, request.sql, request.params); });
        for (const VarArray& row : data.rows) {
            if (row[0].toInt64() != key)
                continue;
            VarArray picked;
            for (const QString& field : request.fieldList)
                for (size_t i = 0; i < data.fields.size(); ++i)
                    if (data.fields[i].name.compare(field, Qt::CaseInsensitive) == 0)
                        picked.push_back(row[i]);
            rows.push_back(picked);
        }
        return !rows.empty();
    }
};

TEST_F(InvoiceFormTest, AnInvoiceWithoutRecipientGetsAMemberOfItsClubOrAClub)
{
    // The chooser is handed to the pickers; the reference is the test's handle for steering it.
    auto owned = std::make_unique<ChoosingKey>();
    ChoosingKey& user = *owned;
    TDM_QEL_SEL pickers(db(), context.state(), std::move(owned));
    // Makes the forms use these pickers instead of their own.
    context.pickersOverride = &pickers;
    // Gives member 124 data whose copy onto the invoice can be checked: ZAHLART becomes ZA 'L' and
    // ZAHLUNGSMODUS becomes ZM 'H'.
    ExecuteIBSQL(db(), QStringLiteral("update T_MITGL set NAME = 'Weiß', VORNAME = 'Jürgen', ZAHLART = 'Lastschrift', "
                                      "ZAHLUNGSMODUS = 'H', STRASSE = 'Lindenallee 3' where ID_MG = 124"));
    // A recipient is chosen only where there is none.
    {
        TfRechnungMG form(context, first.idRe);
        // first already has a recipient, so the button is hidden.
        EXPECT_TRUE(form.recipientButton()->isHidden());
    }

    // A manual invoice of club 7, while club 8 is the current one: the member comes from club 7.
    const qint64 manual = UnitOfWork::run(db(), [](db::Transaction& t) {
        return InvoiceEdits::createManualInvoice(t, InvoiceLevel::Member, 7, Today);
    });
    // Club 8 is made current, but the picker must still be asked with the invoice's club 7.
    context.state().pID_VE = 8;
    TfRechnungMG form(context, manual);
    EXPECT_FALSE(form.recipientButton()->isHidden());
    EXPECT_EQ(form.recipientButton()->text(), QStringLiteral("Empfänger auswählen"));
    // Key 0 closes the picker without a choice, and ID_MG stays empty.
    user.key = 0;
    form.recipientButton()->click();
    EXPECT_TRUE(form.binding().value(QStringLiteral("ID_MG")).isEmpty()) << "closed without choosing";
    EXPECT_EQ(user.shown.params, (db::Params{Value(7)}));
    user.key = 124;
    form.recipientButton()->click();
    EXPECT_EQ(form.recipientName()->text(), QStringLiteral("Weiß, Jürgen"));
    EXPECT_TRUE(form.recipientButton()->isHidden());
    // A number is needed for OK to accept the form.
    form.binding().setValue(QStringLiteral("RENR"), QStringLiteral("M-1"));
    form.okCancel()->OKBtn()->click();
    ASSERT_EQ(form.result(), QDialog::Accepted) << context.scriptedPrompter().lastMessage().text.toStdString();
    const RecordData header = UnitOfWork::read(db(), [&](db::Transaction& t) {
        return readQuery(t, QStringLiteral("select ID_MG, NAME, VORNAME, STRASSE, ZA, ZM from T_VE_REKOPF where ID_RE = ?"), {manual});
    });
    ASSERT_EQ(header.rows.size(), 1u);
    QStringList values;
    for (const Value& v : header.rows[0])
        values << v.toString().trimmed();
    EXPECT_EQ(values, (QStringList{"124", "Weiß", "Jürgen", "Lindenallee 3", "L", "H"}));

    // The federation's manual invoice gets a club, with that club's board in the box.
    ExecuteIBSQL(db(), QStringLiteral("update T_VEREINE set ZAHLART = 'Überweisung' where ID_VE = 8"));
    ExecuteIBSQL(db(), QStringLiteral("insert into T_VE_VORSTAND (ID_VE, ID_MG, FUNKTION, AKTIV) values (8, 200, 'Kassierer', 'J')"));
    const qint64 federation = UnitOfWork::run(db(), [](db::Transaction& t) {
        // A club-level manual invoice with no club yet, so the box starts empty.
        return InvoiceEdits::createManualInvoice(t, InvoiceLevel::Club, 1, Today);
    });
    TfRechnungVE clubForm(context, federation);
    EXPECT_FALSE(clubForm.recipientButton()->isHidden());
    EXPECT_EQ(clubForm.VSTBox()->count(), 0);
    user.key = 8;
    clubForm.recipientButton()->click();
    EXPECT_EQ(clubForm.recipientName()->text(), QStringLiteral("KGV 8"));
    EXPECT_EQ(clubForm.binding().value(QStringLiteral("ID_VE")).toInt64(), 8);
    EXPECT_EQ(clubForm.binding().value(QStringLiteral("NAME")).toString(), QStringLiteral("Kleingärtnerverein 8 e.V."));
    EXPECT_EQ(clubForm.binding().value(QStringLiteral("ZA")).toString(), QStringLiteral("Ü"));
    EXPECT_EQ(clubForm.VSTBox()->count(), 1);
    EXPECT_TRUE(clubForm.recipientButton()->isHidden());

    // Without any club to choose from, the user is told.
    const qint64 orphan = UnitOfWork::run(db(), [](db::Transaction& t) {
        // An invoice of club 0 with no current club: the recipient button reports that no club is
        // chosen.
        return InvoiceEdits::createManualInvoice(t, InvoiceLevel::Member, 0, Today);
    });
    context.state().pID_VE = 0;
    TfRechnungMG none(context, orphan);
    none.recipientButton()->click();
    EXPECT_EQ(context.scriptedPrompter().lastMessage().text, QStringLiteral("Kein aktueller Verein gewählt"));
}

} // namespace
} // namespace qel
