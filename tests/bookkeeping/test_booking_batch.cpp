// The booking batch on a real database: vouchers numbered when a row is saved, the numbers
// given back on deletion, the money-account overview and posting voucher by voucher.

#include "BookingTestSupport.h"

#include "bookkeeping/BookingBatch.h"
#include "bookkeeping/VoucherNumbers.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

class BookingBatch : public test::BookingDatabase {
protected:
    static BatchRow row(const char* konto, const char* geldkonto, const char* amount, const char* voucher = "",
                        int year = Year)
    {
        BatchRow r;
        r.client = Client;
        r.konto = QString::fromLatin1(konto);
        r.geldkonto = QString::fromLatin1(geldkonto);
        r.betrag = test::money(amount);
        r.beleg = QString::fromLatin1(voucher);
        r.text = QStringLiteral("Quittung Gärtnerei");
        r.datum = QDate(year, 3, 14);
        r.jahr = year;
        return r;
    }

    QString save(BatchRow& r, const BatchVoucher& choice = {})
    {
        db::Transaction t(db());
        if (r.lfd == 0)
            r.lfd = NextBatchLfd(t);
        const QString voucher = SaveBatchRow(t, r, choice, 4);
        t.commit();
        return voucher;
    }

    static BatchVoucher draw(const char* prefix, int year = Year)
    {
        return {BatchVoucher::Kind::Draw, {QString::fromLatin1(prefix), year}, 0};
    }
    static BatchVoucher typed(const char* prefix, qint64 counter)
    {
        return {BatchVoucher::Kind::Typed, {QString::fromLatin1(prefix), Year}, counter};
    }

    int circle(const char* prefix, int year = Year)
    {
        return count(QStringLiteral("select NR as N from T_BELEGNR where BELEG = ? and JAHR = ?"), {QString::fromLatin1(prefix), year});
    }
    int batchRows() { return count(QStringLiteral("select count(*) as N from T_BUCHSTAPEL")); }
};

TEST_F(BookingBatch, NumbersAreDrawnAtSaveAndTypedOnesMoveTheCircleForwardOnly)
{
    BatchRow a = row("2300", "1000", "10.00");
    EXPECT_EQ(save(a, draw("K")), QStringLiteral("K0001"));
    BatchRow typedRow = row("2300", "1000", "11.00");
    EXPECT_EQ(save(typedRow, typed("K", 5)), QStringLiteral("K0005"));
    EXPECT_EQ(circle("K"), 5);
    BatchRow lower = row("2300", "1000", "12.00");
    EXPECT_EQ(save(lower, typed("K", 3)), QStringLiteral("K0003"));
    EXPECT_EQ(circle("K"), 5) << "a lower typed number leaves the circle";
    BatchRow next = row("2300", "1000", "13.00");
    EXPECT_EQ(save(next, draw("K")), QStringLiteral("K0006"));

    BatchRow again = row("2300", "1000", "14.00");
    try {
        save(again, typed("K", 5));
        FAIL() << "a voucher used twice";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Belegnummer K0005 ist in 2024 bereits vergeben (Buchung vom 14.03.2024)."));
    }
    EXPECT_EQ(batchRows(), 4);

    // Saving a row again with its own voucher is no conflict, nor are its split rows.
    typedRow.betrag = test::money("11.50");
    EXPECT_EQ(save(typedRow, typed("K", 5)), QStringLiteral("K0005"));
    BatchRow split = row("2310", "1000", "1.00", "K0005");
    split.typ = QStringLiteral("U");
    EXPECT_EQ(save(split), QStringLiteral("K0005"));
}

TEST_F(BookingBatch, DrawingSkipsANumberARowTookByHand)
{
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_BELEGNR (BELEG, JAHR, NR) values ('B', ?, 0)"), {Year}));
    BatchRow byHand = row("2300", "1200", "5.00", "B0001");
    save(byHand);
    BatchRow drawn = row("2300", "1200", "6.00");
    EXPECT_EQ(save(drawn, draw("B")), QStringLiteral("B0002"));
}

