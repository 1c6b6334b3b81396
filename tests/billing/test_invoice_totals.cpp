// The header-total rule, one case table for the program's rule and both totals procedures, and
// the position total on the exact decimal.

#include "BillingTestSupport.h"

#include "billing/InvoiceTotals.h"
#include "billing/InvoiceRelease.h"
#include "billing/InvoiceWriter.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

namespace qel {
namespace {

using test::money;

// One invoice position as decimal strings: its total and the amount paid on it, both turned into
// Money by money().
struct Position {
    const char* total;
    const char* paid;
};

// One row of the table that the C++ rule and both database totals procedures must all meet: level,
// current status, positions, the two reminder fees and what was paid of each, and the expected
// SUMME, OSUMME and status. Fees default to 0 and the expected status to O.
struct TotalsCase {
    const char* name;
    InvoiceLevel level;
    const char* status; // nullptr: NULL in the database
    std::vector<Position> positions;
    const char* fee1 = "0";
    const char* fee2 = "0";
    const char* feePaid1 = "0";
    const char* feePaid2 = "0";
    const char* summe = "0";
    const char* osumme = "0";
    const char* expectedStatus = "O";
};

// Built once as a function-local static and returned by reference, so both tests walk the very
// same rows.
const std::vector<TotalsCase>& totalsCases()
{
    using L = InvoiceLevel;
    // Read "0.10 left is paid" as: total 10.00 less 9.90 paid leaves OSUMME 0.10, which gives B,
    // while 0.11 left stays O; overpaying by 0.10 or 0.11 splits the same way. Unpaid reminder
    // fees add to OSUMME: 20.00 paid in full plus 2.50 and 5.00 gives 7.50 open. E, S and Z are
    // kept whatever is owed, and no positions at all gives B.
    static const std::vector<TotalsCase> cases = {
        {"open, unpaid", L::Member, "O", {{"10.00", "0"}, {"5.50", "0"}}, "0", "0", "0", "0", "15.50", "15.50", "O"},
        {"0.10 left is paid", L::Member, "O", {{"10.00", "9.90"}}, "0", "0", "0", "0", "10.00", "0.10", "B"},
        {"0.11 left is open", L::Member, "O", {{"10.00", "9.89"}}, "0", "0", "0", "0", "10.00", "0.11", "O"},
        {"0.10 overpaid is paid", L::Member, "O", {{"10.00", "10.10"}}, "0", "0", "0", "0", "10.00", "-0.10", "B"},
        {"0.11 overpaid is open", L::Member, "O", {{"10.00", "10.11"}}, "0", "0", "0", "0", "10.00", "-0.11", "O"},
        {"paid becomes open again", L::Member, "B", {{"10.00", "5.00"}}, "0", "0", "0", "0", "10.00", "5.00", "O"},
        {"member draft kept", L::Member, "E", {{"10.00", "10.00"}}, "0", "0", "0", "0", "10.00", "0", "E"},
        {"member cancelled kept", L::Member, "S", {{"10.00", "0"}}, "0", "0", "0", "0", "10.00", "10.00", "S"},
        {"member reset kept", L::Member, "Z", {{"10.00", "10.00"}}, "0", "0", "0", "0", "10.00", "0", "Z"},
        {"reminder fees are open", L::Member, "O", {{"20.00", "20.00"}}, "2.50", "5.00", "0", "0", "20.00", "7.50", "O"},
        {"reminder fees paid", L::Member, "O", {{"20.00", "20.00"}}, "2.50", "5.00", "2.50", "5.00", "20.00", "0", "B"},
        {"no positions", L::Member, "O", {}, "0", "0", "0", "0", "0", "0", "B"},
        {"no state yet", L::Member, nullptr, {{"3.33", "0"}}, "0", "0", "0", "0", "3.33", "3.33", "O"},
        {"club reset kept though paid", L::Club, "Z", {{"10.00", "10.00"}}, "0", "0", "0", "0", "10.00", "0", "Z"},
        {"club reset kept though owing", L::Club, "Z", {{"10.00", "0"}}, "0", "0", "0", "0", "10.00", "10.00", "Z"},
        {"club draft kept", L::Club, "E", {{"10.00", "10.00"}}, "0", "0", "0", "0", "10.00", "0", "E"},
        {"club cancelled kept", L::Club, "S", {{"10.00", "10.00"}}, "0", "0", "0", "0", "10.00", "0", "S"},
        {"club open paid", L::Club, "O", {{"7.77", "7.70"}, {"1.00", "1.00"}}, "0", "0", "0", "0", "8.77", "0.07", "B"},
    };
    return cases;
}

// Maps a case onto the rule's input. A null status becomes a null QString, and positionTotals and
// paid are filled in step, so index i is the same position in both.
InvoiceTotalsInput input(const TotalsCase& c)
{
    InvoiceTotalsInput in;
    in.status = c.status ? QString::fromLatin1(c.status) : QString();
    for (const Position& p : c.positions) {
        in.positionTotals << money(p.total);
        in.paid << money(p.paid);
    }
    in.reminderFee1 = money(c.fee1);
    in.reminderFee2 = money(c.fee2);
    in.reminderPaid1 = money(c.feePaid1);
    in.reminderPaid2 = money(c.feePaid2);
    return in;
}

// The expected triple, in the order SUMME, OSUMME, status.
InvoiceTotals expected(const TotalsCase& c)
{
    return {money(c.summe), money(c.osumme), QString::fromLatin1(c.expectedStatus)};
}

TEST(InvoiceTotalsRule, CaseTable)
{
    // Each failure names its row, so one run reports every row that breaks.
    for (const TotalsCase& c : totalsCases())
        EXPECT_EQ(ComputeInvoiceTotals(input(c)), expected(c)) << c.name;
}

class InvoiceTotalsProcedureTest : public test::DatabaseTest {};

// Writes each case's header and positions straight into the level's tables, runs
// RecomputeInvoiceTotals in the same transaction and reads the header back, so the procedure works
// on exactly the rows the case wrote.
TEST_F(InvoiceTotalsProcedureTest, BothProceduresFollowTheSameCaseTable)
{
    // Counts up per case, so each case gets its own ID_RE and RENR and never meets the rows of an
    // earlier case.
    int idRe = 0;
    for (const TotalsCase& c : totalsCases()) {
        ++idRe;
        const InvoiceTables& tables = invoiceTables(c.level);
        db::Transaction t(db());
        db::Statement(t, QStringLiteral("insert into %1 (ID_RE, RENR, STATUS, MAHN1GEB, MAHN2GEB, MAHN1BEZ, MAHN2BEZ) "
                                        "values (?, ?, ?, ?, ?, ?, ?)")
                             .arg(tables.header))
            .execute({idRe, QString::number(idRe), c.status ? Value(QString::fromLatin1(c.status)) : Value(),
                      money(c.fee1), money(c.fee2), money(c.feePaid1), money(c.feePaid2)});
        // Positions are numbered 1, 2, ... in the case's order.
        int pos = 0;
        for (const Position& p : c.positions)
            db::Statement(t, QStringLiteral("insert into %1 (ID_RE, POS, ID_SOLL, GBETRAG, BEZAHLT) values (?, ?, -1, ?, ?)")
                                 .arg(tables.positions))
                .execute({idRe, ++pos, money(p.total), money(p.paid)});
        RecomputeInvoiceTotals(t, c.level, idRe);
        db::Statement read(t, QStringLiteral("select SUMME, OSUMME, STATUS from %1 where ID_RE = ?").arg(tables.header));
        db::ResultSet row = read.open({idRe});
        ASSERT_TRUE(row.next()) << c.name;
        // The message also names tables.totals, the level's procedure, so a failing row shows
        // which of the two procedures broke it.
        EXPECT_EQ((InvoiceTotals{row.value(0).toMoney(), row.value(1).toMoney(), row.value(2).toString()}), expected(c))
            << c.name << " / " << tables.totals.toStdString();
    }
}

// Each product is rounded once, to cents, half away from zero. 2.675 gives 2.68, which binary
// floating point would round down, and 1234.5678 × 0.9999 = 1234.44434322 gives 1234.44.
TEST(PositionTotal, IsTheExactProductRoundedHalfAwayFromZero)
{
    const struct {
        const char* quantity;
        const char* price;
        const char* total;
    } cases[] = {
        {"1", "12.344", "12.34"},   {"1", "12.345", "12.35"}, {"1", "12.3445", "12.34"}, {"1", "0.125", "0.13"},
        {"1", "2.675", "2.68"},     {"1", "-0.005", "-0.01"}, {"3", "0.3333", "1.00"},   {"2.5", "1.99", "4.98"},
        {"1.5", "0.0033", "0.00"}, // 0.00495: no double rounding through four decimals
        {"-5", "12.5", "-62.50"},   {"0", "99", "0"},         {"1234.5678", "0.9999", "1234.44"},
    };
    // Each failure names its two factors.
    for (const auto& c : cases)
        EXPECT_EQ(PositionTotal(money(c.quantity), money(c.price)), money(c.total)) << c.quantity << " x " << c.price;
}

} // namespace
} // namespace qel
