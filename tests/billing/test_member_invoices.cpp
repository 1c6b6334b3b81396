// A member's invoices: the filter buttons of the invoice page, the reminder selection with both
// reminder periods, and the debit rows for the transfer list (payer by the invoice's member,
// the IBAN, the mandate reference, half-yearly amounts in whole cents).

#include "BillingTestSupport.h"

#include "billing/InvoiceWriter.h"
#include "billing/MemberInvoices.h"
#include "foundation/db/Transaction.h"
#include "foundation/app/UnitOfWork.h"

#include <algorithm>

namespace qel {
namespace {

using test::money;

// Checks how a member's invoices are selected, reminded and drawn by direct debit, against a test
// database and through two pure rules. The MemberInvoices fixture makes club 7 with members 123
// and 124 (member numbers 17 and 18). It writes four one-position invoices for member 123, priced
// 10, 20, 30 and 40, and keeps their keys in ids in that order. Each test then rewrites header
// columns through set before it queries. MemberDebitRows builds on it with bank details for club
// and member and opens all four invoices at 100.01. The reminder rule and the debit amount are
// also checked directly, without a database.
const QDate Today(2024, 3, 15);

// The second member, 124, is in the same club but owns no invoice, so any query that returns rows
// for it shows invoices leaking from one member to another.
class MemberInvoices : public test::DatabaseTest {
protected:
    MemberInvoices()
    {
        data.club(7);
        data.member(123, 7, 17);
        data.member(124, 7, 18);
        // The loop writes one invoice per price at InvoiceLevel::Member, dated Today, so ids[0]
        // holds the 10 invoice and ids[3] the 40 invoice; later tests rely on ids[0] having a
        // single position of 10.00.
        InvoiceWriter writer(db(), test::keyNumbering());
        for (const char* price : {"10", "20", "30", "40"})
            ids << writer.invoiceCharges(InvoiceLevel::Member, 123, {data.memberCharge(123, 2024, 1010, "1", price)}, Today).idRe;
    }

    // Updates T_VE_REKOPF for one invoice. The key is appended after the caller's parameters
    // because the where clause's placeholder comes last, so assignments must hold exactly as many
    // ? as params has values. For example, set(ids[1], "DRUCKDATUM = ?, ZAHLZIEL = ?", {d1, d2})
    // binds d1, d2 and then ids[1]; empty params suits assignments made only of literals.
    void set(qint64 idRe, const QString& assignments, const db::Params& params)
    {
        // Copied because params is a const reference and the key has to be appended to it.
        db::Params all = params;
        all.push_back(idRe);
        ExecuteIBSQL(db(), QStringLiteral("update T_VE_REKOPF set ") + assignments + QStringLiteral(" where ID_RE = ?"), all);
    }

    // Opens the generated SQL with its own parameters inside a read unit of work and returns each
    // row's ID_RE, sorted ascending, so the check does not depend on the query's order. Expected
    // lists are built in ids order, which matches only while keys grow in creation order.
    QList<qint64> rows(const InvoiceListQuery& query)
    {
        QList<qint64> found = UnitOfWork::read(db(), [&](db::Transaction& t) {
            QList<qint64> keys;
            db::Statement select(t, query.sql);
            db::ResultSet r = select.open(query.params);
            while (r.next())
                keys << r.value(QStringLiteral("ID_RE")).toInt64();
            return keys;
        });
        std::sort(found.begin(), found.end());
        return found;
    }

