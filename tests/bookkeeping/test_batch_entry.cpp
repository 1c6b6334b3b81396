// What the batch mask, the period dialog, the own voucher, the new-year transfer and the
// journal decide, on real databases where they read or write.

#include "BookingTestSupport.h"

#include "bookkeeping/BatchEntry.h"
#include "bookkeeping/FibuSettings.h"
#include "bookkeeping/Journal.h"
#include "bookkeeping/NewYear.h"
#include "bookkeeping/OwnVoucher.h"
#include "bookkeeping/Period.h"
#include "foundation/core/Error.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

using test::money;

// --- Circle choice ----------------------------------------------------------------------------

struct CircleCase {
    const char* name;
    bool autoBnr;
    bool byKind;
    bool byMoney;
    CircleTrigger trigger;
    const char* kind;
    const char* moneyAccount;
    std::optional<const char*> prefix; // nothing: no number is proposed
};

// The table fixes the rules. With autoBnr off, nothing is proposed. By account kind, E, A and G
// give AR, ER and GT, and any other kind gives an empty prefix. By money account, 1000 gives K and
// 1200 gives B. Each setting proposes only on its own trigger; any other trigger gives an empty
// prefix, not no proposal.
TEST(NextVoucherCircle, ChoosesTheCircleByTheSettings)
{
    const CircleCase cases[] = {
        {"AUTOBNR off", false, true, false, CircleTrigger::AccountChosen, "A", "1000", std::nullopt},
        {"BELKONTO income", true, true, false, CircleTrigger::AccountChosen, "E", "1000", "AR"},
        {"BELKONTO expense", true, true, false, CircleTrigger::AccountChosen, "A", "1000", "ER"},
        {"BELKONTO money", true, true, false, CircleTrigger::AccountChosen, "G", "1000", "GT"},
        {"BELKONTO asset", true, true, false, CircleTrigger::AccountChosen, "V", "1000", ""},
        {"BELKONTO, money account chosen", true, true, false, CircleTrigger::MoneyAccountChosen, "A", "1000", ""},
        {"GELDKO cash", true, false, true, CircleTrigger::MoneyAccountChosen, "A", "1000", "K"},
        {"GELDKO bank", true, false, true, CircleTrigger::MoneyAccountChosen, "A", "1200", "B"},
        {"GELDKO, account chosen", true, false, true, CircleTrigger::AccountChosen, "A", "1200", ""},
        {"neither", true, false, false, CircleTrigger::Both, "E", "1200", ""},
    };
    for (const CircleCase& c : cases) {
        FibuSettings settings;
        settings.autoBnr = c.autoBnr;
        settings.byAccountKind = c.byKind;
        settings.byMoneyAccount = c.byMoney;
        const auto circle = NextVoucherCircle(settings, c.trigger, QString::fromLatin1(c.kind),
                                              QString::fromLatin1(c.moneyAccount), QDate(2024, 5, 2), 2024);
        // The ASSERT stops at the first mismatch, so *c.prefix below is read only when the row
        // expects a proposal.
        ASSERT_EQ(circle.has_value(), c.prefix.has_value()) << c.name;
        if (circle) {
            EXPECT_EQ(circle->prefix, QString::fromLatin1(*c.prefix)) << c.name;
            EXPECT_EQ(circle->year, 2024) << c.name;
        }
    }
    FibuSettings settings;
    // The optional is dereferenced directly, so default settings must still yield a circle.
    // QDate() is invalid, so the year comes from the last argument.
    EXPECT_EQ(NextVoucherCircle(settings, CircleTrigger::Both, QString(), QString(), QDate(), 2023)->year, 2023)
        << "without a date the business year";
}

TEST(SplitVoucher, LettersArePrefixTheRestTheCounter)
{
    // Leading letters form the prefix. "1.234" yields 1234, so non-digits after the prefix are
    // dropped. A prefix with no digits, like "K", counts 0.
    EXPECT_EQ(SplitVoucher(QStringLiteral("ER0012")).prefix, QStringLiteral("ER"));
    EXPECT_EQ(SplitVoucher(QStringLiteral("ER0012")).counter, 12);
    EXPECT_EQ(SplitVoucher(QStringLiteral("1.234")).counter, 1234);
    EXPECT_EQ(SplitVoucher(QStringLiteral("K")).counter, 0);
    EXPECT_EQ(SplitVoucher(QString()).prefix, QString());
}

// The fixture gives each test a booking database and its helpers: db, count, book, request, saldo,
// Year and Client.
class BatchEntryDatabase : public test::BookingDatabase {};

