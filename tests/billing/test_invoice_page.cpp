// The invoice page of the member form and of the club form driven headless: the filter buttons,
// cancel and un-cancel, the reset of marked drafts with their charges, the reminder selection,
// the due date, an empty invoice from the navigator, and the debit rows with their summary.

#include "BillingTestSupport.h"
#include "TestAppContext.h"

#include "billing/InvoiceWriter.h"
#include "billing/ui/InvoicePage.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "payments/ui/TfUebWList.h"

#include <QAction>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>

namespace qel {
namespace {

using Answer = Prompter::Answer;

// A fixed date, so the invoice date, the print date and the year filter do not depend on the day
// the test runs.
const QDate Today(2024, 3, 15);

class InvoicePageUi : public test::DatabaseTest {
protected:
    // Member 123 gets a draft with two charges and a second invoice, which is made open below.
    // Member 124's invoice must never appear, because the page's owner is member 123.
    InvoicePageUi()
    {
        data.club(7);
        data.member(123, 7, 17);
        data.member(124, 7, 18);
        context.state().CurrentUser = QStringLiteral("ANNA");
        context.state().gjahr = 2024;
        // The bookkeeping connection succeeds by default; tests swap this function for one
        // returning false to see actions refused.
        context.connectBookkeepingFn = [] { return true; };
        InvoiceWriter writer(db(), test::keyNumbering());
        draft = writer.invoiceCharges(InvoiceLevel::Member, 123,
                                      {data.memberCharge(123, 2024, 1010, "1", "45.50"), data.memberCharge(123, 2024, 2000, "2", "3.25")},
                                      Today);
        open = writer.invoiceCharges(InvoiceLevel::Member, 123, {data.memberCharge(123, 2024, 1010, "1", "20")}, Today);
        writer.invoiceCharges(InvoiceLevel::Member, 124, {data.memberCharge(124, 2024, 1010, "1", "10")}, Today);
        // Status 'O' with a print date and a due date of 31 January makes this invoice printed,
        // open and past due on Today.
        ExecuteIBSQL(db(), QStringLiteral("update T_VE_REKOPF set STATUS = 'O', DRUCKDATUM = ?, ZAHLZIEL = ? where ID_RE = ?"),
                     {Today, QDate(2024, 1, 31), open.idRe});
    }

    // Collects the ID of every row in the grid's record set, sorted so the comparisons do not
    // depend on the grid's order.
    QList<qint64> shown()
    {
        QList<qint64> ids;
        RecordSet& set = page.grid()->CD();
        for (int row = 0; row < set.rowCount(); ++row)
            ids << set.value(row, set.fieldIndex("ID_RE")).toInt64();
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    QString status(qint64 idRe)
    {
        return data.value(QStringLiteral("STATUS"), QStringLiteral("select STATUS from T_VE_REKOPF where ID_RE = ?"), {idRe})
            .toString();
    }

    // Makes the invoice the current row; the test fails if the grid does not hold it.
    void go(qint64 idRe) { ASSERT_TRUE(page.grid()->CD().locate(QStringLiteral("ID_RE"), Value(idRe))); }
    // Looks up an action by its caption and fails the test if it is missing or disabled, so a
    // refused action is not mistaken for one that did nothing.
    void trigger(const char* caption)
    {
        QAction* a = page.action(QString::fromUtf8(caption));
        ASSERT_NE(a, nullptr) << caption;
        ASSERT_TRUE(a->isEnabled()) << caption;
        a->trigger();
    }
    QString lastMessage() { return context.scriptedPrompter().lastMessage().text; }

    test::BillingData data{db()};
    test::TestAppContext context{db()};
    InvoiceResult draft, open;
    // A member-level page whose owner callbacks give member 123 and club 7.
    InvoicePage page{context, InvoiceLevel::Member, InvoicePage::Owner{[] { return qint64(123); }, [] { return 7; }, {}}};
};

TEST_F(InvoicePageUi, ShowsTheMembersInvoicesByTheFilterButtons)
{
    // The record set is opened only by enter and closed again by leave.
    EXPECT_FALSE(page.grid()->CD().isOpen()) << "opened when the page is entered";
    page.enter();
    EXPECT_EQ(shown(), (QList<qint64>{draft.idRe, open.idRe}));
    page.grid()->UB(4)->click(); // OP: printed and open only
    EXPECT_EQ(shown(), (QList<qint64>{open.idRe}));
    // Clicking OP a second time switches it off before DD is chosen.
    page.grid()->UB(4)->click();
    page.grid()->UB(2)->click(); // DD: printed in the year
    page.year()->setValue(2023);
    EXPECT_TRUE(shown().isEmpty());
    // The draft has no print date, so only the open invoice, printed in 2024, passes the year
    // filter.
    page.year()->setValue(2024);
    EXPECT_EQ(shown(), (QList<qint64>{open.idRe}));
    page.grid()->UB(5)->click(); // All
    EXPECT_EQ(shown().size(), 2);
    // Without the report module there is nothing to print with; sorting by template is there.
    for (const char* caption : {"Drucke &einzelne Rechnung", "Drucke &markierte Rechnungen"})
        EXPECT_FALSE(page.action(QString::fromUtf8(caption))->isEnabled()) << caption;
    EXPECT_TRUE(page.action(QStringLiteral("Sortiervorlage &verwalten"))->isEnabled());
    EXPECT_TRUE(page.leave());
    EXPECT_FALSE(page.grid()->CD().isOpen());
}

TEST_F(InvoicePageUi, TheNavigatorDeletesADraftButNotAPrintedInvoice)
{
    page.enter();
    // The charge is read first, to show that refusing to delete a printed invoice leaves the
    // invoice number on its charge.
    const qint64 charge = data.value(QStringLiteral("ID_SOLL"),
                                     QStringLiteral("select first 1 ID_SOLL from T_VE_REPOS where ID_RE = ?"), {open.idRe})
                              .toInt64();
    go(open.idRe);
    context.scriptedPrompter().expectQuestion(Answer::Yes);
    // For the printed invoice, the answered question leads to a message naming "Storniert", and
    // nothing is deleted.
    page.grid()->navigatorAction(QStringLiteral("delete"))->trigger();
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("\"Storniert\""))) << lastMessage().toStdString();
    EXPECT_EQ(status(open.idRe), QStringLiteral("O"));
    EXPECT_EQ(data.chargeRenr(charge), open.renr);