    // Bound to the fixture's database; it is declared before ids, and both exist before the
    // constructor body uses them.
    test::BillingData data{db()};
    QList<qint64> ids;
};

TEST_F(MemberInvoices, FilterButtonsSelectTheRightInvoices)
{
    // 0: draft; 1: printed 2024, due 2025, open; 2: printed 2023, due 2024, paid; 3: printed 2024, cancelled.
    set(ids[1], QStringLiteral("STATUS = 'O', DRUCKDATUM = ?, ZAHLZIEL = ?"), {QDate(2024, 2, 1), QDate(2025, 1, 10)});
    set(ids[2], QStringLiteral("STATUS = 'B', DRUCKDATUM = ?, ZAHLZIEL = ?, OSUMME = 0"), {QDate(2023, 12, 1), QDate(2024, 1, 10)});
    set(ids[3], QStringLiteral("STATUS = 'S', DRUCKDATUM = ?, ZAHLZIEL = ?"), {QDate(2024, 2, 1), QDate(2024, 3, 1)});

    struct Case {
        const char* name;
        InvoicePageFilter filter;
        QList<int> expected; // indexes into ids
    };
    // Traced: DD keeps ids[1] and ids[3], both printed 2024-02-01; ZD keeps ids[2] (due
    // 2024-01-10) and ids[3] (due 2024-03-01); both flags together leave only their common ids[3].
    // With .all set, the other flags and the year have no effect.
    const QList<Case> cases = {
        {"none", {}, {0, 1, 2, 3}},
        {"All", {.all = true, .printedInYear = true, .openOnly = true, .year = 2024}, {0, 1, 2, 3}},
        {"DD", {.printedInYear = true, .year = 2024}, {1, 3}},
        {"ZD", {.dueInYear = true, .year = 2024}, {2, 3}},
        {"DD and ZD", {.printedInYear = true, .dueInYear = true, .year = 2024}, {3}},
        // OP alone decides, and leaves the cancelled invoice out.
        {"OP", {.printedInYear = true, .openOnly = true, .year = 2023}, {1}},
    };
    for (const Case& c : cases) {
        QList<qint64> expected;
        for (int i : c.expected)
            expected << ids[i];
        // Club 7 and member 123 are passed separately; the case name is streamed so that a failure
        // names its case.
        EXPECT_EQ(rows(memberInvoicesQuery(7, 123, c.filter)), expected) << c.name;
    }
    // Another club's member number or another member shows nothing of this member.
    EXPECT_TRUE(rows(memberInvoicesQuery(8, 123, {})).isEmpty());
    // Same club, but member 124 owns none of the four invoices.
    EXPECT_TRUE(rows(memberInvoicesQuery(7, 124, {})).isEmpty());
}

// Each candidate lists the status, the due date, the date of the first reminder (empty if none)
// and the two periods in days. By these cases a stage is due only once today lies strictly after
// the due date plus its period: 2024-03-01 plus 14 is 2024-03-15, so the 15th is not due and the
// 16th is. The second stage also counts from the due date: 03-01 plus 28 is 03-29, so the 30th is
// due, whereas counting from the first reminder of 03-20 would give 04-17.
TEST(ReminderRule, BothPeriodsCountFromTheDueDate)
{
    const QDate due(2024, 3, 1);
    struct Case {
        ReminderStage stage;
        ReminderCandidate invoice;
        QDate today;
        bool due;
    };
    // Periods of 0 make a first reminder due the day after the due date. Statuses E and B get no
    // first reminder and S gets no second one. A first reminder already sent blocks another first
    // one, and a second reminder needs a first.
    const QList<Case> cases = {
        // First reminder: MAHNFRIST1 = 14 days after the due date, no first reminder yet.
        {ReminderStage::First, {"O", due, {}, 14, 28}, QDate(2024, 3, 15), false},
        {ReminderStage::First, {"O", due, {}, 14, 28}, QDate(2024, 3, 16), true},
        {ReminderStage::First, {"O", due, QDate(2024, 3, 20), 14, 28}, QDate(2024, 4, 1), false},
        {ReminderStage::First, {"E", due, {}, 14, 28}, QDate(2024, 4, 1), false},
        {ReminderStage::First, {"B", due, {}, 14, 28}, QDate(2024, 4, 1), false},
        {ReminderStage::First, {"O", due, {}, 0, 0}, QDate(2024, 3, 2), true},
        // Second reminder: MAHNFRIST2 = 28 days after the due date, after the first reminder.
        {ReminderStage::Second, {"O", due, QDate(2024, 3, 20), 14, 28}, QDate(2024, 3, 29), false},
        {ReminderStage::Second, {"O", due, QDate(2024, 3, 20), 14, 28}, QDate(2024, 3, 30), true},
        {ReminderStage::Second, {"O", due, {}, 14, 28}, QDate(2024, 4, 30), false},
        {ReminderStage::Second, {"S", due, QDate(2024, 3, 20), 14, 28}, QDate(2024, 4, 30), false},
    };
    // A failing case prints its stage as a number and its date in ISO form.
    for (const Case& c : cases)
        EXPECT_EQ(dueForReminder(c.stage, c.invoice, c.today), c.due)
            << int(c.stage) << " " << c.today.toString(Qt::ISODate).toStdString();
}

// Only 2024 gets periods (14 and 28) from T_ABRVORG_VE; ids[3], redated to 2023, falls back to 0
// and 0. Traced: on 2024-03-10 only ids[3] is past its due date plus 0. On 03-16, ids[0] is also
// past 03-01 plus 14, while ids[1] already has its first reminder and ids[2] is paid. For the
// second stage only ids[1] has a first reminder, and it becomes due after 03-29.
TEST_F(MemberInvoices, ReminderSelectionReadsThePeriodsOfTheInvoiceYear)
{
    ExecuteIBSQL(db(), QStringLiteral("insert into T_ABRVORG_VE (ID_VE, JAHR, MAHNFRIST1, MAHNFRIST2) values (7, 2024, 14, 28)"));
    // An invoice of 2023 has no settings of its year: both periods are 0 days.
    ExecuteIBSQL(db(), QStringLiteral("update T_VE_REKOPF set DATUM = ? where ID_RE = ?"), {QDate(2023, 12, 1), ids[3]});
    // All four invoices are opened with the same dates first and then varied, so each differs from
    // ids[0] in one column only.
    for (qint64 id : ids)
        set(id, QStringLiteral("STATUS = 'O', DRUCKDATUM = ?, ZAHLZIEL = ?"), {Today, QDate(2024, 3, 1)});
    set(ids[1], QStringLiteral("MDAT1 = ?"), {QDate(2024, 3, 20)});
    set(ids[2], QStringLiteral("STATUS = 'B'"), {});

    const auto due = [&](ReminderStage stage, const QDate& today) {
        // Member 123 of club 7.
        return memberInvoicesDueForReminder(db(), 123, 7, false, stage, today);
    };
    EXPECT_EQ(due(ReminderStage::First, QDate(2024, 3, 10)), (QList<qint64>{ids[3]}));
    EXPECT_EQ(due(ReminderStage::First, QDate(2024, 3, 16)), (QList<qint64>{ids[0], ids[3]}));
    EXPECT_TRUE(due(ReminderStage::Second, QDate(2024, 3, 29)).isEmpty());
    EXPECT_EQ(due(ReminderStage::Second, QDate(2024, 3, 30)), (QList<qint64>{ids[1]}));
}

// While nothing is paid, half-yearly draws half the total, and the odd half cent goes to the first
// draw: 100.01 halves to 50.005 and is drawn as 50.01. Once paid, the open amount is drawn as it
// stands (50.00), not halved again. A fee that lifts the open amount to 12.50 above the total of
// 10 still yields half the total, 5.00, while yearly draws the whole 12.50. A negative total
// halves as well: -20 gives -10.
TEST(DebitAmount, HalfYearlyDrawsHalfTheTotalThenTheRest)
{
    const struct {
        const char *summe, *osumme;
        bool halfYearly, paid;
        const char* drawn;
    } cases[] = {
        {"100.01", "100.01", true, false, "50.01"},
        {"100.01", "50.00", true, true, "50.00"},
        {"100.01", "100.01", false, false, "100.01"},
        {"10", "12.50", true, false, "5.00"}, // a reminder fee, nothing paid: still the first half
        {"10", "12.50", false, false, "12.50"},
        {"-20", "-20", true, false, "-10"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(debitAmount(money(c.summe), money(c.osumme), c.halfYearly, c.paid), money(c.drawn))
            << c.summe << " " << c.osumme << " " << c.halfYearly << " " << c.paid;
}

// Gives club 7 a bank account, makes member 123 a yearly direct-debit payer with a mandate, and
// opens all four invoices at 100.01, printed Today, so every debit row starts from the same open
// amount.
class MemberDebitRows : public MemberInvoices {
protected:
    MemberDebitRows()
    {
        ExecuteIBSQL(db(), QStringLiteral("update T_VEREINE set IBAN = 'DE02120300000000202051', BIC = 'BYLADEM1001', "
                                          "BANK = 'Testbank' where ID_VE = 7"));
        account(123, "Lastschrift", "J", "MREF-123");
        for (qint64 id : ids)
            set(id, QStringLiteral("STATUS = 'O', DRUCKDATUM = ?, SUMME = 100.01, OSUMME = 100.01"), {Today});
    }

    // Writes the payment kind into ZAHLART and the mode into ZAHLUNGSMODUS, together with a fixed
    // account and SEPA date. An empty mandate is written as null, not as text, which is how the
    // half-yearly case below ends up with no mandate. kind is read as UTF-8 because "Überweisung"
    // arrives as a UTF-8 literal.
    void account(int idMg, const char* kind, const char* mode, const char* mandate)
    {
        ExecuteIBSQL(db(), QStringLiteral("update T_MITGL set ZAHLART = ?, ZAHLUNGSMODUS = ?, MANDATS_REF = ?, "
                                          "IBAN = 'DE89370400440532013000', BIC = 'COBADEFFXXX', KTO = '532013000', "
                                          "BLZ = '37040044', SEPA_DATUM = ? where ID_MG = ?"),
                     {QString::fromUtf8(kind), QString::fromLatin1(mode),
                      *mandate ? Value(QString::fromLatin1(mandate)) : Value(), QDate(2020, 1, 1), idMg});
    }

    // Reads club 7's payee and builds the row for one invoice in a fresh read unit of work, so
    // each call reflects the member's account as it stands at that moment.
    MemberDebit debit(qint64 idRe)
    {
        return UnitOfWork::read(db(), [&](db::Transaction& t) {
            const std::optional<DebitPayee> payee = readDebitPayee(t, 7);
            EXPECT_TRUE(payee.has_value());
            return memberDebitRow(t, *payee, idRe);
        });
    }
};

TEST_F(MemberDebitRows, YearlyAndHalfYearlyRowsOfTheInvoicesMember)
{
    // Yearly, the whole open 100.01 is drawn, with the member's mandate and the invoice number in
    // the purpose.
    MemberDebit yearly = debit(ids[0]);
    ASSERT_EQ(yearly.outcome, MemberDebit::Outcome::Row);
    EXPECT_EQ(yearly.row.fBetrag, money("100.01"));
    EXPECT_EQ(yearly.row.sIBAN_Z, QStringLiteral("DE89370400440532013000"));
    EXPECT_EQ(yearly.row.sMandant_ID, QStringLiteral("MREF-123"));
    EXPECT_EQ(yearly.row.sZahlPfl, QStringLiteral("Müller Jörg"));
    EXPECT_EQ(yearly.row.sEmpf, QStringLiteral("Kleingärtnerverein 7 e.V."));
    EXPECT_EQ(yearly.row.sVZweck, QStringLiteral("Rechn. ") + yearly.renr);
    EXPECT_EQ(yearly.row.ID_RE, ids[0]);

    // Half-yearly: 50.01 first; once that is paid the open 50.00, never halved again.
    account(123, "Lastschrift", "H", "");
    // Mode H with an empty mandate: half of 100.01 is drawn as 50.01, and member number 17 fills
    // the mandate field.
    MemberDebit first = debit(ids[0]);
    EXPECT_EQ(first.row.fBetrag, money("50.01"));
    EXPECT_EQ(first.row.sMandant_ID, QStringLiteral("17")) << "the member number stands in for a missing mandate";
    // The paid amount goes on the position and the lowered open amount on the header; with both in
    // place, the draw is the open 50.00.
    ExecuteIBSQL(db(), QStringLiteral("update T_VE_REPOS set BEZAHLT = 50.01 where ID_RE = ?"), {ids[0]});
    set(ids[0], QStringLiteral("OSUMME = 50.00"), {});
    EXPECT_EQ(debit(ids[0]).row.fBetrag, money("50.00"));

    // A member paying by transfer is drawn the whole open amount.
    account(123, "Überweisung", "H", "MREF-123");
    // ids[1] is untouched by the payment above, and paying by transfer overrides mode H.
    EXPECT_EQ(debit(ids[1]).row.fBetrag, money("100.01"));

    // The rows go to the transfer list with the invoice key.
    UnitOfWork::run(db(), [&](db::Transaction& t) {
        // An empty result means no error. yearly and first were captured before the account
        // changed, so both rows still carry ids[0].
        EXPECT_EQ(CreateSEPAUeberW(t, yearly.row, TransferLevel::Club), QString());
        EXPECT_EQ(CreateSEPAUeberW(t, first.row, TransferLevel::Club), QString());
    });
    EXPECT_EQ(data.count(QStringLiteral("T_UEBWLIST where ID_RE = ?"), {ids[0]}), 2);
    // 100.01 plus 50.01 makes 150.02.
    EXPECT_EQ(data.value(QStringLiteral("S"), QStringLiteral("select sum(BETRAG) as S from T_UEBWLIST")).toMoney(),
              money("150.02"));
}

// A reminder fee raises the open amount above the total without anything being paid: the
// half-yearly debit still draws the first half of the total; once that half is paid, the rest
// that is open, fee included.
TEST_F(MemberDebitRows, AReminderFeeLeavesTheFirstHalfOfAHalfYearlyDebit)
{
    // Traced: with no fee, open is 10.00 and half, 5.00, is drawn. A 2.50 fee makes 12.50 open and
    // still draws 5.00. With the fee paid, open is back at 10.00 and 5.00 is drawn. With 5.00 paid
    // on the position and the fee open, 7.50 remains and is drawn whole.
    account(123, "Lastschrift", "H", "MREF-123");
    const qint64 id = ids[0]; // one position of 10.00
    const struct {
        const char* name;
        const char *fee, *feePaid, *paidOnPosition;
        const char *open, *drawn;
    } cases[] = {
        {"no fee, nothing paid", "0", "0", "0", "10.00", "5.00"},
        {"fee, nothing paid", "2.50", "0", "0", "12.50", "5.00"},
        {"fee paid, nothing of the total", "2.50", "2.50", "0", "10.00", "5.00"},
        {"first half paid, fee open", "2.50", "0", "5.00", "7.50", "7.50"},
    };
    // Each case first resets the position's paid amount and the fee columns and then lets
    // P_SET_MAHNGEB_MG set fee 1, so no case inherits the fee of the one before.
    for (const auto& c : cases) {
        ExecuteIBSQL(db(), QStringLiteral("update T_VE_REPOS set BEZAHLT = ? where ID_RE = ?"), {money(c.paidOnPosition), id});
        set(id, QStringLiteral("MAHN1GEB = 0, MAHN1BEZ = ?"), {money(c.feePaid)});
        ExecuteIBSQL(db(), QStringLiteral("execute procedure P_SET_MAHNGEB_MG(?, 1, ?, '4900')"), {id, money(c.fee)});
        // The open amount left by the procedure is checked before drawing, so that a wrong draw
        // cannot come from a wrong setup.
        ASSERT_EQ(data.value(QStringLiteral("O"), QStringLiteral("select OSUMME as O from T_VE_REKOPF where ID_RE = ?"), {id})
                      .toMoney(),
                  money(c.open))
            << c.name;
        const MemberDebit row = debit(id);
        ASSERT_EQ(row.outcome, MemberDebit::Outcome::Row) << c.name;
        EXPECT_EQ(row.row.fBetrag, money(c.drawn)) << c.name;
    }
}

TEST_F(MemberDebitRows, NoRowWithoutIbanOrForAnInvoiceNotOpen)
{
    // Another member with the same name and an account never pays for this one.
    account(124, "Lastschrift", "J", "MREF-124");
    // With member 123's IBAN null, the invoice's own member has no account, and member 124's
    // account is not used in its place.
    ExecuteIBSQL(db(), QStringLiteral("update T_MITGL set IBAN = null where ID_MG = 123"));
    EXPECT_EQ(debit(ids[0]).outcome, MemberDebit::Outcome::NoAccount);

    account(123, "Lastschrift", "J", "MREF-123");
    set(ids[1], QStringLiteral("DRUCKDATUM = null"), {});
    set(ids[2], QStringLiteral("STATUS = 'B'"), {});
    // ids[1] has lost its print date and ids[2] is paid, so both give NotOpen; ids[3], still
    // printed and open, gives a row.
    EXPECT_EQ(debit(ids[1]).outcome, MemberDebit::Outcome::NotOpen);
    EXPECT_EQ(debit(ids[2]).outcome, MemberDebit::Outcome::NotOpen);
    EXPECT_EQ(debit(ids[3]).outcome, MemberDebit::Outcome::Row);
}

// An overpaid invoice stays open with an open amount below 0, one paid exactly has 0 left: no
// row draws it, yearly or half-yearly.
TEST_F(MemberDebitRows, NoRowForAnInvoiceWithNothingLeftToDraw)
{
    // Cases traced: 30 paid on the 10.00 position leaves -20, and 10 paid leaves 0; each is tried
    // yearly (J) and half-yearly (H).
    const qint64 id = ids[0]; // one position of 10.00
    const struct {
        const char *mode, *paid, *open;
    } cases[] = {{"J", "30", "-20"}, {"H", "30", "-20"}, {"J", "10", "0"}, {"H", "10", "0"}};
    for (const auto& c : cases) {
        account(123, "Lastschrift", c.mode, "MREF-123");
        ExecuteIBSQL(db(), QStringLiteral("update T_VE_REPOS set BEZAHLT = ? where ID_RE = ?"), {money(c.paid), id});
        // Recalculates the header's open amount from the position's paid value; the status is then
        // set back to O, so that only the amount decides the outcome.
        ExecuteIBSQL(db(), QStringLiteral("execute procedure P_CALC_RESUMME_VE(?)"), {id});
        set(id, QStringLiteral("STATUS = 'O'"), {}); // as an overpaid invoice stays
        ASSERT_EQ(data.value(QStringLiteral("O"), QStringLiteral("select OSUMME as O from T_VE_REKOPF where ID_RE = ?"), {id})
                      .toMoney(),
                  money(c.open));
        // NoAmount rather than NotOpen, since the invoice is open but has nothing to draw.
        EXPECT_EQ(debit(id).outcome, MemberDebit::Outcome::NoAmount) << c.mode << " " << c.open;
    }
}

} // namespace
} // namespace qel