TEST_F(BookingBatch, DeletingTheLastNumberedRowGivesItBackPostingDoesNot)
{
    BatchRow first = row("2300", "1000", "10.00");
    BatchRow second = row("2300", "1000", "20.00");
    save(first, draw("K"));
    save(second, draw("K"));
    BatchRow split = row("2310", "1000", "1.00", "K0002");
    split.typ = QStringLiteral("U");
    save(split);
    ASSERT_EQ(circle("K"), 2);
    {
        db::Transaction t(db());
        DeleteBatchRow(t, split.id);
        t.commit();
    }
    EXPECT_EQ(circle("K"), 2) << "the voucher's first row still carries the number";
    {
        db::Transaction t(db());
        DeleteBatchRow(t, second.id);
        t.commit();
    }
    EXPECT_EQ(circle("K"), 1);

    const BatchPostingResult posted = PostBatch(db(), env);
    EXPECT_TRUE(posted.failures.isEmpty()) << posted.failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(circle("K"), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHUNG where BELEG = 'K0001'")), 1);
}

TEST_F(BookingBatch, PostingBooksEachVoucherWholeOrNotAtAll)
{
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("execute procedure P_F_CREATE_KONTEN_FOR_YEAR('VE', 2023)")));

    BatchRow locked = row("2300", "1000", "7.00", "K0001", 2023);
    BatchRow unknown = row("9999", "1000", "8.00", "K0002");
    BatchRow good = row("2000", "1000", "50.00", "K0003");
    BatchRow splitHead = row("2300", "1200", "30.00", "B0001");
    BatchRow splitGood = row("2310", "1200", "2.00", "B0001");
    BatchRow splitBad = row("9998", "1200", "3.00", "B0001");
    splitGood.typ = splitBad.typ = QStringLiteral("U");
    BatchRow gross = row("2300", "1200", "100.00", "B0002");
    gross.brutto = test::money("119.00");
    gross.stcode = QStringLiteral("U19");
    for (BatchRow* r : {&locked, &unknown, &good, &splitHead, &splitGood, &splitBad, &gross})
        save(*r);
    // The year of the first row is closed while it waits in the batch.
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_JAHRABSCHLUSS (ID_MANDANT, JAHR) values (?, 2023)"), {Client}));

    const Money bankBefore = saldo(QStringLiteral("1200"));
    const BatchPostingResult posted = PostBatch(db(), env);
    EXPECT_EQ(posted.bookedVouchers, 2);
    EXPECT_EQ(posted.bookedRows, 2);
    ASSERT_EQ(posted.failures.size(), 3) << posted.failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(posted.failures[0].contains(QStringLiteral("Geschäftsjahr abgeschlossen")));
    EXPECT_TRUE(posted.failures[1].contains(QStringLiteral("Konto 9999 existiert in 2024 nicht.")));
    EXPECT_TRUE(posted.failures[2].startsWith(QStringLiteral("Beleg B0001: ")));

    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHSTAPEL where BELEG in ('K0001', 'K0002', 'B0001')")), 5)
        << "the failed vouchers stay whole";
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHSTAPEL where BELEG in ('K0003', 'B0002')")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHUNG where BELEG = 'B0001'")), 0);
    EXPECT_EQ(saldo(QStringLiteral("2000")), test::money("50.00"));
    EXPECT_EQ(saldo(QStringLiteral("2300")), test::money("100.00"));
    EXPECT_EQ(saldo(QStringLiteral("1610")), test::money("19.00"));
    EXPECT_EQ(saldo(QStringLiteral("1200")), bankBefore - test::money("119.00")) << "the bank moves by the typed gross";

    // Posting again books nothing twice.
    const BatchPostingResult again = PostBatch(db(), env);
    EXPECT_EQ(again.bookedRows, 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHUNG where BELEG = 'K0003'")), 1);
}

TEST_F(BookingBatch, MoneyAccountOverviewSignsByAccountKind)
{
    BatchRow income = row("2000", "1000", "100.00");
    BatchRow expense = row("2300", "1000", "30.00");
    BatchRow asset = row("0500", "1000", "1200.00");
    BatchRow transfer = row("1200", "1000", "10.00");
    BatchRow grossExpense = row("2400", "1000", "8.40");
    grossExpense.brutto = test::money("10.00");
    BatchRow otherMoney = row("2000", "1200", "999.00");
    for (BatchRow* r : {&income, &expense, &asset, &transfer, &grossExpense, &otherMoney})
        save(*r);

    db::Transaction t(db());
    const Money movements = BatchMoneyMovements(t, QStringLiteral("1000"), Year);
    EXPECT_EQ(movements, test::money("-1150.00"));
    EXPECT_EQ(BatchVoucherTotal(t, QString(), Year), Money()) << "rows without voucher make no total";
    t.rollback();

    EXPECT_EQ(MoneyAccountOverviewText(Year, QStringLiteral("1000"), test::money("2500.5"), movements),
              QStringLiteral("akt. Geschäftsjahr:\n\t2024\n------------------------------------\nGeldkonto:   \t1000\n\n"
                             "Saldo:       \t2.500,50\nUmsätze     :\t-1.150,00\n------------------------------------\n"
                             "Neuer Saldo    :\t1.350,50"));
}

// A row whose tax booking cannot be written (a tax code unknown by the time of posting) is
// booked without tax, as a single booking is, and the user is told so, as a single booking does.
TEST_F(BookingBatch, ARowBookedWithoutItsTaxSaysSo)
{
    BatchRow gross = row("2000", "1200", "100.00", "B0009");
    gross.brutto = test::money("119.00");
    gross.stcode = QStringLiteral("U99");
    save(gross);
    const Money incomeBefore = saldo(QStringLiteral("2000"));
    const BatchPostingResult posted = PostBatch(db(), env);
    EXPECT_EQ(posted.bookedRows, 1);
    EXPECT_TRUE(posted.failures.isEmpty());
    EXPECT_EQ(saldo(QStringLiteral("2000")) - incomeBefore, test::money("119.00"));
    EXPECT_EQ(posted.notices, QStringList{QStringLiteral("Beleg B0009: Steuercode U99 unbekannt,\nKeine Steuerbuchung möglich!")});
}

} // namespace
} // namespace qel