    go(draft.idRe);
    context.scriptedPrompter().expectQuestion(Answer::Yes);
    // For the draft, deletion removes the header and its positions and clears the invoice number
    // on its charges.
    page.grid()->navigatorAction(QStringLiteral("delete"))->trigger();
    EXPECT_EQ(shown(), (QList<qint64>{open.idRe}));
    EXPECT_EQ(data.count(QStringLiteral("T_VE_REPOS where ID_RE = ?"), {draft.idRe}), 0);
    EXPECT_EQ(data.count(QStringLiteral("T_MG_SOLL where RENR = ?"), {draft.renr}), 0) << "its charges are open again";
}

TEST_F(InvoicePageUi, CancelsUncancelsAndResetsInvoices)
{
    page.enter();
    go(open.idRe);
    // Cancelling sets 'S' in the table, and the grid row is read again.
    trigger("Storniert aktuelle Rechnung");
    EXPECT_EQ(status(open.idRe), QStringLiteral("S"));
    EXPECT_EQ(page.grid()->CD().value(QStringLiteral("STATUS")).toString(), QStringLiteral("S")) << "the row is read again";
    // Undoing the cancel returns a printed invoice to 'O'.
    trigger("Setzt Stornierung bei aktueller Rechnung zurück");
    EXPECT_EQ(status(open.idRe), QStringLiteral("O")) << "printed: open again";

    // Without the bookkeeping nothing is cancelled.
    context.connectBookkeepingFn = [] { return false; };
    trigger("Storniert aktuelle Rechnung");
    EXPECT_EQ(status(open.idRe), QStringLiteral("O"));

    // Reset: nothing marked is said; the draft is reset with its charges, the open one refused.
    trigger("Rechnung zurücksetzen");
    EXPECT_EQ(lastMessage(), QStringLiteral("Nichts ausgewählt!"));
    page.grid()->CD().markAll();
    context.scriptedPrompter().expectQuestion(Answer::Yes);
    trigger("Rechnung zurücksetzen");
    EXPECT_EQ(status(draft.idRe), QStringLiteral("Z"));
    EXPECT_EQ(status(open.idRe), QStringLiteral("O"));
    EXPECT_EQ(lastMessage(), QStringLiteral("Kein Entwurfsstatus oder bereits Zahlungseingänge\nRücksetzen nicht möglich."));
    // Member 123 has three charges. Only the draft's two lose their invoice number; the open
    // invoice keeps its one.
    EXPECT_EQ(data.count(QStringLiteral("T_MG_SOLL where ID_MG = 123 and RENR is null")), 2);
    go(draft.idRe);
    EXPECT_EQ(page.grid()->CD().value(QStringLiteral("STATUS")).toString(), QStringLiteral("Z"));

    // Cancelled after the reset, as its question suggests, it stays cancelled: its charges are open.
    context.connectBookkeepingFn = [] { return true; };
    // The draft was reset and then cancelled. It cannot be un-cancelled because its charges are
    // already free, so it stays 'S' and the message names its number.
    trigger("Storniert aktuelle Rechnung");
    trigger("Setzt Stornierung bei aktueller Rechnung zurück");
    EXPECT_EQ(status(draft.idRe), QStringLiteral("S"));
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("Die Stornierung der Rechnung %1 kann nicht aufgehoben werden")
                                             .arg(draft.renr)))
        << lastMessage().toStdString();
}