TEST_F(BatchEntryDatabase, AProposalDrawsNothingAndSwitchingKindsGivesNothingBack)
{
    FibuSettings settings;
    settings.byAccountKind = true;
    db::Transaction t(db());
    const VoucherCircle expense = *NextVoucherCircle(settings, CircleTrigger::AccountChosen, QStringLiteral("A"), {}, QDate(Year, 3, 1), Year);
    // Peeking only reads. T_BELEGNR stays empty until a number is drawn with GetNextBelegnr.
    EXPECT_EQ(PeekNextBelegnr(t, expense), 1);
    EXPECT_EQ(PeekNextBelegnr(t, expense), 1) << "looking twice draws nothing";
    const VoucherCircle income = *NextVoucherCircle(settings, CircleTrigger::AccountChosen, QStringLiteral("E"), {}, QDate(Year, 3, 1), Year);
    EXPECT_EQ(PeekNextBelegnr(t, income), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BELEGNR")), 0) << "no circle was touched";
    // The draw from the ER circle writes T_BELEGNR, so the next peek on the expense circle moves
    // from 1 to 2.
    GetNextBelegnr(t, QStringLiteral("ER"), Year, 4);
    EXPECT_EQ(PeekNextBelegnr(t, expense), 2);
    // The draw is committed and this transaction ends before the booking below is made.
    t.commit();

    // A circle not there yet follows the numbers the year's bookings carry.
    BookingRequest r = request("2000", "1000", "5.00");
    // AR0007 carries counter 7 under prefix AR. With no AR row in T_BELEGNR, the peek follows the
    // year's bookings: 7 + 1 = 8.
    r.beleg = QStringLiteral("AR0007");
    book(r);
    db::Transaction again(db());
    EXPECT_EQ(PeekNextBelegnr(again, income), 8);
}

TEST_F(BatchEntryDatabase, TaxCodesAreThoseValidOnTheDate)
{
    // The tax codes are read from a separate database built from the Main template. Its table is
    // cleared so that only the four rows below count.
    test::TestDatabase mainDb{test::Template::Main};
    ASSERT_TRUE(ExecuteIBSQL(mainDb.db(), QStringLiteral("delete from T_STCODE")));
    for (const char* row : {"('U19', 16, '2020-07-01')", "('U19', 19, '2007-01-01')", "('U19', 19, '2021-01-01')",
                            "('U7', 7, '1983-07-01')"})
        ASSERT_TRUE(ExecuteIBSQL(mainDb.db(), QStringLiteral("insert into T_STCODE (STCODE, PROZENT, BEGINN) values %1")
                                                .arg(QString::fromLatin1(row))));
    // The helper binds the date as the query's only parameter. It lists each row as the trimmed
    // code plus its percentage with no decimals.
    const auto codes = [&](const QDate& date) {
        QStringList found;
        db::Transaction t(mainDb.db(), db::Transaction::Mode::ReadOnly);
        db::Statement select(t, TaxCodesValidOnSql());
        db::ResultSet rows = select.open({date});
        while (rows.next())
            found << rows.value(0).toString().trimmed() + QLatin1Char(' ') + rows.value(1).toMoney().toDisplayString(0);
        return found;
    };
    // On 2020-09-01 the U19 row starting 2020-07-01 applies, since the 2021 row has not begun yet.
    // Each code yields one row.
    EXPECT_EQ(codes(QDate(2020, 9, 1)), (QStringList{QStringLiteral("U19 16"), QStringLiteral("U7 7")}));
    // In 2024 the U19 row with the latest start not after the date, 2021-01-01, gives 19.
    EXPECT_EQ(codes(QDate(2024, 5, 2)), (QStringList{QStringLiteral("U19 19"), QStringLiteral("U7 7")}))
        << "a code valid since before the year is offered";
    // The gross amount is divided by 1 + rate. 119.00 / 1.19 = 100.00, and 10.00 / 1.19 = 8.403…,
    // which rounds to 8.40.
    EXPECT_EQ(NetOfGross(money("119.00"), money("19")), money("100.00"));
    EXPECT_EQ(NetOfGross(money("10.00"), money("19")), money("8.40"));
}

// --- Period ----------------------------------------------------------------------------------

TEST(Period, EachChoiceGivesItsDates)
{
    using Kind = PeriodChoice::Kind;
    struct Case {
        const char* name;
        PeriodChoice choice;
        Period expected;
    };
    // A month ends on its last day, 29 February in a leap year. For HalfYear the fourth field
    // picks the half. Range returns its own two dates when they lie inside the year.
    const Case cases[] = {
        {"February of a leap year", {Kind::Month, 2024, 2}, {QDate(2024, 2, 1), QDate(2024, 2, 29)}},
        {"February", {Kind::Month, 2023, 2}, {QDate(2023, 2, 1), QDate(2023, 2, 28)}},
        {"December", {Kind::Month, 2024, 12}, {QDate(2024, 12, 1), QDate(2024, 12, 31)}},
        {"first half", {Kind::HalfYear, 2024, 1, 1}, {QDate(2024, 1, 1), QDate(2024, 6, 30)}},
        {"second half", {Kind::HalfYear, 2024, 1, 2}, {QDate(2024, 7, 1), QDate(2024, 12, 31)}},
        {"business year", {Kind::BusinessYear, 2024}, {QDate(2024, 1, 1), QDate(2024, 12, 31)}},
        {"von - bis", {Kind::Range, 2024, 1, 1, QDate(2024, 3, 5), QDate(2024, 4, 30)}, {QDate(2024, 3, 5), QDate(2024, 4, 30)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolvePeriod(c.choice), c.expected) << c.name;

    // A range crossing either end of business year 2024 must throw Error. ADD_FAILURE runs only
    // when nothing is thrown.
    for (const PeriodChoice& outside : {PeriodChoice{Kind::Range, 2024, 1, 1, QDate(2023, 12, 1), QDate(2024, 1, 31)},
                                        PeriodChoice{Kind::Range, 2024, 1, 1, QDate(2024, 12, 1), QDate(2025, 1, 31)}}) {
        try {
            ResolvePeriod(outside);
            ADD_FAILURE() << "a period outside the year";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Zeitraum muss im Geschäftsjahr liegen"));
        }
    }
    // When today lies in the business year, the proposal runs from 1 January to today. For another
    // year, such as 2023 seen from 2024, it is the whole year.
    EXPECT_EQ(ProposedRange(2024, QDate(2024, 5, 17)), (Period{QDate(2024, 1, 1), QDate(2024, 5, 17)}));
    EXPECT_EQ(ProposedRange(2023, QDate(2024, 5, 17)), (Period{QDate(2023, 1, 1), QDate(2023, 12, 31)}));
    // 30 June still belongs to the first half, and 1 July starts the second.
    EXPECT_EQ(ProposedHalfYear(QDate(2024, 6, 30)), 1);
    EXPECT_EQ(ProposedHalfYear(QDate(2024, 7, 1)), 2);
    // Dates print as dd.MM.yyyy, joined by "bis".
    EXPECT_EQ(PeriodText({QDate(2024, 1, 1), QDate(2024, 6, 30)}), QStringLiteral("01.01.2024 bis 30.06.2024"));
}

// --- Own voucher -----------------------------------------------------------------------------

TEST(OwnVoucher, EurosAndCentsOfTheRoundedAmount)
{
    struct Case {
        const char* amount;
        qint64 euros;
        int cents;
    };
    // The amount is rounded to cents before splitting. 12.999 becomes 13.00, and 1234.995 rounds
    // up to 1235.00. For -7.25 the sign stays on the euros, so the cents read 25.
    for (const Case& c : {Case{"12.05", 12, 5}, Case{"12.999", 13, 0}, Case{"0.5", 0, 50}, Case{"1234.995", 1235, 0},
                          Case{"-7.25", -7, 25}}) {
        const EuroCents parts = SplitEuroCents(money(c.amount));
        EXPECT_EQ(parts.euros, c.euros) << c.amount;
        EXPECT_EQ(parts.cents, c.cents) << c.amount;
    }
}

// --- New business year -----------------------------------------------------------------------

TEST_F(BatchEntryDatabase, NewYearCopiesTheChartAndRefusesALockedTarget)
{
    std::vector<int> steps;
    {
        db::Transaction t(db());
        // An empty NewYearCopy carries the chart alone. The callback must see 0, 50, 70 and 100 in
        // that order.
        CarryIntoNewYear(t, Client, Year, {}, [&](int percent) { steps.push_back(percent); });
        t.commit();
    }
    EXPECT_EQ(steps, (std::vector<int>{0, 50, 70, 100}));
    // Equal counts mean every account of Year reached Year + 1.
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_KONTEN where JAHR = ?"), {Year + 1}),
              count(QStringLiteral("select count(*) as N from T_KONTEN where JAHR = ?"), {Year}));

    // A closing row for Year + 2 locks that year. Carrying Year + 1 into it must then throw before
    // any account is written.
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_JAHRABSCHLUSS (ID_MANDANT, JAHR) values (?, ?)"), {Client, Year + 2}));
    db::Transaction t(db());
    try {
        CarryIntoNewYear(t, Client, Year + 1, {});
        ADD_FAILURE() << "a locked target year";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Geschäftsjahr abgeschlossen, Änderungen nicht mehr möglich"));
    }
    t.rollback();
    // After the rollback, no account of Year + 2 exists.
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_KONTEN where JAHR = ?"), {Year + 2}), 0);
}

TEST_F(BatchEntryDatabase, AFailureInTheAccountCopyLeavesTheTargetYearEmpty)
{
    // An asset of the register, copied first; then the account copy fails at one account of
    // the target year.
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral(
        "insert into T_ANLAGEN (ID_ANL, JAHR, ANLNR, TEXT, KONTO, GELDKONTO, AWERT, SALDO, ADATUM) "
        "values (1, 2024, 1, 'Rasenmäher', '0400', '1200', 1000, 1000, '2024-04-15')")));
    // The test exception and trigger make the insert of account 2300 into 2025 fail. This happens
    // partway through the copy, after the asset was written. The fixed 2024 and 2025 here assume
    // Year is 2024.
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral(
        "create exception E_TEST_KOPIE 'Kopie scheitert'")));
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral(
        "create trigger TR_TEST_KOPIE for T_KONTEN active before insert position 99 as "
        "begin if (new.KONTO = '2300' and new.JAHR = 2025) then exception E_TEST_KOPIE; end")));
    NewYearCopy both;
    both.assets = true;
    db::Transaction t(db());
    // CarryIntoNewYear writes only through the caller's transaction. The rollback therefore
    // removes the asset, the accounts and the account groups alike, as the three counts check.
    EXPECT_THROW(CarryIntoNewYear(t, Client, Year, both), Error);
    t.rollback();
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_ANLAGEN where JAHR = 2025")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_KONTEN where JAHR = 2025")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_KONTENGR where JAHR = 2025")), 0);

    // Without the failure the same transfer carries both.
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("drop trigger TR_TEST_KOPIE")));
    db::Transaction again(db());
    CarryIntoNewYear(again, Client, Year, both);
    again.commit();
    // Once the trigger is dropped, the one asset of 2024 is carried too.
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_ANLAGEN where JAHR = 2025")), 1);
    EXPECT_GT(count(QStringLiteral("select count(*) as N from T_KONTEN where JAHR = 2025")), 0);
}

