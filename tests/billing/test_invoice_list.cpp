// The invoice list's data: its filters, each user's marks, the checked state changes with the
// release of charges, moving positions, reminder fees and the bulk changes.

#include "BillingTestSupport.h"

#include "billing/InvoiceEdits.h"
#include "billing/InvoiceFormRules.h"
#include "billing/InvoiceListQuery.h"
#include "billing/InvoiceMarks.h"
#include "billing/InvoiceStates.h"
#include "billing/InvoiceWriter.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <set>

namespace qel {
namespace {

using test::money;
using Change = InvoiceStateChange;

// Fixed date used as invoice, print and payment date throughout.
const QDate Today(2024, 3, 15);

// Fixture with clubs 7 and 8, members 123 and 124 in club 7, and member 200 in club 8.
class InvoiceListTest : public test::DatabaseTest {
protected:
    InvoiceListTest()
    {
        data.club(7);
        data.club(8);
        data.member(123, 7, 17);
        data.member(124, 7, 18);
        data.member(200, 8, 1);
    }

    // A member invoice header written directly: key, sender club, member, state, totals, dates.
    void header(int idRe, int club, int member, const char* status, const char* summe, const char* osumme,
                const QDate& datum, const QDate& druck = {}, const QDate& ziel = {}, const char* za = "L",
                const char* zm = "J")
    {
        // Writes the header row directly, without going through the invoice writer. RENR is "R"
        // plus the key, and invalid print or target dates are stored as null.
        ExecuteIBSQL(db(), QStringLiteral("insert into T_VE_REKOPF (ID_RE, RENR, ID_ABS, ID_MG, STATUS, SUMME, OSUMME, "
                                          "DATUM, DRUCKDATUM, ZAHLZIEL, ZA, ZM) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {idRe, QStringLiteral("R%1").arg(idRe), club, member, QString::fromLatin1(status), money(summe),
                      money(osumme), datum, druck.isValid() ? Value(druck) : Value(), ziel.isValid() ? Value(ziel) : Value(),
                      QString::fromUtf8(za), QString::fromLatin1(zm)});
    }

    // Runs the query's SQL with its bound parameters in a read-only transaction. The keys are
    // collected into a set, so the row order does not affect comparisons.
    std::set<qint64> rowsOf(const InvoiceListQuery& query)
    {
        std::set<qint64> ids;
        db::Transaction t(db(), db::Transaction::Mode::ReadOnly);
        db::Statement select(t, query.sql);
        db::ResultSet rows = select.open(query.params);
        while (rows.next())
            ids.insert(rows.value(QStringLiteral("ID_RE")).toInt64());
        return ids;
    }

    // The column and table names are pasted into the SQL text and only the key is bound, so only
    // fixed literals are passed.
    Value column(int idRe, const char* name, const char* table = "T_VE_REKOPF")
    {
        return data.value(QString::fromLatin1(name),
                          QStringLiteral("select %1 from %2 where ID_RE = ?").arg(QString::fromLatin1(name), QString::fromLatin1(table)),
                          {idRe});
    }

    // Runs the state change in a unit of work and returns the new status. A refused change comes
    // back as a thrown Error.
    QString change(int idRe, Change what, InvoiceLevel level = InvoiceLevel::Member)
    {
        return UnitOfWork::run(db(), [&](db::Transaction& t) { return changeInvoiceState(t, level, idRe, what); });
    }

