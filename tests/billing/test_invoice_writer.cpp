// Writing invoices from open charges: one transaction per invoice, exact totals, work hours,
// charges billed once, the runs over a club's members and over the federation's clubs.

#include "BillingTestSupport.h"

#include "billing/ChargeRules.h"
#include "billing/InvoiceRunNotices.h"
#include "billing/InvoiceStates.h"
#include "billing/InvoiceTotals.h"
#include "billing/InvoiceRelease.h"
#include "billing/InvoiceMailing.h"
#include "billing/InvoiceWriter.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <tuple>

namespace qel {
namespace {

using test::money;
using Outcome = InvoiceResult::Outcome;

// The invoice date of most tests; the runs are passed their year, 2024, separately.
const QDate Today(2024, 3, 15);

// Every test starts with club 7 and its member 123. The helper data and the writer share the
// fixture's connection.
class InvoiceWriterTest : public test::DatabaseTest {
protected:
    InvoiceWriterTest()
    {
        data.club(7);
        data.member(123, 7, 17);
    }

    // Reads one column of a member-level invoice header by ID_RE. The column name is spliced into
    // the SQL, so only literal names are passed.
    Value header(int idRe, const char* column)
    {
        return data.value(QString::fromLatin1(column),
                          QStringLiteral("select %1 from T_VE_REKOPF where ID_RE = ?").arg(QString::fromLatin1(column)),
                          {idRe});
    }