// --- Journal ---------------------------------------------------------------------------------

TEST_F(BatchEntryDatabase, JournalDeletionRefusesAssetsAsksForPaymentsAndMovesTheBalances)
{
    // Zeros give neither a refusal nor a question. A nonzero first argument refuses. A nonzero
    // second argument asks, quoting the invoice number.
    EXPECT_EQ(CheckBookingDeletion(0, 0, {}).refusal, QString());
    EXPECT_EQ(CheckBookingDeletion(0, 0, {}).question, QString());
    EXPECT_EQ(CheckBookingDeletion(7, 0, {}).refusal, QStringLiteral("Anlagenbuchungen bitte im Anlagenverzeichnis löschen"));
    EXPECT_EQ(CheckBookingDeletion(0, 12, QStringLiteral("2024-0042")).question,
              QStringLiteral("Diese Buchung gehört zur Zahlung der Rechnung 2024-0042. Die Rechnung bleibt als bezahlt "
                             "markiert. Trotzdem löschen?"));

    const BookingResult plain = book(request("2000", "1000", "40.00"));
    BookingRequest asset = request("0500", "1000", "300.00");
    asset.relNr = 3;
    const BookingResult assetBooking = book(asset);
    // The balance -260.00 is -300.00 from the asset booking plus 40.00 from the plain one.
    ASSERT_EQ(saldo(QStringLiteral("1000")), money("-260.00"));

    db::Transaction t(db());
    // The refused asset deletion throws, yet the plain deletion still runs in the same transaction
    // and is committed.
    EXPECT_THROW(DeleteBooking(t, assetBooking.mainId), Error);
    DeleteBooking(t, plain.mainId);
    t.commit();
    // Removing the plain booking takes its 40.00 out of both balances, so 1000 returns to -300.00
    // and 2000 to zero.
    EXPECT_EQ(saldo(QStringLiteral("1000")), money("-300.00")) << "the balance follows the deletion";
    EXPECT_EQ(saldo(QStringLiteral("2000")), money("0.00"));
    // Only the asset booking is left in T_BUCHUNG.
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHUNG")), 1);
}

} // namespace
} // namespace qel