TEST_F(InvoicePageUi, ReminderSelectionDueDateAndNewInvoice)
{
    page.enter();
    // The first reminder selects the open invoice that is past its due date; the second reminder
    // marks nothing.
    trigger("1. Mahnung selektieren");
    EXPECT_EQ(page.grid()->markedKeys(QStringLiteral("ID_RE")), (QList<qint64>{open.idRe}));
    trigger("2. Mahnung selektieren");
    EXPECT_TRUE(page.grid()->markedKeys(QStringLiteral("ID_RE")).isEmpty());

    go(open.idRe);
    // The date prompt is scripted, and the action takes this answer as the new due date.
    context.dateAnswer = QDate(2024, 6, 30);
    trigger("Zahlungsziel manuell setzen");
    EXPECT_EQ(data.value(QStringLiteral("ZAHLZIEL"), QStringLiteral("select ZAHLZIEL from T_VE_REKOPF where ID_RE = ?"), {open.idRe})
                  .toDate(),
              QDate(2024, 6, 30));

    qint64 opened = 0;
    // The opener records the new invoice's ID instead of showing a form. The inserted row appears
    // at once as a third invoice with status 'E'.
    page.setFormOpener([&](qint64 idRe) {
        opened = idRe;
        return false;
    });
    page.grid()->navigatorAction(QStringLiteral("insert"))->trigger();
    EXPECT_EQ(shown().size(), 3);
    EXPECT_GT(opened, open.idRe);
    EXPECT_EQ(status(opened), QStringLiteral("E"));
}

TEST_F(InvoicePageUi, DebitRowsForTheMarkedInvoicesWithASummary)
{
    // A club IBAN, plus a member who pays by debit and has a mandate date, give the data that a
    // debit row needs.
    ExecuteIBSQL(db(), QStringLiteral("update T_VEREINE set IBAN = 'DE02120300000000202051', BIC = 'BYLADEM1001' where ID_VE = 7"));
    ExecuteIBSQL(db(), QStringLiteral("update T_MITGL set ZAHLART = 'Lastschrift', ZAHLUNGSMODUS = 'H', "
                                      "IBAN = 'DE89370400440532013000', BIC = 'COBADEFFXXX', SEPA_DATUM = ? where ID_MG = 123"),
                 {QDate(2020, 1, 1)});
    page.enter();
    page.grid()->CD().markAll();
    // The transfer list, open beside it, shows the new row at once.
    auto* transfers = new TfUebWList(context);
    context.adoptWindow(QStringLiteral("TfUebWList"), transfers);
    EXPECT_EQ(transfers->frTab()->CD().rowCount(), 0);
    // The draft is not printed: the question whether to stop (No), then the open one's row.
    context.scriptedPrompter().expectQuestion(Answer::No);
    // The draft is the current row. Answering No to the question about it lets the run go on, and
    // only the open invoice gets a debit row.
    go(draft.idRe);
    trigger("Überweisungen für selektierte Rechnungen erzeugen");
    EXPECT_EQ(transfers->frTab()->CD().rowCount(), 1);
    EXPECT_EQ(data.count(QStringLiteral("T_UEBWLIST where ID_RE = ?"), {open.idRe}), 1);
    EXPECT_EQ(data.value(QStringLiteral("BETRAG"), QStringLiteral("select BETRAG from T_UEBWLIST")).toMoney(), test::money("10"));
    EXPECT_EQ(data.count(QStringLiteral("T_UEBWLIST")), 1);
}

// A club-level page, opened on enter. Choosing OP unchecks DD, and the page's filter flags follow
// the buttons.
TEST(ClubInvoicePage, FilterButtonsFormOneGroup)
{
    // The federation edition's page of a club's invoices; its buttons exclude each other.
    test::TestDatabase database;
    test::TestAppContext context(database.db());
    InvoicePage page(context, InvoiceLevel::Club, InvoicePage::Owner{[] { return qint64(7); }, [] { return 7; }, {}});
    page.enter();
    EXPECT_TRUE(page.grid()->CD().isOpen());
    page.grid()->UB(2)->click();
    page.grid()->UB(4)->click();
    EXPECT_FALSE(page.grid()->UB(2)->isChecked());
    EXPECT_TRUE(page.filter().openOnly);
    EXPECT_FALSE(page.filter().printedInYear);
    EXPECT_NE(page.action(QStringLiteral("Rechnung zurücksetzen")), nullptr);
    EXPECT_FALSE(page.action(QStringLiteral("Druckt einzelne Rechnung"))->isEnabled());
}

} // namespace
} // namespace qel