    test::BillingData data{db()};
};

// The filter builder: each case names the invoices it must yield.
TEST_F(InvoiceListTest, FiltersYieldTheirInvoices)
{
    header(1, 7, 123, "E", "10", "10", QDate(2024, 1, 10));                                      // draft
    header(2, 7, 123, "O", "20", "20", QDate(2024, 2, 1), QDate(2024, 2, 2), QDate(2024, 3, 1)); // open
    header(3, 7, 124, "B", "30", "0", QDate(2023, 5, 1), QDate(2023, 5, 2), QDate(2023, 6, 1));  // paid
    header(4, 7, 124, "B", "30", "0.05", QDate(2024, 2, 1), QDate(2024, 2, 3), QDate(2024, 3, 1)); // paid, rest
    header(5, 8, 200, "S", "40", "40", QDate(2024, 2, 1), QDate(2024, 2, 3));                    // cancelled
    header(6, 8, 200, "O", "-15", "-15", QDate(2024, 4, 1), QDate(2024, 4, 2), QDate(2025, 1, 31)); // credit

    // Each filter starts at member level and year 2024, then the lambda sets the case's options.
    const auto filter = [](auto adjust) {
        InvoiceListFilter f;
        f.level = InvoiceLevel::Member;
        f.year = 2024;
        adjust(f);
        return f;
    };
    struct Case {
        const char* name;
        InvoiceListFilter filter;
        std::set<qint64> expected;
    };
    // Traced: only 2 and 4 are due in 2024. Open yields 2 and 4, not the draft, the cancelled 5 or
    // the credit 6, and 4 counts despite status B because 0.05 is still open. Club id 0 restricts
    // nothing. "All" drops the buttons but keeps the Feb dates (2, 4, 5). The print dates include
    // both bounds (Feb 3 gives 4 and 5, Apr 2 gives 6).
    const Case cases[] = {
        {"nothing", filter([](auto&) {}), {1, 2, 3, 4, 5, 6}},
        {"due in the year", filter([](auto& f) { f.dueInYear = true; }), {2, 4}},
        {"open leaves out cancelled and credits", filter([](auto& f) { f.openOnly = true; }), {2, 4}},
        {"club 8", filter([](auto& f) { f.clubOnly = true; f.clubId = 8; }), {5, 6}},
        {"no current club adds nothing", filter([](auto& f) { f.clubOnly = true; f.clubId = 0; }), {1, 2, 3, 4, 5, 6}},
        {"new", filter([](auto& f) { f.newOnly = true; }), {1}},
        {"all ignores the buttons", filter([](auto& f) { f.all = true; f.newOnly = true; f.openOnly = true; }),
         {1, 2, 3, 4, 5, 6}},
        {"all keeps the dates",
         filter([](auto& f) { f.all = true; f.newOnly = true; f.invoiceDate = DateRange{QDate(2024, 2, 1), QDate(2024, 2, 29)}; }),
         {2, 4, 5}},
        {"invoice date", filter([](auto& f) { f.invoiceDate = DateRange{QDate(2024, 1, 1), QDate(2024, 12, 31)}; }),
         {1, 2, 4, 5, 6}},
        {"print date", filter([](auto& f) { f.printDate = DateRange{QDate(2024, 2, 3), QDate(2024, 4, 2)}; }), {4, 5, 6}},
        {"open of club 7 in the year", filter([](auto& f) { f.openOnly = true; f.clubOnly = true; f.clubId = 7; f.dueInYear = true; }),
         {2, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rowsOf(invoiceListQuery(c.filter)), c.expected) << c.name;

    // The statement carries no value of its own: dates and keys are bound.
    const InvoiceListQuery q = invoiceListQuery(cases[10].filter);
    EXPECT_FALSE(q.sql.contains(QStringLiteral("2024")));
    EXPECT_FALSE(q.sql.contains(QStringLiteral("= 7")));
}

TEST_F(InvoiceListTest, FederationListShowsTheClubAndFiltersByIt)
{
    // Club 8 gets a VNR that the federation list must show.
    ExecuteIBSQL(db(), QStringLiteral("update T_VEREINE set VNR = ? where ID_VE = ?"), {QStringLiteral("0815"), 8});
    // Federation invoices 1 for club 7 and 2 for club 8, both open with 5.
    for (int club : {7, 8})
        ExecuteIBSQL(db(), QStringLiteral("insert into T_VB_REKOPF (ID_RE, RENR, ID_ABS, ID_VE, STATUS, SUMME, OSUMME, DATUM) "
                                          "values (?, ?, 1, ?, 'O', 5, 5, ?)"),
                     {club - 6, QStringLiteral("V%1").arg(club), club, Today});
    InvoiceListFilter f;
    f.level = InvoiceLevel::Club;
    f.clubOnly = true;
    f.clubId = 8;
    const InvoiceListQuery q = invoiceListQuery(f);
    EXPECT_EQ(rowsOf(q), (std::set<qint64>{2}));
    // Reads the row itself to check that the query also returns the club's VNR and name.
    db::Transaction t(db(), db::Transaction::Mode::ReadOnly);
    db::Statement select(t, q.sql);
    db::ResultSet row = select.open(q.params);
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(QStringLiteral("VNR")).toString(), QStringLiteral("0815"));
    EXPECT_EQ(row.value(QStringLiteral("VEREIN")).toString(), QStringLiteral("KGV 8"));
}

TEST_F(InvoiceListTest, MarksOfTwoUsersAreIndependent)
{
    // Invoice 1 is a draft; 2 is open with debit and ZM H; 3 is open by transfer; 4 is cancelled
    // in club 8. Only member 124 gets an email, so among the open invoices only 3 has one.
    header(1, 7, 123, "E", "10", "10", Today);
    header(2, 7, 123, "O", "20", "20", Today, Today, {}, "L", "H");
    header(3, 7, 124, "O", "30", "30", Today, Today, {}, "Ü");
    header(4, 8, 200, "S", "40", "40", Today);
    ExecuteIBSQL(db(), QStringLiteral("update T_MITGL set EMAIL = 'a@b.de' where ID_MG = 124"));

    // Marks are kept per level and per user name.
    const InvoiceMarks anna(InvoiceLevel::Member, QStringLiteral("ANNA"));
    const InvoiceMarks bernd(InvoiceLevel::Member, QStringLiteral("BERND"));
    // mark returns the number of invoices marked, and marked returns their keys in ascending
    // order.
    const auto mark = [&](const InvoiceMarks& marks, InvoiceMarking what) {
        return UnitOfWork::run(db(), [&](db::Transaction& t) { return marks.mark(t, what); });
    };
    const auto markedBy = [&](const InvoiceMarks& marks) {
        return UnitOfWork::run(db(), [&](db::Transaction& t) { return marks.marked(t); });
    };

    struct Case {
        InvoiceMarking marking;
        QList<qint64> expected;
    };
    // Traced: the cancelled invoice 4 is never marked. NotPrinted gives only the draft 1. The
    // debit markings split by ZM: J gives 1 and H gives 2. Transfer gives 3, and no invoice is
    // cash.
    const Case cases[] = {
        {InvoiceMarking::NotPrinted, {1}},
        {InvoiceMarking::WithEmail, {3}},
        {InvoiceMarking::WithoutEmail, {1, 2}},
        {InvoiceMarking::NotPrintedWithEmail, {}},
        {InvoiceMarking::DebitYearly, {1}},
        {InvoiceMarking::DebitHalfYearly, {2}},
        {InvoiceMarking::DebitAll, {1, 2}},
        {InvoiceMarking::Transfer, {3}},
        {InvoiceMarking::Cash, {}},
    };
    // Each marking replaces the user's earlier marks. After the last case (Cash), Anna has none,
    // which the next check relies on.
    for (const Case& c : cases) {
        EXPECT_EQ(mark(anna, c.marking), c.expected.size());
        EXPECT_EQ(markedBy(anna), c.expected) << int(c.marking);
    }

    // Bernd marks on his own; Anna's last marks stay as they were.
    mark(bernd, InvoiceMarking::NotPrinted);
    EXPECT_EQ(markedBy(bernd), (QList<qint64>{1}));
    EXPECT_EQ(markedBy(anna), (QList<qint64>{}));
    mark(anna, InvoiceMarking::DebitAll);
    EXPECT_EQ(markedBy(bernd), (QList<qint64>{1}));
    EXPECT_EQ(markedBy(anna), (QList<qint64>{1, 2}));

    // The grid's own marks replace the user's; a deleted invoice leaves no mark behind.
    UnitOfWork::run(db(), [&](db::Transaction& t) { anna.store(t, {2, 3}); });
    ExecuteIBSQL(db(), QStringLiteral("delete from T_VE_REKOPF where ID_RE = 2"));
    EXPECT_EQ(markedBy(anna), (QList<qint64>{3}));
    EXPECT_EQ(markedBy(bernd), (QList<qint64>{1}));
}

// The one table of state changes, on the header values alone.
TEST(InvoiceStateTable, AllowsOnlyWhatTheRulesSay)
{
    // Builds a header state from status, total, open amount, printed flag and paid flag.
    const auto h = [](const char* status, const char* summe, const char* osumme, bool printed, bool paid = false) {
        return InvoiceHeaderState{QString::fromLatin1(status), money(summe), money(osumme), printed, paid};
    };
    struct Case {
        Change change;
        InvoiceHeaderState header;
        bool allowed;
    };
    // Read from the cases: ToReset only from an unprinted draft with nothing paid and open equal
    // to the total. ToDraft only from unpaid E or O. Uncancel only from S. Cancel from B and S.
    // PaidWithoutBooking only from O.
    const Case cases[] = {
        {Change::ToReset, h("E", "50", "50", false), true},
        {Change::ToReset, h("E", "50", "55", false), false},   // a reminder fee
        {Change::ToReset, h("E", "50", "20", false), false},   // partly paid
        {Change::ToReset, h("E", "50", "50", false, true), false}, // paid as much as a fee charged since
        {Change::ToDraft, h("O", "50", "50", true, true), false},
        {Change::ToReset, h("O", "50", "50", true), false},
        {Change::ToReset, h("Z", "50", "50", false), false},   // a second Z releases nothing again
        {Change::ToDraft, h("O", "50", "50", true), true},     // open, unpaid, printed
        {Change::ToDraft, h("E", "50", "50", false), true},
        {Change::ToDraft, h("O", "50", "20", true), false},    // partly paid
        {Change::ToDraft, h("B", "50", "0", true), false},
        {Change::ToDraft, h("S", "50", "50", true), false},
        {Change::ToDraft, h("Z", "50", "50", false), false},
        {Change::Uncancel, h("S", "50", "50", true), true},
        {Change::Uncancel, h("O", "50", "50", true), false},
        {Change::Uncancel, h("Z", "50", "50", false), false},
        {Change::Cancel, h("B", "50", "0", true), true},
        {Change::Cancel, h("S", "50", "50", true), true},
        {Change::PaidWithoutBooking, h("O", "50", "50", true), true},
        {Change::PaidWithoutBooking, h("E", "50", "50", false), false},
        {Change::PaidWithoutBooking, h("B", "50", "0", true), false},
    };
    // invoiceStateRefusal returns a reason when refused. An empty optional means the change is
    // allowed.
    for (const Case& c : cases)
        EXPECT_EQ(!invoiceStateRefusal(c.change, c.header).has_value(), c.allowed)
            << int(c.change) << " from " << c.header.status.toStdString();
}

TEST_F(InvoiceListTest, ResetReleasesOnlyTheChargesOfThisInvoiceAndOnlyOnce)
{
    InvoiceWriter writer(db(), test::keyNumbering());
    const qint64 a = data.memberCharge(123, 2024, 1010, "1", "45.50");
    const qint64 b = data.memberCharge(123, 2024, 2000, "2", "3.25");
    // One invoice over both charges, so that the reset below has two charges to release.
    const InvoiceResult first = writer.invoiceCharges(InvoiceLevel::Member, 123, {a, b}, Today);
    ASSERT_EQ(first.outcome, InvoiceResult::Outcome::Written);

    // Charge b is taken over by another invoice meanwhile (as after an earlier reset and re-run).
    ExecuteIBSQL(db(), QStringLiteral("update T_MG_SOLL set RENR = 'ANDERE' where ID_SOLL = ?"), {b});

    // The reset gives Z and releases a. b keeps ANDERE because it no longer carries this invoice's
    // number.
    EXPECT_EQ(change(first.idRe, Change::ToReset), QStringLiteral("Z"));
    EXPECT_TRUE(data.chargeRenr(a).isEmpty());
    EXPECT_EQ(data.chargeRenr(b), QStringLiteral("ANDERE"));

    // Billed again on a new invoice, the charge is not released by the old invoice a second time.
    const InvoiceResult second = writer.invoiceCharges(InvoiceLevel::Member, 123, {a}, Today);
    ASSERT_EQ(second.outcome, InvoiceResult::Outcome::Written);
    EXPECT_THROW(change(first.idRe, Change::ToReset), Error);
    EXPECT_EQ(data.chargeRenr(a), second.renr);
}

TEST_F(InvoiceListTest, UncancelGivesDraftOrOpenAndThenThePaidState)
{
    // Three cancelled invoices differing in print date and open amount.
    header(1, 7, 123, "S", "10", "10", Today);                 // never printed
    header(2, 7, 123, "S", "20", "20", Today, Today);          // printed, unpaid
    // An unpaid position of 20 (BEZAHLT 0), so invoice 2 has money open when it comes back.
    ExecuteIBSQL(db(), QStringLiteral("insert into T_VE_REPOS (ID_RE, POS, ID_SOLL, TEXT, BMENGE, EBETRAG, GBETRAG, BEZAHLT) "
                                      "values (2, 1, -1, 'Pacht', 1, 20, 20, 0)"));
    header(3, 7, 123, "S", "0", "0", Today, Today);            // printed, nothing open
    // Traced: never printed gives E, printed with 20 open gives O, and printed with 0 open gives
    // B.
    EXPECT_EQ(change(1, Change::Uncancel), QStringLiteral("E"));
    EXPECT_EQ(change(2, Change::Uncancel), QStringLiteral("O"));
    EXPECT_EQ(change(3, Change::Uncancel), QStringLiteral("B"));
    EXPECT_EQ(change(2, Change::Cancel), QStringLiteral("S"));
    EXPECT_EQ(column(2, "STATUS").toString(), QStringLiteral("S"));

    // Back to the draft: the print date goes; a refused invoice keeps everything.
    header(4, 7, 123, "O", "20", "20", Today, Today);
    header(5, 7, 123, "O", "20", "5", Today, Today);
    // Going back to draft clears DRUCKDATUM. The refused invoice keeps its print date and status
    // O.
    EXPECT_EQ(change(4, Change::ToDraft), QStringLiteral("E"));
    EXPECT_TRUE(column(4, "DRUCKDATUM").isEmpty());
    EXPECT_THROW(change(5, Change::ToDraft), Error);
    EXPECT_EQ(column(5, "DRUCKDATUM").toDate(), Today);
    EXPECT_EQ(column(5, "STATUS").toString(), QStringLiteral("O"));
}

// The two levels for the tests of reset invoices.
struct ResetLevel {
    // Invoice level the reset tests run at.
    InvoiceLevel level;
    // Member key at member level, club key at club level.
    int recipient;
    // Table whose charges carry the invoice number that a reset releases.
    const char* chargeTable;
    // Header table where STATUS is checked.
    const char* headerTable;
};

// Member level uses T_MG_SOLL and T_VE_REKOPF, and club level uses T_VE_SOLL and T_VB_REKOPF.
const ResetLevel ResetLevels[] = {
    {InvoiceLevel::Member, 123, "T_MG_SOLL", "T_VE_REKOPF"},
    {InvoiceLevel::Club, 7, "T_VE_SOLL", "T_VB_REKOPF"},
};

// A reset invoice's charges are free to be billed anew; computing its totals again (the list's
// command, the form's OK, a payment booked on it) leaves it reset, so it is not owed twice.
TEST_F(InvoiceListTest, AResetInvoiceStaysResetWhenItsTotalsAreComputedAgain)
{
    InvoiceWriter writer(db(), test::keyNumbering());
    for (const ResetLevel& l : ResetLevels) {
        // Names the header table in any failure, so the failing level is visible.
        SCOPED_TRACE(l.headerTable);
        const qint64 charge = l.level == InvoiceLevel::Member ? data.memberCharge(123, 2024, 1010, "1", "40")
                                                              : data.clubCharge(7, 2024, 1, "1", "40");
        // The charge is billed, the invoice reset, the charge billed again on a new invoice, and
        // the new invoice then made open and printed.
        const InvoiceResult old = writer.invoiceCharges(l.level, l.recipient, {charge}, Today);
        ASSERT_EQ(old.outcome, InvoiceResult::Outcome::Written);
        EXPECT_EQ(change(old.idRe, Change::ToReset, l.level), QStringLiteral("Z"));
        const InvoiceResult again = writer.invoiceCharges(l.level, l.recipient, {charge}, Today);
        ASSERT_EQ(again.outcome, InvoiceResult::Outcome::Written);
        ExecuteIBSQL(db(), QStringLiteral("update %1 set STATUS = 'O', DRUCKDATUM = ? where ID_RE = ?")
                               .arg(QString::fromLatin1(l.headerTable)),
                     {Today, again.idRe}); // printed

        // "Rechnungssumme u. Offener Betrag neu berechnen" over both, as after marking all.
        UnitOfWork::run(db(),
                        [&](db::Transaction& t) { InvoiceEdits::recomputeTotals(t, l.level, {old.idRe, again.idRe}); });
        // The old invoice stays Z and the new one stays O, and the charge keeps the new number.
        EXPECT_EQ(column(old.idRe, "STATUS", l.headerTable).toString(), QStringLiteral("Z"));
        EXPECT_EQ(column(again.idRe, "STATUS", l.headerTable).toString(), QStringLiteral("O"));
        EXPECT_EQ(data.chargeRenr(charge, QString::fromLatin1(l.chargeTable)), again.renr);
    }
    // The open items carried into the next year hold each charge once.
    const auto open = [&](const char* sql) { return data.value(QStringLiteral("O"), QString::fromLatin1(sql)).toMoney(); };
    // The 2025 open items of club 7 show 40 once at each level, not 80.
    EXPECT_EQ(open("select sum(OSUMME) as O from P_GET_TAB_OPOS_VB(2025) where ID_VE = 7"), money("40"));
    EXPECT_EQ(open("select sum(OSUMME) as O from P_GET_TAB_OPOS_VE(7, 2025)"), money("40"));
}

// An invoice reset and then cancelled (as the reset's question suggests) may not come back:
// its charges are open again or billed on another invoice, and it would bill them twice. A
// cancelled invoice whose charges still carry its number comes back as before.
TEST_F(InvoiceListTest, UncancelRefusesAnInvoiceWhoseChargesWereReleased)
{
    InvoiceWriter writer(db(), test::keyNumbering());
    for (const ResetLevel& l : ResetLevels) {
        SCOPED_TRACE(l.headerTable);
        const QString charges = QString::fromLatin1(l.chargeTable);
        // Creates a charge in the level's table with quantity 1 and the given price.
        const auto charge = [&](const char* price) {
            return l.level == InvoiceLevel::Member ? data.memberCharge(123, 2024, 1010, "1", price)
                                                   : data.clubCharge(7, 2024, 1, "1", price);
        };
        // a of 40 and b of 5 on one invoice, which is then reset and cancelled.
        const qint64 a = charge("40"), b = charge("5");
        const InvoiceResult old = writer.invoiceCharges(l.level, l.recipient, {a, b}, Today);
        ASSERT_EQ(old.outcome, InvoiceResult::Outcome::Written);
        change(old.idRe, Change::ToReset, l.level);
        EXPECT_EQ(change(old.idRe, Change::Cancel, l.level), QStringLiteral("S"));

        // Still open: reviving it would bill them beside the next run's invoice.
        EXPECT_THROW(change(old.idRe, Change::Uncancel, l.level), Error);
        EXPECT_EQ(column(old.idRe, "STATUS", l.headerTable).toString(), QStringLiteral("S"));

        // Billed on a new invoice: the refusal names it.
        const InvoiceResult again = writer.invoiceCharges(l.level, l.recipient, {a}, Today);
        ASSERT_EQ(again.outcome, InvoiceResult::Outcome::Written);
        try {
            change(old.idRe, Change::Uncancel, l.level);
            ADD_FAILURE() << "uncancelled";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(again.renr)) << e.message().toStdString();
        }
        EXPECT_EQ(column(old.idRe, "STATUS", l.headerTable).toString(), QStringLiteral("S"));
        EXPECT_EQ(data.chargeRenr(a, charges), again.renr);
        // b is neither billed again nor given back its old number.
        EXPECT_TRUE(data.chargeRenr(b, charges).isEmpty());

        // Cancelled only: its charges still carry its number, and it comes back.
        const InvoiceResult kept = writer.invoiceCharges(l.level, l.recipient, {b}, Today);
        ASSERT_EQ(kept.outcome, InvoiceResult::Outcome::Written);
        change(kept.idRe, Change::Cancel, l.level);
        EXPECT_EQ(change(kept.idRe, Change::Uncancel, l.level), QStringLiteral("E"));

        // The number taken off its charge by hand after the cancellation: refused as well.
        change(kept.idRe, Change::Cancel, l.level);
        // Removing the number and position from the charge by hand makes uncancelling refuse, just
        // like a release.
        ExecuteIBSQL(db(), QStringLiteral("update %1 set RENR = null, REPOS = null where ID_SOLL = ?").arg(charges), {b});
        EXPECT_THROW(change(kept.idRe, Change::Uncancel, l.level), Error);
        EXPECT_EQ(column(kept.idRe, "STATUS", l.headerTable).toString(), QStringLiteral("S"));
    }
}

TEST_F(InvoiceListTest, PaidWithoutBookingPaysEveryPositionAndSetsThePaidState)
{
    InvoiceWriter writer(db(), test::keyNumbering());
    // 3 × 1.3333 gives a position that is not a round amount, and it must still be paid exactly.
    const InvoiceResult r = writer.invoiceCharges(
        InvoiceLevel::Member, 123, {data.memberCharge(123, 2024, 1010, "1", "45.50"), data.memberCharge(123, 2024, 2000, "3", "1.3333")},
        Today);
    ASSERT_EQ(r.outcome, InvoiceResult::Outcome::Written);
    // Still a draft, so the change is refused until the header is open and printed.
    EXPECT_THROW(change(r.idRe, Change::PaidWithoutBooking), Error); // still a draft
    ExecuteIBSQL(db(), QStringLiteral("update T_VE_REKOPF set STATUS = 'O', DRUCKDATUM = ? where ID_RE = ?"), {Today, r.idRe});
    // B with OSUMME zero, and every position's BEZAHLT equal to its GBETRAG.
    EXPECT_EQ(change(r.idRe, Change::PaidWithoutBooking), QStringLiteral("B"));
    EXPECT_EQ(column(r.idRe, "OSUMME").toMoney(), Money());
    EXPECT_EQ(data.count(QStringLiteral("T_VE_REPOS where ID_RE = ? and BEZAHLT <> GBETRAG"), {r.idRe}), 0);
}

TEST_F(InvoiceListTest, PositionsMoveByOneAtomicSwapAndTheirChargesFollow)
{
    InvoiceWriter writer(db(), test::keyNumbering());
    const qint64 a = data.memberCharge(123, 2024, 1010, "1", "1");
    const qint64 b = data.memberCharge(123, 2024, 2000, "1", "2");
    const qint64 c = data.memberCharge(123, 2024, 3000, "1", "3");
    const InvoiceResult r = writer.invoiceCharges(InvoiceLevel::Member, 123, {a, b, c}, Today);
    ASSERT_EQ(r.outcome, InvoiceResult::Outcome::Written);
    // Lists the charge keys in position order.
    const auto order = [&] {
        QList<qint64> ids;
        db::Transaction t(db(), db::Transaction::Mode::ReadOnly);
        db::Statement select(t, QStringLiteral("select ID_SOLL from T_VE_REPOS where ID_RE = ? order by POS"));
        db::ResultSet rows = select.open({r.idRe});
        while (rows.next())
            ids << rows.value(0).toInt64();
        return ids;
    };
    // −1 moves a position up and +1 moves it down, each in its own unit of work.
    const auto shift = [&](int pos, int direction) {
        UnitOfWork::run(db(), [&](db::Transaction& t) { InvoiceEdits::shiftPosition(t, InvoiceLevel::Member, r.idRe, pos, direction); });
    };
    // Moving the first position up or the last position down changes nothing.
    shift(1, -1); // the first up: nothing
    shift(3, 1);  // the last down: nothing
    EXPECT_EQ(order(), (QList<qint64>{a, b, c}));
    // 3 up gives a c b, then 1 down gives c a b.
    shift(3, -1);
    EXPECT_EQ(order(), (QList<qint64>{a, c, b}));
    shift(1, 1);
    EXPECT_EQ(order(), (QList<qint64>{c, a, b}));
    // The charges' REPOS follow the swap (c at 1, b at 3), and no position is left below 1 in
    // between.
    EXPECT_EQ(data.value(QStringLiteral("REPOS"), QStringLiteral("select REPOS from T_MG_SOLL where ID_SOLL = ?"), {c}).toInt(), 1);
    EXPECT_EQ(data.value(QStringLiteral("REPOS"), QStringLiteral("select REPOS from T_MG_SOLL where ID_SOLL = ?"), {b}).toInt(), 3);
    EXPECT_EQ(data.count(QStringLiteral("T_VE_REPOS where ID_RE = ? and POS < 1"), {r.idRe}), 0);

    // Positions with gaps: the next number is the highest plus one.
    ExecuteIBSQL(db(), QStringLiteral("delete from T_VE_REPOS where ID_RE = ? and POS = 2"), {r.idRe});
    // Deleting POS 2 removes a. The remaining positions are 1 and 3, so the next number is 3 + 1 =
    // 4.
    EXPECT_EQ(UnitOfWork::run(db(), [&](db::Transaction& t) { return InvoiceEdits::nextPositionNumber(t, InvoiceLevel::Member, r.idRe); }), 4);
    // Position 3 moves past the gap to POS 1: b c.
    shift(3, -1);
    EXPECT_EQ(order(), (QList<qint64>{b, c}));
}

TEST_F(InvoiceListTest, FederationPositionsMoveThroughTheirOwnProcedure)
{
    InvoiceWriter writer(db(), test::keyNumbering());
    const qint64 a = data.clubCharge(7, 2024, 1, "1", "10");
    const qint64 b = data.clubCharge(7, 2024, 2, "1", "20");
    const InvoiceResult r = writer.invoiceCharges(InvoiceLevel::Club, 7, {a, b}, Today);
    ASSERT_EQ(r.outcome, InvoiceResult::Outcome::Written);
    // Moving position 2 up puts b at POS 1, and a's REPOS becomes 2.
    UnitOfWork::run(db(), [&](db::Transaction& t) { InvoiceEdits::shiftPosition(t, InvoiceLevel::Club, r.idRe, 2, -1); });
    EXPECT_EQ(data.value(QStringLiteral("ID_SOLL"), QStringLiteral("select ID_SOLL from T_VB_REPOS where ID_RE = ? and POS = 1"),
                         {r.idRe}).toInt64(), b);
    EXPECT_EQ(data.value(QStringLiteral("REPOS"), QStringLiteral("select REPOS from T_VE_SOLL where ID_SOLL = ?"), {a}).toInt(), 2);
}

TEST_F(InvoiceListTest, RemovingAReminderFeeKeepsWhatWasPaidOnIt)
{
    // An invoice with nothing open on its positions. The fees set next are MAHN1GEB 5 with 2 paid,
    // and MAHN2GEB 7 unpaid.
    header(1, 7, 123, "O", "0", "0", Today, Today);
    ExecuteIBSQL(db(), QStringLiteral("update T_VE_REKOPF set MAHN1GEB = 5, MAHN1BEZ = 2, MAHN2GEB = 7 where ID_RE = 1"));
    // Removing the level-2 fee clears it. OSUMME becomes 0 + (5 − 2) = 3.
    UnitOfWork::run(db(), [&](db::Transaction& t) { InvoiceEdits::removeReminderFee(t, InvoiceLevel::Member, 1, 2); });
    EXPECT_EQ(column(1, "MAHN2GEB").toMoney(), Money());
    EXPECT_EQ(column(1, "OSUMME").toMoney(), money("3"));
    // Removing the level-1 fee keeps its paid 2 as the fee. OSUMME becomes 0 and the invoice
    // becomes paid (B).
    UnitOfWork::run(db(), [&](db::Transaction& t) { InvoiceEdits::removeReminderFee(t, InvoiceLevel::Member, 1, 1); });
    EXPECT_EQ(column(1, "MAHN1GEB").toMoney(), money("2"));
    EXPECT_EQ(column(1, "OSUMME").toMoney(), Money());
    EXPECT_EQ(column(1, "STATUS").toString(), QStringLiteral("B"));
}

TEST_F(InvoiceListTest, BulkChangesTouchOnlyTheGivenInvoices)
{
    // 101 and 102 are open and printed; 103 is a draft. All three are debit with ZM J.
    header(101, 7, 123, "O", "10", "10", Today, Today, {}, "L", "J");
    header(102, 7, 124, "O", "10", "10", Today, Today, {}, "L", "J");
    header(103, 7, 124, "E", "10", "10", Today, {}, {}, "L", "J");
    UnitOfWork::run(db(), [&](db::Transaction& t) {
        // The due date goes only to 101 and 102, and 103 keeps none.
        InvoiceEdits::setDueDate(t, InvoiceLevel::Member, {101, 102}, QDate(2024, 4, 30));
        InvoiceEdits::setBillingYearText(t, InvoiceLevel::Member, {102}, QStringLiteral("2024/25"));
        InvoiceEdits::clearPrintDate(t, InvoiceLevel::Member, {101});
        // Payment kinds are synced over the whole level, not just the given keys.
        InvoiceEdits::syncPaymentKindWithPayer(t, InvoiceLevel::Member);
    });
    EXPECT_EQ(column(101, "ZAHLZIEL").toDate(), QDate(2024, 4, 30));
    EXPECT_TRUE(column(103, "ZAHLZIEL").isEmpty());
    EXPECT_EQ(column(102, "ABR_JAHR").toString(), QStringLiteral("2024/25"));
    EXPECT_TRUE(column(101, "DRUCKDATUM").isEmpty());
    EXPECT_EQ(column(102, "DRUCKDATUM").toDate(), Today);
    // The payer pays by transfer: the open invoices follow, the draft keeps its kind.
    EXPECT_EQ(column(101, "ZA").toString(), QStringLiteral("Ü"));
    EXPECT_EQ(column(103, "ZA").toString(), QStringLiteral("L"));
    // This billing-year text throws Error where "2024/25" was accepted.
    EXPECT_THROW(UnitOfWork::run(db(), [&](db::Transaction& t) {
                     InvoiceEdits::setBillingYearText(t, InvoiceLevel::Member, {101}, QStringLiteral("Jahr 2024/2025"));
                 }),
                 Error);

    // Returns the new key. The manual invoice is a draft with sender 7 and the given date.
    const qint64 manual = UnitOfWork::run(db(), [&](db::Transaction& t) {
        return InvoiceEdits::createManualInvoice(t, InvoiceLevel::Member, 7, Today);
    });
    EXPECT_EQ(column(int(manual), "STATUS").toString(), QStringLiteral("E"));
    EXPECT_EQ(column(int(manual), "ID_ABS").toInt(), 7);
    EXPECT_EQ(column(int(manual), "DATUM").toDate(), Today);
}

} // namespace
} // namespace qel