    test::BillingData data{db()};
    // Built with test::keyNumbering(), under which member 123's first invoice in these tests is
    // numbered 240012301 and the next one 240012302.
    InvoiceWriter writer{db(), test::keyNumbering()};
};

// The run's closing line counts in the singular where there is one.
TEST(InvoiceRunSummary, CountsInvoicesAndPositionsInTheRightNumber)
{
    // Builds a result that counts as written, with the given position count; the summary adds up
    // invoices and positions from such results.
    const auto written = [](int positions) {
        InvoiceResult r;
        r.outcome = InvoiceResult::Outcome::Written;
        r.positions = positions;
        return r;
    };
    // Positions are summed over the invoices: {0, 1} is two invoices but one position in all,
    // hence the singular Position.
    const struct {
        QList<int> positions; // per invoice written
        const char* line;
    } cases[] = {
        {{}, "0 Rechnungen mit 0 Positionen erstellt."},
        {{1}, "1 Rechnung mit 1 Position erstellt."},
        {{2}, "1 Rechnung mit 2 Positionen erstellt."},
        {{0, 1}, "2 Rechnungen mit 1 Position erstellt."},
        {{3, 5}, "2 Rechnungen mit 8 Positionen erstellt."},
    };
    for (const auto& c : cases) {
        // A fresh run per case, so no count carries over.
        InvoiceRunResult run;
        for (int p : c.positions)
            run.results << written(p);
        EXPECT_EQ(run.summary(), QString::fromUtf8(c.line));
    }
}

// Charges left out for an amount of 0,00 are counted, with where the level's amounts come from.
TEST(InvoiceRunSummary, NamesTheChargesLeftOutForZeroAndWhereTheirAmountsComeFrom)
{
    // A result that wrote nothing can still report charges left out at 0,00: this one's 2 and the
    // written one's 1 make the 3 of the notice.
    InvoiceResult nothing;
    nothing.zeroAmount = 2;
    InvoiceResult written;
    written.outcome = InvoiceResult::Outcome::Written;
    written.positions = 1;
    written.zeroAmount = 1;
    InvoiceRunResult run;
    run.results << nothing << written;
    EXPECT_EQ(run.zeroAmountCharges(), 3);
    EXPECT_EQ(run.summary(),
              QStringLiteral("1 Rechnung mit 1 Position erstellt.\n3 offene Sollstellungen mit dem Betrag 0,00 wurden nicht in "
                             "Rechnung gestellt. Ihre Beträge ergeben sich aus Menge mal Preis: die Preise aus den Vorgaben "
                             "des Vereins (Vereinsmaske, Seite „Mitglieder-Abrechnung“, „Vorgaben f. Mitglieder“), die "
                             "Mengen aus den Daten der Mitglieder. Fehlende Preise nennt das Berechnungsprotokoll; "
                             "berechnen Sie die Sollstellungen nach dem Eintragen neu."));
    // The level chooses the notice's explanation. With the results replaced by a single left-out
    // charge, the notice turns singular (Sollstellung, wurde).
    run.level = InvoiceLevel::Club;
    run.results = {nothing};
    run.results[0].zeroAmount = 1;
    EXPECT_EQ(run.summary(),
              QStringLiteral("0 Rechnungen mit 0 Positionen erstellt.\n1 offene Sollstellung mit dem Betrag 0,00 wurde nicht in "
                             "Rechnung gestellt. Ihre Beträge ergeben sich aus Menge mal Preis der Sollpositionen der "
                             "Vereine: aus den „Vorgaben f. Vereine“ des Verbands oder aus den Abrechnungsgrundlagen der "
                             "Vereine („Abrechnungsgrundlagen der Vereine“ auf der Seite „Vereins-Abrechnung“), die „Für "
                             "vorhandene Soll-Positionen Werte aus Mitgliederdaten ermitteln“ übernimmt. Berechnen Sie die "
                             "Sollstellungen nach dem Eintragen neu."));
}

// Six charges give five positions, because 1.5 × 0.0033 rounds to 0.00 and gives none. The total
// is the sum of the rounded positions: 45.50 + 38.56 + 3.33 + 40.16 + 0.01 = 127.56.
TEST_F(InvoiceWriterTest, FiveChargesBecomeOneInvoiceWithExactTotals)
{
    const QList<qint64> charges = {
        data.memberCharge(123, 2024, 1010, "1", "45.50"),
        data.memberCharge(123, 2024, 5000, "312.5", "0.1234"),   // 38.5625 -> 38.56
        data.memberCharge(123, 2024, 2000, "1", "3.3333"),       // 3.33
        data.memberCharge(123, 2024, 9300, "17.125", "2.345"),   // 40.158125 -> 40.16
        data.memberCharge(123, 2024, 6000, "1.5", "0.0033"),     // 0.00495 -> 0.00: no amount, no position
        data.memberCharge(123, 2024, 6100, "2", "0.005"),        // 0.01
    };
    const InvoiceResult r = writer.invoiceCharges(InvoiceLevel::Member, 123, charges, Today);

    ASSERT_EQ(r.outcome, Outcome::Written) << r.message.toStdString();
    // Member 123's first number under the test numbering.
    EXPECT_EQ(r.renr, QStringLiteral("240012301"));
    EXPECT_EQ(r.positions, 5);
    EXPECT_EQ(r.total, money("127.56"));
    EXPECT_EQ(header(r.idRe, "SUMME").toMoney(), money("127.56"));
    // Nothing is paid yet, so OSUMME equals SUMME, and a new invoice starts in status E.
    EXPECT_EQ(header(r.idRe, "OSUMME").toMoney(), money("127.56"));
    EXPECT_EQ(header(r.idRe, "STATUS").toString(), QStringLiteral("E"));
    EXPECT_EQ(header(r.idRe, "DATUM").toDate(), Today);
    EXPECT_EQ(header(r.idRe, "ID_ABS").toInt(), 7);
    EXPECT_EQ(header(r.idRe, "NAME").toString(), QStringLiteral("Müller"));
    EXPECT_EQ(header(r.idRe, "ZA").toString(), QStringLiteral("Ü"));
    EXPECT_EQ(header(r.idRe, "ZM").toString(), QStringLiteral("J"));

    // Each position is its charge, its total the exact product rounded to cents, and the
    // charge carries number and position.
    db::Transaction t(db(), db::Transaction::Mode::ReadOnly);
    // Joins each position to the charge it bills, so position and charge are checked side by side
    // in position order.
    db::Statement read(t, QStringLiteral("select P.POS, P.ID_SOLL, P.GBETRAG, S.BMENGE, S.EBETRAG, S.RENR, S.REPOS, P.TEXT, "
                                         "P.KONTO from T_VE_REPOS P join T_MG_SOLL S on S.ID_SOLL = P.ID_SOLL "
                                         "where P.ID_RE = ? order by P.POS"));
    db::ResultSet rows = read.open({r.idRe});
    // charges[4] is skipped, and the other charges take positions 1 to 5 without a gap.
    const QList<qint64> billed = {charges[0], charges[1], charges[2], charges[3], charges[5]};
    for (int i = 0; i < billed.size(); ++i) {
        ASSERT_TRUE(rows.next());
        EXPECT_EQ(rows.value(0).toInt(), i + 1);
        EXPECT_EQ(rows.value(1).toInt64(), billed[i]);
        // Each stored total is PositionTotal of the charge's BMENGE and EBETRAG, the one rounding
        // rule.
        EXPECT_EQ(rows.value(2).toMoney(), PositionTotal(rows.value(3).toMoney(), rows.value(4).toMoney()));
        EXPECT_EQ(rows.value(5).toString(), r.renr);
        // The charge carries the invoice number in RENR and its own position in REPOS.
        EXPECT_EQ(rows.value(6).toInt(), i + 1);
        EXPECT_FALSE(rows.value(7).toString().isEmpty());
        EXPECT_EQ(rows.value(8).toString(), QStringLiteral("4010"));
    }
    EXPECT_FALSE(rows.next());
    // The 0,00 charge is left open, without a number.
    EXPECT_TRUE(data.chargeRenr(charges[4]).isEmpty());
}

// A test trigger raises an exception on position 4. Everything the invoice wrote in its
// transaction must be rolled back.
TEST_F(InvoiceWriterTest, AFailureAfterTheThirdPositionLeavesNothingBehind)
{
    QList<qint64> charges;
    for (int ka : {1010, 2000, 2200, 2400, 6100})
        charges << data.memberCharge(123, 2024, ka, "1", "10");
    // An hour charge with an amount (2 × 15 = 30) and a carried-over one with ZNR G; after the
    // failure, neither keeps a number.
    const qint64 missingHours = data.memberCharge(123, 2024, 6300, "2", "15");
    const qint64 carried = data.memberCharge(123, 2024, 6400, "-3", "0", QStringLiteral("G"));
    ExecuteIBSQL(db(), "create exception E_TEST_POS 'Position gesperrt'");
    ExecuteIBSQL(db(), "create trigger T_TEST_POS for T_VE_REPOS before insert as "
                       "begin if (new.POS = 4) then exception E_TEST_POS; end");

    // Member level, scope Year and a database failure is a combination that stops the run, as the
    // policy table at the end also states.
    const InvoiceRunResult run = writer.invoiceMembers(7, 2024, ChargeScope::Year, Today);
    ASSERT_EQ(run.results.size(), 1);
    EXPECT_EQ(run.results[0].outcome, Outcome::Failed);
    EXPECT_EQ(run.results[0].failure, InvoiceFailure::Database);
    EXPECT_TRUE(run.results[0].message.contains(QStringLiteral("Position gesperrt")));
    EXPECT_TRUE(run.stopped);
    EXPECT_EQ(run.invoices(), 0);

    // The header, positions 1 to 3 already written and every charge mark are all gone: one
    // transaction per invoice.
    EXPECT_EQ(data.count(QStringLiteral("T_VE_REKOPF")), 0);
    EXPECT_EQ(data.count(QStringLiteral("T_VE_REPOS")), 0);
    EXPECT_EQ(data.count(QStringLiteral("T_MG_SOLL where RENR is not null or REPOS is not null")), 0);
    EXPECT_TRUE(data.chargeRenr(missingHours).isEmpty());
    EXPECT_TRUE(data.chargeRenr(carried).isEmpty());

    // The number was not used: the next invoice gets it.
    ExecuteIBSQL(db(), "drop trigger T_TEST_POS");
    // With the trigger gone, the same number 240012301 is drawn again. There are six positions:
    // the five charges of 10 and the hour charge of 30, while the carried charge is only marked.
    const InvoiceRunResult again = writer.invoiceMembers(7, 2024, ChargeScope::Year, Today);
    ASSERT_EQ(again.invoices(), 1);
    EXPECT_EQ(again.results[0].renr, QStringLiteral("240012301"));
    EXPECT_EQ(again.results[0].positions, 6);
}

TEST_F(InvoiceWriterTest, AChargeOfferedToTwoInvoicesIsBilledOnce)
{
    const qint64 a = data.memberCharge(123, 2024, 1010, "1", "20");
    const qint64 b = data.memberCharge(123, 2024, 2000, "1", "5");
    // The first invoice bills both a and b.
    const InvoiceResult first = writer.invoiceCharges(InvoiceLevel::Member, 123, {a, b}, Today);
    ASSERT_TRUE(first.written());

    // Offered again (a stale grid): not billed again, and no header for nothing.
    const InvoiceResult second = writer.invoiceCharges(InvoiceLevel::Member, 123, {a}, Today);
    // a already carries the first invoice's number, so nothing is left to bill and no header is
    // written; a is reported in alreadyInvoiced.
    EXPECT_EQ(second.outcome, Outcome::NothingToInvoice);
    EXPECT_EQ(second.alreadyInvoiced, (QList<qint64>{a}));
    EXPECT_EQ(data.count(QStringLiteral("T_VE_REKOPF")), 1);

    // Into another (empty) invoice: refused there too, also by the position procedure itself.
    const InvoiceResult other = writer.writeEmptyInvoice(InvoiceLevel::Member, 123, Today);
    ASSERT_TRUE(other.written());
    // The next number is 02: the first invoice holds 01 and the refused attempt drew none.
    EXPECT_EQ(other.renr, QStringLiteral("240012302"));
    const InvoiceResult added = writer.addToInvoice(InvoiceLevel::Member, other.idRe, {a});
    // addToInvoice refuses a as well and writes no position.
    EXPECT_EQ(added.positions, 0);
    EXPECT_EQ(added.alreadyInvoiced, (QList<qint64>{a}));
    // Called directly, the position procedure returns -1 for a charge it refuses, whether the
    // invoice is another one or the one that already bills it.
    EXPECT_EQ(data.value("RPOS", "select RPOS from P_WRITE_REPOS_MG(?, ?)", {other.idRe, a}).toInt(), -1);
    EXPECT_EQ(data.value("RPOS", "select RPOS from P_WRITE_REPOS_MG(?, ?)", {first.idRe, a}).toInt(), -1);

    // a is still one position and still carries the first invoice's number.
    EXPECT_EQ(data.count(QStringLiteral("T_VE_REPOS where ID_SOLL = ?"), {a}), 1);
    EXPECT_EQ(data.chargeRenr(a), first.renr);
}

// The position procedure refuses, with -1, a charge of another member, a carried-over charge
// already marked Umbuchung and a key that does not exist. An open charge gets position 1 once and
// is refused on a second call.
TEST_F(InvoiceWriterTest, PositionProcedureRefusesChargesNotOpenForThisInvoice)
{
    data.member(124, 7);
    const InvoiceResult invoice = writer.writeEmptyInvoice(InvoiceLevel::Member, 123, Today);
    const qint64 otherMembers = data.memberCharge(124, 2024, 1010, "1", "20");
    const qint64 carried = data.memberCharge(123, 2024, 6400, "-3", "2", QStringLiteral("G"), QStringLiteral("Umbuchung"));
    const qint64 open = data.memberCharge(123, 2024, 1010, "1", "20");
    for (qint64 key : {otherMembers, carried, qint64(999999)})
        EXPECT_EQ(data.value("RPOS", "select RPOS from P_WRITE_REPOS_MG(?, ?)", {invoice.idRe, key}).toInt(), -1) << key;
    EXPECT_EQ(data.value("RPOS", "select RPOS from P_WRITE_REPOS_MG(?, ?)", {invoice.idRe, open}).toInt(), 1);
    EXPECT_EQ(data.value("RPOS", "select RPOS from P_WRITE_REPOS_MG(?, ?)", {invoice.idRe, open}).toInt(), -1);
    // A refused charge keeps its RENR untouched.
    EXPECT_EQ(data.chargeRenr(carried), QStringLiteral("Umbuchung"));
}

// Through the UTF8 connection the position procedure's key list takes at most 8,191
// characters: an invoice whose keys need more is written in several calls, every charge a
// position and the total exact.
TEST_F(InvoiceWriterTest, AnInvoiceOfTwoThousandChargesIsWrittenWhole)
{
    // 2000 keys of six digits joined by commas make 2000 × 6 + 1999 = 13,999 characters, above the
    // 8,191 one call takes, so the writer needs at least two calls.
    QList<qint64> charges;
    {
        db::Transaction t(db());
        // All charges are inserted through one prepared statement in one transaction, committed
        // before the invoice is written.
        db::Statement insert(t, QStringLiteral("insert into T_MG_SOLL (ID_SOLL, ID_MG, JAHR, ID_KA, TEXT, KONTO, ME, "
                                               "BMENGE, EBETRAG, GBETRAG, DA, NKST) values (?, 123, 2024, 1010, "
                                               "'Kostenart 1010', '4010', 'Stk', 1, 0.01, 0.01, 'N', 2)"));
        for (qint64 key = 100001; key <= 102000; ++key) {
            insert.execute({key});
            charges << key;
        }
        t.commit();
    }
    const InvoiceResult r = writer.invoiceCharges(InvoiceLevel::Member, 123, charges, Today);

    ASSERT_EQ(r.outcome, Outcome::Written) << r.message.toStdString();
    // Every charge becomes a position, 2000 × 0.01 = 20.00 in all, and every charge carries the
    // number.
    EXPECT_EQ(r.positions, 2000);
    EXPECT_EQ(header(r.idRe, "SUMME").toMoney(), money("20.00"));
    EXPECT_EQ(data.count(QStringLiteral("T_MG_SOLL where RENR = ?"), {r.renr}), 2000);
}

// The positions of an invoice in one call: in the order given, each by the rules of the
// single-position procedure, nothing after the first charge refused, and the totals computed
// when every charge was written.
TEST_F(InvoiceWriterTest, PositionSetWritesInOrderAndStopsAtTheFirstRefusedCharge)
{
    // An empty invoice of member 123 takes the positions; the charge of member 124 and the
    // carried-over one are there to be refused.
    data.member(124, 7);
    const InvoiceResult invoice = writer.writeEmptyInvoice(InvoiceLevel::Member, 123, Today);
    const qint64 otherMembers = data.memberCharge(124, 2024, 1010, "1", "20");
    const qint64 carried = data.memberCharge(123, 2024, 6400, "-3", "2", QStringLiteral("G"), QStringLiteral("Umbuchung"));
    const qint64 a = data.memberCharge(123, 2024, 1010, "1", "20.5");
    const qint64 b = data.memberCharge(123, 2024, 5000, "312.5", "0.1234");
    // Positions written, the charge refused (0: none) and the new total (empty: not computed).
    using Outcome = std::tuple<int, qint64, QString>;
    // Joins the keys with commas and calls P_WRITE_REPOS_MG_SET in its own transaction, then
    // commits, so positions written before a refusal stay. A NULL third output becomes an empty
    // string.
    const auto writeTo = [&](int idRe, const QList<qint64>& keys, bool distinct) {
        QStringList text;
        for (qint64 key : keys)
            text << QString::number(key);
        db::Transaction t(db());
        const VarArray row = db::Statement(t, QStringLiteral("execute procedure P_WRITE_REPOS_MG_SET(?, ?, ?)"))
                                 .execute({idRe, text.join(u','), distinct});
        t.commit();
        return Outcome{row.at(0).toInt(), row.at(1).toInt64(),
                       row.at(2).isEmpty() ? QString() : row.at(2).toMoney().toShortString()};
    };
    const auto write = [&](const QList<qint64>& keys) { return writeTo(invoice.idRe, keys, false); };
    // a gives 20.50 and b gives 312.5 × 0.1234 = 38.5625, rounded to 38.56, making 59.06, which is
    // also stored as SUMME.
    EXPECT_EQ(write({a, b}), (Outcome{2, 0, money("59.06").toShortString()}));
    EXPECT_EQ(data.value("SUMME", "select SUMME from T_VE_REKOPF where ID_RE = ?", {invoice.idRe}).toMoney(),
              money("59.06"));
    // Another member's, a carried-over, an unknown charge, one that is a position already.
    int position = 2;
    // Each refused key stands between two open charges. The one before is written as the next
    // position, the one after is never tried, and no total comes back.
    for (qint64 refused : {otherMembers, carried, qint64(999999), a}) {
        const qint64 before = data.memberCharge(123, 2024, 2000, "1", "5");
        const qint64 after = data.memberCharge(123, 2024, 2000, "1", "7");
        EXPECT_EQ(write({before, refused, after}), (Outcome{1, refused, QString()})) << refused;
        EXPECT_EQ(data.value("REPOS", "select REPOS from T_MG_SOLL where ID_SOLL = ?", {before}).toInt(), ++position);
        EXPECT_EQ(data.chargeRenr(before), invoice.renr);
        EXPECT_TRUE(data.chargeRenr(after).isEmpty());
    }
    // Two positions plus the four written before each refusal.
    EXPECT_EQ(data.count(QStringLiteral("T_VE_REPOS where ID_RE = ?"), {invoice.idRe}), 6);
    // b keeps its position 2 and its rounded total through the later calls.
    EXPECT_EQ(data.value("REPOS", "select REPOS from T_MG_SOLL where ID_SOLL = ?", {b}).toInt(), 2);
    EXPECT_EQ(data.value("GBETRAG", "select GBETRAG from T_VE_REPOS where ID_SOLL = ?", {b}).toMoney(), money("38.56"));
    EXPECT_TRUE(data.chargeRenr(otherMembers).isEmpty());
    EXPECT_EQ(data.chargeRenr(carried), QStringLiteral("Umbuchung"));

    // Keys said to be distinct are written to an invoice without positions; on one with
    // positions they are still checked, and keys not said to be distinct are, also the second
    // of a pair.
    const InvoiceResult fresh = writer.writeEmptyInvoice(InvoiceLevel::Member, 123, Today);
    const qint64 c = data.memberCharge(123, 2024, 2000, "1", "3");
    const qint64 d = data.memberCharge(123, 2024, 2000, "1", "4");
    // On an invoice without positions, keys said to be distinct are written: 3 + 4 = 7.
    EXPECT_EQ(writeTo(fresh.idRe, {c, d}, true), (Outcome{2, 0, money("7").toShortString()}));
    // The invoice now has positions, so c is checked although said to be distinct, and is refused
    // as a position already.
    EXPECT_EQ(writeTo(fresh.idRe, {c}, true), (Outcome{0, c, QString()}));
    const InvoiceResult third = writer.writeEmptyInvoice(InvoiceLevel::Member, 123, Today);
    const qint64 e = data.memberCharge(123, 2024, 2000, "1", "5");
    // When not said to be distinct, a key given twice in one call is written once and refused the
    // second time.
    EXPECT_EQ(writeTo(third.idRe, {e, e}, false), (Outcome{1, e, QString()}));
}

// A missing-hours charge (ZNR Z, 3 × 10 = 30) is billed as a position. A carried-over charge (ZNR
// G) is only marked Umbuchung and never becomes a position, whatever its amount.
TEST_F(InvoiceWriterTest, MissingHoursAreBilledAndCarriedHoursOnlyMarked)
{
    const qint64 contribution = data.memberCharge(123, 2024, 1010, "1", "30");
    const qint64 missing = data.memberCharge(123, 2024, 6300, "3", "10", QStringLiteral("Z"));
    const qint64 carried = data.memberCharge(123, 2024, 6400, "-5", "-8", QStringLiteral("G"));

    const InvoiceRunResult run = writer.invoiceMembers(7, 2024, ChargeScope::Year, Today);
    ASSERT_EQ(run.invoices(), 1);
    const InvoiceResult& r = run.results[0];
    EXPECT_EQ(r.positions, 2);
    // 30 for the contribution plus 30 for the missing hours; the carried charge's -5 × -8 adds
    // nothing.
    EXPECT_EQ(r.total, money("60"));
    // carriedOver counts the one charge marked Umbuchung.
    EXPECT_EQ(r.carriedOver, 1);
    EXPECT_EQ(data.chargeRenr(contribution), r.renr);
    EXPECT_EQ(data.chargeRenr(missing), r.renr);
    EXPECT_EQ(data.count(QStringLiteral("T_VE_REPOS where ID_SOLL = ?"), {missing}), 1);
    EXPECT_EQ(data.chargeRenr(carried), QStringLiteral("Umbuchung"));
    EXPECT_EQ(data.count(QStringLiteral("T_VE_REPOS where ID_SOLL = ?"), {carried}), 0);
}

// Hour charges without an amount need no invoice, so there is no header, no number and the outcome
// is NothingToInvoice. The carried charge is marked Umbuchung even so, while the missing-hours
// charge at 0 stays open, since its mark is an invoice number.
TEST_F(InvoiceWriterTest, WorkHoursWithoutAmountDrawNoNumber)
{
    const qint64 missingAtZero = data.memberCharge(123, 2024, 6300, "2", "0", QStringLiteral("Z"));
    const qint64 carried = data.memberCharge(123, 2024, 6400, "-5", "0", QStringLiteral("G"));

    const InvoiceRunResult run = writer.invoiceMembers(7, 2024, ChargeScope::Year, Today);
    ASSERT_EQ(run.results.size(), 1);
    EXPECT_EQ(run.results[0].outcome, Outcome::NothingToInvoice);
    EXPECT_EQ(run.results[0].carriedOver, 1);
    EXPECT_EQ(data.count(QStringLiteral("T_VE_REKOPF")), 0);
    EXPECT_EQ(data.chargeRenr(carried), QStringLiteral("Umbuchung"));
    EXPECT_TRUE(data.chargeRenr(missingAtZero).isEmpty());

    // Once another charge is billed, the hours without amount carry that invoice's number.
    data.memberCharge(123, 2024, 1010, "1", "30");
    const InvoiceRunResult later = writer.invoiceMembers(7, 2024, ChargeScope::Year, Today);
    ASSERT_EQ(later.invoices(), 1);
    // The hour charge is no position; it only takes the number.
    EXPECT_EQ(later.results[0].positions, 1);
    EXPECT_EQ(data.chargeRenr(missingAtZero), later.results[0].renr);
}

// Recipients are the members of club 7 that are not archived: 123, 124 and 126; 125 (archived) and
// 127 (club 8) are left out. 126 has only a charge of quantity 0, so the run writes two invoices
// with one position each, and the two quantity-0 charges are what the notice counts.
TEST_F(InvoiceWriterTest, MemberRunInvoicesEachQualifyingMemberOnce)
{
    data.member(124, 7);
    data.member(125, 7, {}, QStringLiteral("J")); // archived
    data.member(126, 7);
    data.club(8);
    data.member(127, 8);                          // another club
    data.memberCharge(123, 2024, 1010, "1", "30");
    data.memberCharge(123, 2023, 1010, "1", "28"); // an earlier year
    data.memberCharge(124, 2024, 1010, "1", "30");
    data.memberCharge(124, 2024, 2000, "0", "5");  // quantity 0: no position
    data.memberCharge(125, 2024, 1010, "1", "30");
    data.memberCharge(126, 2024, 2000, "0", "5");  // nothing to bill
    data.memberCharge(127, 2024, 1010, "1", "30");

    // A slow commit may report the same count again; the counts only rise, one member at a time.
    QList<int> counts;
    const InvoiceRunResult run = writer.invoiceMembers(7, 2024, ChargeScope::Year, Today, [&](int done, int total) {
        // total is the number of recipients, 3, on every call.
        EXPECT_EQ(total, 3);
        // Only a new count is kept, so a repeated report is not counted twice.
        if (counts.isEmpty() || counts.back() != done)
            counts << done;
        // Returning true lets the run go on.
        return true;
    });
    // Reported before the first member and after each one: 0, 1, 2, 3.
    EXPECT_EQ(counts, QList<int>({0, 1, 2, 3}));
    EXPECT_EQ(run.recipients, 3);
    EXPECT_EQ(run.invoices(), 2);
    EXPECT_EQ(run.positions(), 2);
    EXPECT_FALSE(run.stopped);
    EXPECT_FALSE(run.cancelled);
    EXPECT_EQ(data.count(QStringLiteral("T_VE_REKOPF where ID_MG in (125, 126, 127)")), 0);
    EXPECT_EQ(run.summary(), QStringLiteral("2 Rechnungen mit 2 Positionen erstellt.\n")
                                 + ZeroAmountChargesNotice(InvoiceLevel::Member, 2));

    // Pressed twice: nothing left to bill.
    EXPECT_EQ(writer.invoiceMembers(7, 2024, ChargeScope::Year, Today).invoices(), 0);
    // The run over all open charges takes the earlier year's charge.
    const InvoiceRunResult upTo = writer.invoiceMembers(7, 2024, ChargeScope::UpToYear, Today);
    // Only UpToYear takes 123's 2023 charge of 28, on the next number, 240012302.
    ASSERT_EQ(upTo.invoices(), 1);
    EXPECT_EQ(upTo.results[0].renr, QStringLiteral("240012302"));
    EXPECT_EQ(upTo.results[0].total, money("28"));
}

// A run goes through its members in key order and writes each one's positions in the order
// of year and key of their charges, whatever order the database hands them over in (members
// in the order they were entered, charges by the index on member, year and cost type).
TEST_F(InvoiceWriterTest, ARunGoesByKeyWhateverOrderTheDatabaseReadsIn)
{
    // Member 130 is entered before 124, and 123's charges are entered out of year and type order.
    // The run still goes 123, 124, 130 and bills the 2023 charge first, then the 2024 ones in key
    // order: first, second, third.
    data.member(130, 7);
    data.member(124, 7);
    const qint64 first = data.memberCharge(123, 2024, 9300, "1", "9");
    const qint64 second = data.memberCharge(123, 2024, 1010, "1", "30");
    const qint64 earlierYear = data.memberCharge(123, 2023, 2000, "1", "4");
    const qint64 third = data.memberCharge(123, 2024, 5000, "1", "5");
    for (int mg : {130, 124})
        data.memberCharge(mg, 2024, 1010, "1", "30");

    // UpToYear, so the 2023 charge is taken as well.
    const InvoiceRunResult run = writer.invoiceMembers(7, 2024, ChargeScope::UpToYear, Today);
    QList<int> recipients;
    for (const InvoiceResult& r : run.results)
        recipients << r.recipient;
    EXPECT_EQ(recipients, QList<int>({123, 124, 130}));
    ASSERT_EQ(run.invoices(), 3);
    QList<qint64> billed;
    // Reads the first invoice's positions in POS order.
    db::Transaction t(db(), db::Transaction::Mode::ReadOnly);
    db::Statement read(t, QStringLiteral("select ID_SOLL from T_VE_REPOS where ID_RE = ? order by POS"));
    db::ResultSet rows = read.open({run.results[0].idRe});
    while (rows.next())
        billed << rows.value(0).toInt64();
    EXPECT_EQ(billed, QList<qint64>({earlierYear, first, second, third}));
}

TEST_F(InvoiceWriterTest, ACancelledRunKeepsOnlyCompleteInvoices)
{
    // Members 123 and 200 to 204 make six recipients, and 123 has no charges; each of the others
    // is billed 30 + 4 = 34.
    for (int mg = 200; mg < 205; ++mg) {
        data.member(mg, 7);
        data.memberCharge(mg, 2024, 1010, "1", "30");
        data.memberCharge(mg, 2024, 2000, "1", "4");
    }
    // The callback returns false once done reaches 3. The invoices already written stay whole: two
    // headers of 34, four positions and four marked charges.
    const InvoiceRunResult run =
        writer.invoiceMembers(7, 2024, ChargeScope::Year, Today, [](int done, int) { return done < 3; }); // stops after 123 (no charges), 200 and 201
    EXPECT_TRUE(run.cancelled);
    EXPECT_EQ(run.invoices(), 2);
    EXPECT_EQ(data.count(QStringLiteral("T_VE_REKOPF")), 2);
    EXPECT_EQ(data.count(QStringLiteral("T_VE_REPOS")), 4);
    EXPECT_EQ(data.count(QStringLiteral("T_VE_REKOPF where SUMME = 34 and OSUMME = 34")), 2);
    EXPECT_EQ(data.count(QStringLiteral("T_MG_SOLL where RENR is not null")), 4);
    // The summary says where the run stopped: 3 of 6.
    EXPECT_TRUE(run.summary().contains(QStringLiteral("abgebrochen; 3 von 6")));
}

// Each member has a 2023 charge of 30, a 2024 charge of 4 and an hour charge at 0 with ZNR Z.
// Member 124's second position fails through a test trigger.
TEST_F(InvoiceWriterTest, AFailingInvoiceInTheMiddleOfARunIsUndoneAlone)
{
    data.member(124, 7);
    data.member(125, 7);
    qint64 refused = 0; // member 124's second position
    for (int mg : {123, 124, 125}) {
        data.memberCharge(mg, 2023, 1010, "1", "30");
        const qint64 second = data.memberCharge(mg, 2024, 2000, "1", "4");
        if (mg == 124)
            refused = second;
        data.memberCharge(mg, 2024, 6300, "2", "0", QStringLiteral("Z")); // marked with the invoice number
    }
    // Member 124's second position is refused after its header, its work-hour mark and its
    // first position were written, in the transaction that holds 123's invoice.
    ExecuteIBSQL(db(), "create exception E_TEST_POS 'Position gesperrt'");
    ExecuteIBSQL(db(), "create trigger T_TEST_POS for T_VE_REPOS before insert as begin "
                       "if (new.POS = 2 and exists (select 1 from T_VE_REKOPF K where K.ID_RE = new.ID_RE "
                       "and K.ID_MG = 124)) then exception E_TEST_POS; end");

    // The run over all open charges goes on after a database error.
    const InvoiceRunResult run = writer.invoiceMembers(7, 2024, ChargeScope::UpToYear, Today);
    // All three members get a result; the run does not stop.
    ASSERT_EQ(run.results.size(), 3);
    EXPECT_TRUE(run.results[0].written());
    EXPECT_EQ(run.results[1].outcome, Outcome::Failed);
    EXPECT_TRUE(run.results[1].message.startsWith(QStringLiteral("Fehler bei:")));
    EXPECT_TRUE(run.results[1].message.contains(QStringLiteral("Position gesperrt")));
    // The call named is the one of the charge refused.
    EXPECT_TRUE(run.results[1].message.contains(QStringLiteral(",%1)").arg(refused))) << run.results[1].message.toStdString();
    EXPECT_TRUE(run.results[2].written());
    // 125's invoice is written after the failure, with its first number.
    EXPECT_EQ(run.results[2].renr, QStringLiteral("240012501"));
    EXPECT_FALSE(run.stopped);
    EXPECT_TRUE(run.summary().contains(QStringLiteral("ID 124: Fehler bei:")));

    // Only 124's invoice is gone, with its marks. 123 and 125 keep theirs: two headers of 34, four
    // positions and six charges with a number (two positions and one hour mark each).
    EXPECT_EQ(data.count(QStringLiteral("T_VE_REKOPF where ID_MG = 124")), 0);
    EXPECT_EQ(data.count(QStringLiteral("T_MG_SOLL where ID_MG = 124 and (RENR is not null or REPOS is not null)")), 0);
    EXPECT_EQ(data.count(QStringLiteral("T_VE_REKOPF where SUMME = 34 and OSUMME = 34")), 2);
    EXPECT_EQ(data.count(QStringLiteral("T_VE_REPOS")), 4);
    EXPECT_EQ(data.count(QStringLiteral("T_MG_SOLL where RENR is not null")), 6);
}

// The totals are part of the call that writes the positions: when they fail, the charges are
// written one at a time to name the failing one, and the totals computed apart fail again, so
// nothing of the invoice stays (none is kept with totals never computed).
TEST_F(InvoiceWriterTest, AFailureOfTheTotalsUndoesTheInvoice)
{
    // A test trigger refuses the totals update of member 124's header; 123's invoice, written
    // before it, is kept.
    data.member(124, 7);
    for (int mg : {123, 124}) {
        data.memberCharge(mg, 2024, 1010, "1", "30");
        data.memberCharge(mg, 2024, 2000, "1", "4");
    }
    ExecuteIBSQL(db(), "create exception E_TEST_SUM 'Summe gesperrt'");
    ExecuteIBSQL(db(), "create trigger T_TEST_SUM for T_VE_REKOPF before update as begin "
                       "if (new.ID_MG = 124 and new.SUMME is distinct from old.SUMME) then exception E_TEST_SUM; end");

    const InvoiceRunResult run = writer.invoiceMembers(7, 2024, ChargeScope::UpToYear, Today);
    ASSERT_EQ(run.results.size(), 2);
    EXPECT_TRUE(run.results[0].written());
    // 30 + 4 = 34 for member 123.
    EXPECT_EQ(run.results[0].total, money("34"));
    EXPECT_EQ(run.results[1].outcome, Outcome::Failed);
    EXPECT_TRUE(run.results[1].message.contains(QStringLiteral("Summe gesperrt"))) << run.results[1].message.toStdString();
    // No header and no marked charge remain for member 124.
    EXPECT_EQ(data.count(QStringLiteral("T_VE_REKOPF where ID_MG = 124")), 0);
    EXPECT_EQ(data.count(QStringLiteral("T_MG_SOLL where ID_MG = 124 and RENR is not null")), 0);
}

// The run reads all open charges at its start. After member 123, a second connection invoices
// 125's charges and commits, and the run then finds nothing left for 125.
TEST_F(InvoiceWriterTest, AChargeAnotherSeatBillsWhileTheRunIsUnderWayIsNotBilledAgain)
{
    data.member(124, 7);
    data.member(125, 7);
    for (int mg : {123, 124})
        data.memberCharge(mg, 2024, 1010, "1", "30");
    const QList<qint64> of125 = {data.memberCharge(125, 2024, 1010, "1", "30"),
                                 data.memberCharge(125, 2024, 2000, "1", "4")};

    // The run has read every open charge when it starts; after member 123 another seat (a
    // second connection) invoices member 125's charges and commits.
    db::Database seat;
    // A second connection to the same database file plays the other seat.
    db::ConnectParams params;
    params.database = m_database.path();
    seat.attach(params);
    InvoiceResult other;
    bool invoiced = false;
    const InvoiceRunResult run = writer.invoiceMembers(7, 2024, ChargeScope::Year, Today, [&](int done, int) {
        // Once: while a slow commit writes, the run reports the same count again.
        if (done == 1 && !invoiced) {
            invoiced = true;
            // Member 125's two charges go onto the other seat's invoice.
            other = InvoiceWriter(seat, test::keyNumbering()).invoiceCharges(InvoiceLevel::Member, 125, of125, Today);
        }
        return true;
    });
    ASSERT_TRUE(other.written()) << other.message.toStdString();
    EXPECT_TRUE(run.failures().isEmpty()) << run.summary().toStdString();
    ASSERT_EQ(run.results.size(), 3);
    EXPECT_EQ(run.invoices(), 2);
    // 125 was read as open but is already billed: the outcome is NothingToInvoice, not a failure.
    EXPECT_EQ(run.results[2].outcome, Outcome::NothingToInvoice);
    EXPECT_EQ(data.count(QStringLiteral("T_VE_REKOPF where ID_MG = 125")), 1);
    // One position each for 123 and 124, and two on the other seat's invoice.
    EXPECT_EQ(data.count(QStringLiteral("T_VE_REPOS")), 4);
    for (qint64 charge : of125)
        EXPECT_EQ(data.chargeRenr(charge), other.renr);
}

// A header of member 123 whose RENR the numbering cannot continue makes 123's invoice fail with
// Number; the run goes on to 124.
TEST_F(InvoiceWriterTest, ABrokenNumberStopsOnlyThatMembersInvoice)
{
    data.member(124, 7);
    data.memberCharge(123, 2024, 1010, "1", "30");
    data.memberCharge(124, 2024, 1010, "1", "30");
    // Inserted directly as member 123's header with a malformed number, which the writer reports
    // as Letzte Rechnungsnr. fehlerhaft.
    ExecuteIBSQL(db(), "insert into T_VE_REKOPF (ID_RE, RENR, ID_MG, ID_ABS) values (900, '24001230X', 123, 7)");

    const InvoiceRunResult run = writer.invoiceMembers(7, 2024, ChargeScope::Year, Today);
    ASSERT_EQ(run.results.size(), 2);
    EXPECT_EQ(run.results[0].failure, InvoiceFailure::Number);
    EXPECT_EQ(run.results[0].message, QStringLiteral("Letzte Rechnungsnr. fehlerhaft!"));
    EXPECT_TRUE(run.results[1].written());
    EXPECT_FALSE(run.stopped);
    // The one header is the row inserted above; 123's charge stays open.
    EXPECT_EQ(data.count(QStringLiteral("T_VE_REKOPF where ID_MG = 123")), 1);
    EXPECT_EQ(data.count(QStringLiteral("T_MG_SOLL where ID_MG = 123 and RENR is not null")), 0);
    EXPECT_TRUE(run.summary().contains(QStringLiteral("ID 123: Letzte Rechnungsnr. fehlerhaft!")));
}

// Club 7 is billed 120 × 2.15 = 258.00, its hour charge at 0 is only marked, and its quantity-0
// charge is left out. Club 8 has only price 0 and hours, so nothing is billed. Club 9 is billed 10
// × 2.15 = 21.50, and its 1100 charge already has a number. That makes three recipients and two
// invoices of one position each.
TEST_F(InvoiceWriterTest, FederationRunInvoicesItsClubs)
{
    data.club(8);
    data.club(9);
    const qint64 fee = data.clubCharge(7, 2024, 1000, "120", "2.15");
    const qint64 hours = data.clubCharge(7, 2024, 6300, "4", "0");
    data.clubCharge(7, 2024, 2000, "0", "3");
    data.clubCharge(8, 2024, 1000, "40", "0");  // no price: not billed
    data.clubCharge(8, 2024, 6300, "4", "0");   // work hours alone: no invoice
    data.clubCharge(9, 2024, 1000, "10", "2.15");
    data.clubCharge(9, 2024, 1100, "3", "1.10", QStringLiteral("230000901"));
    ExecuteIBSQL(db(), "insert into T_VE_SOLL (ID_SOLL, ID_VE, JAHR, BEZUG, ID_KA, BMENGE, EBETRAG, GBETRAG) "
                       "values (5000, 9, 2024, 'M', 1010, 1, 30, 30)"); // a preset for members, never billed

    const InvoiceRunResult run = writer.invoiceClubs(2024, ChargeScope::Year, Today);
    EXPECT_EQ(run.recipients, 3);
    EXPECT_EQ(run.invoices(), 2);
    EXPECT_EQ(run.positions(), 2);
    ASSERT_TRUE(run.results[0].written());
    // Club 7's first number under the test numbering.
    EXPECT_EQ(run.results[0].renr, QStringLiteral("240000701"));
    EXPECT_EQ(run.results[0].total, money("258.00"));
    EXPECT_EQ(data.chargeRenr(fee, QStringLiteral("T_VE_SOLL")), run.results[0].renr);
    EXPECT_EQ(data.chargeRenr(hours, QStringLiteral("T_VE_SOLL")), run.results[0].renr);
    EXPECT_EQ(run.results[1].outcome, Outcome::NothingToInvoice);
    EXPECT_EQ(run.results[2].total, money("21.50"));
    // Club invoices go to T_VB_REKOPF with ID_ABS 1, both as drafts.
    EXPECT_EQ(data.count(QStringLiteral("T_VB_REKOPF where ID_ABS = 1 and STATUS = 'E'")), 2);
    EXPECT_EQ(data.value("NAME", "select NAME from T_VB_REKOPF where ID_VE = 7").toString(),
              QStringLiteral("Kleingärtnerverein 7 e.V."));
    EXPECT_EQ(data.value("ZA", "select ZA from T_VB_REKOPF where ID_VE = 7").toString(), QStringLiteral("L"));
    EXPECT_TRUE(data.chargeRenr(5000, QStringLiteral("T_VE_SOLL")).isEmpty());
}

// A federation whose clubs' charges all came to 0,00 (their billing basis lacks its prices): the
// run writes nothing and says how many charges it left out and where their amounts come from;
// the charges stay open. Work hours without amount are not counted.
TEST_F(InvoiceWriterTest, ARunOfChargesOfZeroSaysWhatItLeftOutAndWhy)
{
    // Each club gets a charge of 120 × 0 and one of 0 × 3, four charges at 0,00 in all. Club 7's
    // hour charge at 0 is not counted.
    data.club(8);
    QList<qint64> zero;
    for (int club : {7, 8}) {
        zero << data.clubCharge(club, 2024, 1000, "120", "0");
        zero << data.clubCharge(club, 2024, 2000, "0", "3");
    }
    data.clubCharge(7, 2024, 6300, "4", "0");
    const InvoiceRunResult clubs = writer.invoiceClubs(2024, ChargeScope::Year, Today);
    EXPECT_EQ(clubs.invoices(), 0);
    EXPECT_EQ(clubs.zeroAmountCharges(), 4);
    EXPECT_EQ(clubs.summary(), QStringLiteral("0 Rechnungen mit 0 Positionen erstellt.\n")
                                   + ZeroAmountChargesNotice(InvoiceLevel::Club, 4));
    EXPECT_TRUE(clubs.summary().contains(QStringLiteral("4 offene Sollstellungen mit dem Betrag 0,00 wurden nicht in Rechnung "
                                                        "gestellt.")));
    EXPECT_TRUE(clubs.summary().contains(QStringLiteral("Abrechnungsgrundlagen der Vereine")));
    // All four charges stay open.
    for (qint64 charge : zero)
        EXPECT_TRUE(data.chargeRenr(charge, QStringLiteral("T_VE_SOLL")).isEmpty()) << charge;

    // The members' run the same, naming the club's presets.
    data.memberCharge(123, 2024, 1010, "1", "0");
    const InvoiceRunResult members = writer.invoiceMembers(7, 2024, ChargeScope::Year, Today);
    EXPECT_EQ(members.summary(), QStringLiteral("0 Rechnungen mit 0 Positionen erstellt.\n")
                                     + ZeroAmountChargesNotice(InvoiceLevel::Member, 1));
    EXPECT_TRUE(members.summary().contains(QStringLiteral("„Vorgaben f. Mitglieder“")));

    // A run with nothing of 0,00 says only what it wrote.
    ExecuteIBSQL(db(), "update T_MG_SOLL set EBETRAG = 2.50, GBETRAG = 2.50 where ID_KA = 1010");
    EXPECT_EQ(writer.invoiceMembers(7, 2024, ChargeScope::Year, Today).summary(),
              QStringLiteral("1 Rechnung mit 1 Position erstellt."));
}

TEST_F(InvoiceWriterTest, ChargesIntoAnExistingInvoiceFollowItsPositions)
{
    // a goes onto a new invoice as position 1.
    const qint64 a = data.memberCharge(123, 2024, 1010, "1", "30");
    const InvoiceResult first = writer.invoiceCharges(InvoiceLevel::Member, 123, {a}, Today);
    const qint64 b = data.memberCharge(123, 2024, 2000, "1", "4.5");
    const qint64 hours = data.memberCharge(123, 2024, 6300, "1", "0", QStringLiteral("Z"));
    // b takes position 2 on the same invoice, 30 + 4.50 = 34.50; the hour charge at 0 only gets
    // the number, so one position is added.
    const InvoiceResult added = writer.addToInvoice(InvoiceLevel::Member, first.idRe, {b, hours});
    ASSERT_TRUE(added.written()) << added.message.toStdString();
    EXPECT_EQ(added.idRe, first.idRe);
    EXPECT_EQ(added.renr, first.renr);
    EXPECT_EQ(added.recipient, 123);
    EXPECT_EQ(added.positions, 1);
    EXPECT_EQ(added.total, money("34.50"));
    EXPECT_EQ(data.value("REPOS", "select REPOS from T_MG_SOLL where ID_SOLL = ?", {b}).toInt(), 2);
    EXPECT_EQ(data.chargeRenr(hours), first.renr);
}

// States E, O and B take more charges. S and Z refuse them, with a message naming the state, and
// the charge stays open with no position on that invoice. Each case gets a new empty invoice whose
// STATUS is set directly.
TEST_F(InvoiceWriterTest, OnlyALivingInvoiceTakesFurtherCharges)
{
    const struct {
        InvoiceLevel level;
        const char* state;
        bool takes;
    } cases[] = {
        {InvoiceLevel::Member, "E", true},  {InvoiceLevel::Member, "O", true},  {InvoiceLevel::Member, "B", true},
        {InvoiceLevel::Member, "S", false}, {InvoiceLevel::Member, "Z", false}, {InvoiceLevel::Club, "O", true},
        {InvoiceLevel::Club, "S", false},   {InvoiceLevel::Club, "Z", false},
    };
    for (const auto& c : cases) {
        const bool member = c.level == InvoiceLevel::Member;
        const InvoiceResult invoice = writer.writeEmptyInvoice(c.level, member ? 123 : 7, Today);
        ASSERT_TRUE(invoice.written());
        // The table is chosen by level: member headers are in T_VE_REKOPF, club headers in
        // T_VB_REKOPF.
        ExecuteIBSQL(db(), QStringLiteral("update %1 set STATUS = ? where ID_RE = ?").arg(QString::fromLatin1(member ? "T_VE_REKOPF" : "T_VB_REKOPF")),
                     {c.state, invoice.idRe});
        const qint64 charge = member ? data.memberCharge(123, 2024, 1010, "1", "30")
                                     : data.clubCharge(7, 2024, 1000, "1", "30");
        const InvoiceResult added = writer.addToInvoice(c.level, invoice.idRe, {charge});
        const QString renr = data.chargeRenr(charge, member ? QStringLiteral("T_MG_SOLL") : QStringLiteral("T_VE_SOLL"));
        if (c.takes) {
            EXPECT_TRUE(added.written()) << c.state << " " << added.message.toStdString();
            EXPECT_EQ(renr, invoice.renr) << c.state;
        } else {
            EXPECT_EQ(added.outcome, Outcome::Failed) << c.state;
            // S is named storniert, Z zurückgesetzt.
            EXPECT_TRUE(added.message.contains(c.state == QLatin1String("S") ? QStringLiteral("storniert")
                                                                              : QStringLiteral("zurückgesetzt")))
                << added.message.toStdString();
            EXPECT_TRUE(renr.isEmpty()) << c.state << ": the charge stays open";
            EXPECT_EQ(data.count(QStringLiteral("%1 where ID_RE = ?").arg(QString::fromLatin1(member ? "T_VE_REPOS" : "T_VB_REPOS")),
                                 {invoice.idRe}),
                      0);
        }
    }
}

// A charge of 0,00 alone writes no header; an empty invoice comes only from writeEmptyInvoice, as
// a draft with SUMME 0.
TEST_F(InvoiceWriterTest, AnEmptyInvoiceOnlyWhenAskedFor)
{
    const qint64 zero = data.memberCharge(123, 2024, 1010, "1", "0");
    EXPECT_EQ(writer.invoiceCharges(InvoiceLevel::Member, 123, {zero}, Today).outcome, Outcome::NothingToInvoice);
    EXPECT_EQ(data.count(QStringLiteral("T_VE_REKOPF")), 0);
    const InvoiceResult empty = writer.writeEmptyInvoice(InvoiceLevel::Member, 123, Today);
    ASSERT_TRUE(empty.written());
    EXPECT_EQ(empty.positions, 0);
    EXPECT_EQ(header(empty.idRe, "SUMME").toMoney(), Money());
    EXPECT_EQ(header(empty.idRe, "STATUS").toString(), QStringLiteral("E"));

    const InvoiceResult club = writer.writeEmptyInvoice(InvoiceLevel::Club, 7, Today);
    ASSERT_TRUE(club.written());
    EXPECT_EQ(club.renr, QStringLiteral("240000701"));
    // Member 999 does not exist, so the header cannot be written: a Header failure.
    const InvoiceResult nobody = writer.writeEmptyInvoice(InvoiceLevel::Member, 999, Today);
    EXPECT_EQ(nobody.failure, InvoiceFailure::Header);
    EXPECT_TRUE(nobody.message.startsWith(QStringLiteral("Rechnung konnte nicht angelegt werden")));
}

// Every new invoice bills the business year it was written for: the runs' year (also where they
// take open charges of earlier years), the year the member or club form's command was given in,
// else the invoice date's. The mail's "[JAHR]" reads it.
TEST_F(InvoiceWriterTest, EveryNewInvoiceCarriesTheYearItBills)
{
    // Runs write their year argument, 2024, into ABR_JAHR, though dated January 2025.
    // invoiceCharges and writeEmptyInvoice write a year passed to them, else the year of the date,
    // and addToInvoice leaves the header's value as it is.
    data.club(8);
    const QDate january(2025, 1, 10);
    // Reads ABR_JAHR from the level's header table, trimmed of padding.
    const auto billed = [&](InvoiceLevel level, int idRe) {
        return data.value(QStringLiteral("ABR_JAHR"),
                          QStringLiteral("select ABR_JAHR from %1 where ID_RE = ?").arg(invoiceTables(level).header), {idRe})
            .toString()
            .trimmed();
    };

    data.memberCharge(123, 2023, 1010, "1", "28"); // an earlier year's charge
    data.memberCharge(123, 2024, 1010, "1", "30");
    const InvoiceRunResult members = writer.invoiceMembers(7, 2024, ChargeScope::UpToYear, january);
    ASSERT_EQ(members.invoices(), 1);
    EXPECT_EQ(billed(InvoiceLevel::Member, members.results[0].idRe), QStringLiteral("2024"));
    // The member invoice bills 28 + 30 = 58,00, and [JAHR] shows its ABR_JAHR.
    EXPECT_EQ(SubstituteMailtext(QStringLiteral("anbei die Rechnung [JAHR] über [SUMME] EUR"),
                                 readMailTextValues(db(), InvoiceLevel::Member, members.results[0].idRe)),
              QStringLiteral("anbei die Rechnung 2024 über 58,00 EUR"));

    data.clubCharge(8, 2023, 1000, "1", "12");
    const InvoiceRunResult clubs = writer.invoiceClubs(2024, ChargeScope::UpToYear, january);
    ASSERT_EQ(clubs.invoices(), 1);
    // Only written results have an ID_RE to check.
    for (const InvoiceResult& r : clubs.results) {
        if (r.written()) {
            EXPECT_EQ(billed(InvoiceLevel::Club, r.idRe), QStringLiteral("2024"));
        }
    }

    const InvoiceResult given = writer.invoiceCharges(InvoiceLevel::Member, 123, {data.memberCharge(123, 2024, 2000, "1", "5")},
                                                      january, 2024);
    ASSERT_TRUE(given.written());
    EXPECT_EQ(billed(InvoiceLevel::Member, given.idRe), QStringLiteral("2024"));
    // No year is passed, so the date's year applies: 2025.
    const InvoiceResult dated = writer.invoiceCharges(InvoiceLevel::Club, 7, {data.clubCharge(7, 2024, 1000, "1", "5")}, january);
    ASSERT_TRUE(dated.written());
    EXPECT_EQ(billed(InvoiceLevel::Club, dated.idRe), QStringLiteral("2025"));
    // Year 2025 is passed with a date in 2024, and the passed year wins.
    const InvoiceResult empty = writer.writeEmptyInvoice(InvoiceLevel::Member, 123, QDate(2024, 12, 30), 2025);
    ASSERT_TRUE(empty.written());
    EXPECT_EQ(billed(InvoiceLevel::Member, empty.idRe), QStringLiteral("2025"));

    // Charges added to an invoice keep the year it bills.
    ExecuteIBSQL(db(), QStringLiteral("update T_VE_REKOPF set ABR_JAHR = '2024/25' where ID_RE = ?"), {given.idRe});
    // The header's year was set to 2024/25 directly; adding a 2025 charge leaves it unchanged.
    ASSERT_TRUE(writer.addToInvoice(InvoiceLevel::Member, given.idRe, {data.memberCharge(123, 2025, 2000, "1", "5")}).written());
    EXPECT_EQ(billed(InvoiceLevel::Member, given.idRe), QStringLiteral("2024/25"));
}

// b is given another number before the invoice is set to Z. The release touches only a, which
// still carries r's number, and returns 1.
TEST_F(InvoiceWriterTest, AResetReleasesOnlyChargesStillCarryingItsNumber)
{
    const qint64 a = data.memberCharge(123, 2024, 1010, "1", "30");
    const qint64 b = data.memberCharge(123, 2024, 2000, "1", "4");
    const InvoiceResult r = writer.invoiceCharges(InvoiceLevel::Member, 123, {a, b}, Today);
    ExecuteIBSQL(db(), "update T_MG_SOLL set RENR = 'ANDERE' where ID_SOLL = ?", {b}); // billed elsewhere meanwhile
    ExecuteIBSQL(db(), "update T_VE_REKOPF set STATUS = 'Z' where ID_RE = ?", {r.idRe});

    db::Transaction t(db());
    EXPECT_EQ(ReleaseInvoiceCharges(t, InvoiceLevel::Member, r.idRe), 1);
    t.commit();
    EXPECT_TRUE(data.chargeRenr(a).isEmpty());
    // REPOS is cleared along with RENR.
    EXPECT_TRUE(data.value("REPOS", "select REPOS from T_MG_SOLL where ID_SOLL = ?", {a}).isEmpty());
    EXPECT_EQ(data.chargeRenr(b), QStringLiteral("ANDERE"));

    // Released, the charge can be invoiced again, on a new number.
    const InvoiceResult again = writer.invoiceCharges(InvoiceLevel::Member, 123, {a}, Today);
    ASSERT_TRUE(again.written());
    // The reset invoice keeps 01, so the charge is billed again as 02.
    EXPECT_EQ(again.renr, QStringLiteral("240012302"));
}

// Before the reset, the missing hours (Z) and the hours with ZNR B carry the number as marks, and
// the carried hours (G) carry Umbuchung. ToReset releases every charge with the invoice's number
// and leaves the Umbuchung mark.
TEST_F(InvoiceWriterTest, AResetReleasesWorkHoursMarkedWithoutAmount)
{
    const qint64 fee = data.memberCharge(123, 2024, 1010, "1", "30");
    const qint64 missing = data.memberCharge(123, 2024, 6300, "3", "0", QStringLiteral("Z"));
    const qint64 paidOut = data.memberCharge(123, 2024, 6400, "-2", "0", QStringLiteral("B"));
    const qint64 carried = data.memberCharge(123, 2024, 6400, "-1", "0", QStringLiteral("G"));
    const InvoiceResult r = writer.invoiceCharges(InvoiceLevel::Member, 123, {fee, missing, paidOut, carried}, Today);
    ASSERT_TRUE(r.written());
    ASSERT_EQ(data.chargeRenr(missing), r.renr);
    ASSERT_EQ(data.chargeRenr(paidOut), r.renr);
    ASSERT_EQ(data.chargeRenr(carried), QStringLiteral("Umbuchung"));

    db::Transaction t(db());
    // The release happens in the caller's transaction and is read back after the commit.
    changeInvoiceState(t, InvoiceLevel::Member, r.idRe, InvoiceStateChange::ToReset);
    t.commit();
    EXPECT_TRUE(data.chargeRenr(fee).isEmpty());
    EXPECT_TRUE(data.chargeRenr(missing).isEmpty());
    EXPECT_TRUE(data.chargeRenr(paidOut).isEmpty());
    EXPECT_EQ(data.chargeRenr(carried), QStringLiteral("Umbuchung")) << "carried over, not billed on the invoice";

    // The federation's invoice to a club alike.
    const qint64 clubFee = data.clubCharge(7, 2024, 1000, "1", "30");
    // A club's hour charge at 0 is also marked with the number and released the same way.
    const qint64 clubHours = data.clubCharge(7, 2024, 6300, "4", "0");
    const InvoiceResult c = writer.invoiceCharges(InvoiceLevel::Club, 7, {clubFee, clubHours}, Today);
    ASSERT_TRUE(c.written());
    ASSERT_EQ(data.chargeRenr(clubHours, QStringLiteral("T_VE_SOLL")), c.renr);
    db::Transaction club(db());
    changeInvoiceState(club, InvoiceLevel::Club, c.idRe, InvoiceStateChange::ToReset);
    club.commit();
    EXPECT_TRUE(data.chargeRenr(clubFee, QStringLiteral("T_VE_SOLL")).isEmpty());
    EXPECT_TRUE(data.chargeRenr(clubHours, QStringLiteral("T_VE_SOLL")).isEmpty());
}

// P_RESET_RE_1KA_FROM_MGSOLL takes only the charge key and releases it only when its invoice is in
// Z; a draft's charge keeps its number.
TEST_F(InvoiceWriterTest, TheOneArgumentResetNeedsAResetInvoice)
{
    const qint64 a = data.memberCharge(123, 2024, 1010, "1", "30");
    const InvoiceResult r = writer.invoiceCharges(InvoiceLevel::Member, 123, {a}, Today);
    ExecuteIBSQL(db(), "execute procedure P_RESET_RE_1KA_FROM_MGSOLL(?)", {a});
    EXPECT_EQ(data.chargeRenr(a), r.renr); // a draft keeps its charges
    ExecuteIBSQL(db(), "update T_VE_REKOPF set STATUS = 'Z' where ID_RE = ?", {r.idRe});
    ExecuteIBSQL(db(), "execute procedure P_RESET_RE_1KA_FROM_MGSOLL(?)", {a});
    EXPECT_TRUE(data.chargeRenr(a).isEmpty());

    const qint64 c = data.clubCharge(7, 2024, 1000, "1", "30");
    const InvoiceResult club = writer.invoiceCharges(InvoiceLevel::Club, 7, {c}, Today);
    ASSERT_TRUE(club.written());
    ExecuteIBSQL(db(), "update T_VB_REKOPF set STATUS = 'Z' where ID_RE = ?", {club.idRe});
    // The club-level procedure follows the same rule, on T_VE_SOLL.
    ExecuteIBSQL(db(), "execute procedure P_RESET_RE_1KA_FROM_VESOLL(?)", {c});
    EXPECT_TRUE(data.chargeRenr(c, QStringLiteral("T_VE_SOLL")).isEmpty());
}

// PlanInvoice sorts each charge into positions, work-hour marks, carry-overs, already invoiced, or
// none of these; an invoice is needed only when there is a position. At club level, quantity ×
// price decides: 3 × 2 is a position though the stored total is 0, and price 0 gives none though
// the total is 5. ZNR ' G ' counts as G, and a charge with RENR but no amount is not reported as
// invoiced.
TEST(InvoiceChargeRules, PlanTable)
{
    using L = InvoiceLevel;
    const auto charge = [](qint64 id, int ka, const char* q, const char* p, const char* total, const char* renr = "",
                           const char* znr = "") {
        // Builds a charge from key, cost type, quantity, price, stored total, RENR and ZNR.
        return InvoiceCharge{id, ka, money(q), money(p), money(total), QString::fromLatin1(renr), QString::fromLatin1(znr)};
    };
    const struct {
        const char* name;
        L level;
        InvoiceCharge charge;
        bool position, mark, carry, already;
    } cases[] = {
        {"open with amount", L::Member, charge(1, 1010, "1", "30", "30"), true, false, false, false},
        {"amount 0", L::Member, charge(2, 1010, "1", "0", "0"), false, false, false, false},
        {"quantity 0", L::Member, charge(3, 1010, "0", "30", "0"), false, false, false, false},
        {"invoiced", L::Member, charge(4, 1010, "1", "30", "30", "2400123"), false, false, false, true},
        {"invoiced without amount", L::Member, charge(5, 1010, "1", "0", "0", "2400123"), false, false, false, false},
        {"missing hours", L::Member, charge(6, 6300, "2", "10", "20", "", "Z"), true, false, false, false},
        {"missing hours at 0", L::Member, charge(7, 6300, "2", "0", "0", "", "Z"), false, true, false, false},
        {"paid surplus hours", L::Member, charge(8, 6400, "-2", "10", "-20", "", "B"), true, false, false, false},
        {"carried hours", L::Member, charge(9, 6400, "-2", "0", "0", "", "G"), false, false, true, false},
        {"carried hours with amount", L::Member, charge(10, 6400, "-2", "-5", "10", "", " G "), false, false, true, false},
        {"hours without quantity", L::Member, charge(11, 6400, "0", "5", "0", "", "G"), false, false, false, false},
        {"carried already", L::Member, charge(12, 6400, "-2", "0", "0", "Umbuchung", "G"), false, false, false, false},
        {"club: product counts", L::Club, charge(13, 1000, "3", "2", "0"), true, false, false, false},
        {"club: no price", L::Club, charge(14, 1000, "3", "0", "5"), false, false, false, false},
        {"club: work hours", L::Club, charge(15, 6300, "3", "0", "0", "", "G"), false, true, false, false},
        {"club: invoiced", L::Club, charge(16, 1000, "3", "2", "6", "2400007"), false, false, false, true},
    };
    for (const auto& c : cases) {
        const InvoicePlan plan = PlanInvoice(c.level, {c.charge});
        EXPECT_EQ(plan.positions.contains(c.charge.idSoll), c.position) << c.name;
        EXPECT_EQ(plan.workHourMarks.contains(c.charge.idSoll), c.mark) << c.name;
        EXPECT_EQ(plan.carryOvers.contains(c.charge.idSoll), c.carry) << c.name;
        EXPECT_EQ(plan.alreadyInvoiced.contains(c.charge.idSoll), c.already) << c.name;
        // needsInvoice follows the position column alone.
        EXPECT_EQ(plan.needsInvoice(), c.position) << c.name;
    }
}

// In the table's rows, Number failures do not stop a run. A database failure stops a member run of
// scope Year but not of UpToYear, position failures stop member runs in both scopes, and club runs
// stop on database failures in both scopes.
TEST(InvoiceRunPolicy, WhichFailuresStopARun)
{
    using L = InvoiceLevel;
    using S = ChargeScope;
    using F = InvoiceFailure;
    const struct {
        L level;
        S scope;
        F failure;
        bool stops;
    } cases[] = {
        {L::Member, S::Year, F::Number, false},   {L::Member, S::Year, F::Header, true},
        {L::Member, S::Year, F::Position, true},  {L::Member, S::Year, F::Database, true},
        {L::Member, S::UpToYear, F::Database, false}, {L::Member, S::UpToYear, F::Position, true},
        {L::Club, S::Year, F::Database, true},    {L::Club, S::UpToYear, F::Database, true},
        {L::Club, S::Year, F::Number, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FailureStopsRun(c.level, c.scope, c.failure), c.stops)
            << int(c.level) << int(c.scope) << int(c.failure);
}

} // namespace
} // namespace qel