namespace qel {
namespace {

TEST(InvoiceFormRules, PositionsAreReadOnlyOnceMoneyCameIn)
{
    // Form header from status, total, open amount, fees 1 and 2, and paid fee 1. Paid fee 2 is
    // always zero.
    const auto h = [](const char* status, const char* summe, const char* osumme, const char* fee1 = "0",
                      const char* paid1 = "0", const char* fee2 = "0") {
        return InvoiceFormHeader{QString::fromLatin1(status), money(summe), money(osumme), money(fee1), money(fee2),
                                 money(paid1), Money()};
    };
    struct Case {
        const char* name;
        InvoiceFormHeader header;
        bool readOnly;
    };
    // Traced: money in = total + unpaid fees − OSUMME + paid fees. With fees 10 and 5 open, OSUMME
    // 115 gives 0 and the form is editable, while OSUMME 105 gives 10 and it is read-only. A paid
    // fee alone also locks the form.
    const Case cases[] = {
        {"nothing paid", h("O", "100", "100"), false},
        {"part paid", h("O", "100", "60"), true},
        {"paid", h("B", "100", "0"), true},
        {"open fees are no payment", h("O", "100", "115", "10", "0", "5"), false},
        {"a paid fee is a payment", h("O", "100", "100", "5", "5"), true},
        {"10 paid with 15 open fees", h("O", "100", "105", "10", "0", "5"), true},
    };
    // Both levels follow the same rule.
    for (const Case& c : cases) {
        EXPECT_EQ(invoicePositionsReadOnly(InvoiceLevel::Member, c.header), c.readOnly) << c.name;
        EXPECT_EQ(invoicePositionsReadOnly(InvoiceLevel::Club, c.header), c.readOnly) << c.name;
    }
    // A fee counts as paid only when it is positive and fully paid. A zero fee is never paid.
    EXPECT_TRUE(reminderFeePaid(money("5"), money("5")));
    EXPECT_FALSE(reminderFeePaid(money("5"), money("2")));
    EXPECT_FALSE(reminderFeePaid(Money(), Money()));
}

} // namespace
} // namespace qel
