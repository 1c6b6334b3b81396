// Two seats booking onto one cash account through the server, each drawing its voucher
// numbers from the same circle: every number once and without gaps, and the balances equal
// their recalculation.

#include "BookingTestSupport.h"
#include "TestInstallation.h"

#include "bookkeeping/Balances.h"
#include "bookkeeping/BookingBatch.h"
#include "bookkeeping/BookingWork.h"
#include "bookkeeping/VoucherNumbers.h"
#include "foundation/db/ConnectionGroup.h"
#include "foundation/db/ServerCallNotice.h"

#include <QSet>

#include <atomic>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

namespace qel {
namespace {

class BookingTwoSeats : public test::BookingDatabase {
protected:
    void SetUp() override
    {
        QEL_SKIP_WITHOUT_TEST_SERVER();
        test::BookingDatabase::SetUp();
        db().detach();
        for (db::Database* seat : {&seatA, &seatB})
            test::attachThroughServer(*seat, m_database.path());
    }

    // Both seats book `perSeat` times at once onto the cash account, A on `accountA`, B on
    // `accountB`, each drawing its numbers from the circle "K"; the numbers drawn, every one once.
    QSet<QString> drawOnBothSeats(int perSeat, const char* accountA, const char* amountA, const char* accountB,
                                  const char* amountB)
    {
        std::atomic<bool> go{false};
        QStringList vouchersA, vouchersB;
        QString failureA, failureB;
        const auto seat = [&](db::Database& database, const char* account, const char* amount, QStringList& vouchers,
                              QString& failure) {
            while (!go)
                std::this_thread::yield();
            try {
                for (int i = 0; i < perSeat; ++i) {
                    BookingRequest r = request(account, "1000", amount);
                    r.beleg.clear();
                    r.drawFrom = QStringLiteral("K");
                    QString voucher;
                    RunBookingWork(database, [&](db::Transaction& t) { voucher = Buche(t, r, env).voucher; });
                    vouchers << voucher;
                }
            } catch (const Error& e) {
                failure = e.message();
            }
        };
        std::thread a(seat, std::ref(seatA), accountA, amountA, std::ref(vouchersA), std::ref(failureA));
        std::thread b(seat, std::ref(seatB), accountB, amountB, std::ref(vouchersB), std::ref(failureB));
        go = true;
        a.join();
        b.join();
        EXPECT_TRUE(failureA.isEmpty()) << failureA.toStdString();
        EXPECT_TRUE(failureB.isEmpty()) << failureB.toStdString();
        QSet<QString> numbers;
        for (const QString& v : vouchersA + vouchersB)
            numbers.insert(v);
        EXPECT_EQ(numbers.size(), 2 * perSeat) << "every number once";
        return numbers;
    }

    db::Database seatA, seatB;
};

TEST_F(BookingTwoSeats, TwoHundredBookingsEachOnOneCashAccount)
{
    constexpr int PerSeat = 200;
    const QSet<QString> numbers = drawOnBothSeats(PerSeat, "2000", "1.00", "2300", "0.50");
    for (int n = 1; n <= 2 * PerSeat; ++n)
        EXPECT_TRUE(numbers.contains(FormatVoucher(QStringLiteral("K"), n, 4))) << "gap at " << n;

    const auto saldoOf = [&](const char* account) {
        return GetIBSQLResult(seatA, QStringLiteral("SALDO"), QStringLiteral("select SALDO from T_KONTEN where KONTO = ? and JAHR = ?"),
                              {QString::fromLatin1(account), Year}).toMoney();
    };
    EXPECT_EQ(saldoOf("1000"), test::money("100.00"));
    EXPECT_EQ(saldoOf("2000"), test::money("200.00"));
    EXPECT_EQ(saldoOf("2300"), test::money("100.00"));
    {
        db::Transaction t(seatA);
        RecalcAllSaldi(t, Year);
        t.commit();
    }
    EXPECT_EQ(saldoOf("1000"), test::money("100.00")) << "the recalculation agrees";
}

// A number typed ahead on one seat, and one a batch row carries outside the circle: the two
// seats drawing at once then never share a number, never hand out either of those, and leave
// no gap.
TEST_F(BookingTwoSeats, TwoHundredDrawsEachAfterATypedNumber)
{
    constexpr int PerSeat = 200;
    RunBookingWork(seatA, [&](db::Transaction& t) {
        BookingRequest r = request("2000", "1000", "5.00");
        r.beleg = QStringLiteral("K0010");
        TakeVoucher(t, r.beleg, Year);
        Buche(t, r, env);
    });
    ASSERT_TRUE(ExecuteIBSQL(seatB, QStringLiteral("insert into T_BUCHSTAPEL (JAHR, DATUM, BELEG, KONTO, GELDKONTO, BETRAG) "
                                                   "values (?, ?, 'K0020', '2300', '1000', 1)"),
                             {Year, QDate(Year, 6, 1)}));
    const QSet<QString> numbers = drawOnBothSeats(PerSeat, "2000", "1.00", "2000", "1.00");
    EXPECT_FALSE(numbers.contains(QStringLiteral("K0010"))) << "the typed number";
    EXPECT_FALSE(numbers.contains(QStringLiteral("K0020"))) << "the batch row's number";
    // After the typed number, without gaps but for the batch row's.
    for (int n = 11; n <= 2 * PerSeat + 11; ++n) {
        if (n != 20) {
            EXPECT_TRUE(numbers.contains(FormatVoucher(QStringLiteral("K"), n, 4))) << "gap at " << n;
        }
    }
    EXPECT_EQ(GetIBSQLResult(seatA, QStringLiteral("N"), QStringLiteral("select count(distinct BELEG) as N from T_BUCHUNG")).toInt(),
              2 * PerSeat + 1);
}

TEST_F(BookingTwoSeats, BatchRowsNumberedWithoutGapsAndPostedOnce)
{
    constexpr int PerSeat = 100;
    std::atomic<bool> go{false};
    QStringList vouchersA, vouchersB;
    QString failureA, failureB;
    const auto typing = [&](db::Database& database, const char* account, QStringList& vouchers, QString& failure) {
        while (!go)
            std::this_thread::yield();
        try {
            for (int i = 0; i < PerSeat; ++i) {
                BatchRow row;
                row.client = Client;
                row.konto = QString::fromLatin1(account);
                row.geldkonto = QStringLiteral("1000");
                row.betrag = test::money("1.00");
                row.text = QStringLiteral("Beleg Nr. %1").arg(i);
                row.datum = QDate(Year, 4, 1);
                row.jahr = Year;
                QString voucher;
                RunBookingWork(database, [&](db::Transaction& t) {
                    BatchRow attempt = row;
                    attempt.lfd = NextBatchLfd(t);
                    voucher = SaveBatchRow(t, attempt, {BatchVoucher::Kind::Draw, {QStringLiteral("K"), Year}, 0}, 4);
                });
                vouchers << voucher;
            }
        } catch (const Error& e) {
            failure = e.message();
        }
    };
    std::thread a(typing, std::ref(seatA), "2000", std::ref(vouchersA), std::ref(failureA));
    std::thread b(typing, std::ref(seatB), "2100", std::ref(vouchersB), std::ref(failureB));
    go = true;
    a.join();
    b.join();
    ASSERT_TRUE(failureA.isEmpty()) << failureA.toStdString();
    ASSERT_TRUE(failureB.isEmpty()) << failureB.toStdString();
    QSet<QString> numbers;
    for (const QString& v : vouchersA + vouchersB)
        numbers.insert(v);
    EXPECT_EQ(numbers.size(), 2 * PerSeat) << "every number once";
    for (int n = 1; n <= 2 * PerSeat; ++n)
        EXPECT_TRUE(numbers.contains(FormatVoucher(QStringLiteral("K"), n, 4))) << "gap at " << n;

    std::atomic<bool> post{false};
    BatchPostingResult postedA, postedB;
    const auto posting = [&](db::Database& database, BatchPostingResult& result) {
        while (!post)
            std::this_thread::yield();
        result = PostBatch(database, env);
    };
    std::thread pa(posting, std::ref(seatA), std::ref(postedA));
    std::thread pb(posting, std::ref(seatB), std::ref(postedB));
    post = true;
    pa.join();
    pb.join();
    EXPECT_TRUE(postedA.failures.isEmpty()) << postedA.failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(postedB.failures.isEmpty()) << postedB.failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(postedA.bookedRows + postedB.bookedRows, 2 * PerSeat);
    const auto countOf = [&](const char* sql) { return GetIBSQLResult(seatA, QStringLiteral("N"), QString::fromLatin1(sql)).toInt(); };
    EXPECT_EQ(countOf("select count(*) as N from T_BUCHUNG"), 2 * PerSeat) << "each row booked once";
    EXPECT_EQ(countOf("select count(distinct BELEG) as N from T_BUCHUNG"), 2 * PerSeat);
    EXPECT_EQ(countOf("select count(*) as N from T_BUCHSTAPEL"), 0);
    EXPECT_EQ(GetIBSQLResult(seatA, QStringLiteral("SALDO"), QStringLiteral("select SALDO from T_KONTEN where KONTO = '1000' and JAHR = ?"),
                             {Year}).toMoney(), test::money("200.00"));
}

// A row another seat corrects while the batch is being posted is booked as corrected.
TEST_F(BookingTwoSeats, PostingBooksARowAsAnotherSeatCorrectedIt)
{
    for (const char* amount : {"10.00", "20.00"}) {
        BatchRow row;
        row.client = Client;
        row.konto = QStringLiteral("2000");
        row.geldkonto = QStringLiteral("1000");
        row.betrag = test::money(amount);
        row.text = QStringLiteral("Gartengeräte");
        row.datum = QDate(Year, 4, 1);
        row.jahr = Year;
        RunBookingWork(seatA, [&](db::Transaction& t) {
            BatchRow attempt = row;
            attempt.lfd = NextBatchLfd(t);
            SaveBatchRow(t, attempt, {BatchVoucher::Kind::Draw, {QStringLiteral("K"), Year}, 0}, 4);
        });
    }
    const BatchPostingResult posted = PostBatch(seatA, env, [&](int done, int) {
        if (done == 1)
            RunBookingWork(seatB, [](db::Transaction& t) {
                db::Statement(t, QStringLiteral("update T_BUCHSTAPEL set KONTO = '2100', BETRAG = 25 where BELEG = 'K0002'"))
                    .execute();
            });
    });
    EXPECT_TRUE(posted.failures.isEmpty()) << posted.failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(posted.bookedVouchers, 2);
    EXPECT_EQ(GetIBSQLResult(seatA, QStringLiteral("K"),
                             QStringLiteral("select KONTO || ' ' || cast(BETRAG as numeric(18,2)) as K from T_BUCHUNG "
                                            "where BELEG = 'K0002'")).toString(),
              QStringLiteral("2100 25.00"));
    EXPECT_EQ(GetIBSQLResult(seatA, QStringLiteral("N"), QStringLiteral("select count(*) as N from T_BUCHSTAPEL")).toInt(), 0);
}

// A row the other seat posted while this one edited it is named as posted, not as a row whose
// own voucher number is taken, and nothing is written.
TEST_F(BookingTwoSeats, EditingARowTheOtherSeatPostedSaysItWasPosted)
{
    BatchRow row;
    row.client = Client;
    row.konto = QStringLiteral("2000");
    row.geldkonto = QStringLiteral("1000");
    row.betrag = test::money("500.00");
    row.text = QStringLiteral("Einzahlung Gärtnerin");
    row.datum = QDate(Year, 4, 1);
    row.jahr = Year;
    RunBookingWork(seatB, [&](db::Transaction& t) {
        row.lfd = NextBatchLfd(t);
        SaveBatchRow(t, row, {BatchVoucher::Kind::Draw, {QStringLiteral("K"), Year}, 0}, 4);
    });
    ASSERT_EQ(row.beleg, QStringLiteral("K0001"));
    const BatchPostingResult posted = PostBatch(seatA, env);
    ASSERT_TRUE(posted.failures.isEmpty()) << posted.failures.join(QLatin1Char('\n')).toStdString();

    // Seat B still shows the row with its number and saves a new amount for it.
    BatchRow edited = row;
    edited.betrag = test::money("600.00");
    QString refusal;
    try {
        RunBookingWork(seatB, [&](db::Transaction& t) { SaveBatchRow(t, edited, {}, 4); });
    } catch (const Error& e) {
        refusal = e.message();
    }
    EXPECT_TRUE(refusal.contains(QStringLiteral("an einem anderen Arbeitsplatz gebucht oder gelöscht"))) << refusal.toStdString();
    EXPECT_FALSE(refusal.contains(QStringLiteral("bereits vergeben"))) << refusal.toStdString();
    EXPECT_EQ(GetIBSQLResult(seatA, QStringLiteral("N"), QStringLiteral("select count(*) as N from T_BUCHSTAPEL")).toInt(), 0);
    EXPECT_EQ(GetIBSQLResult(seatA, QStringLiteral("B"), QStringLiteral("select BETRAG as B from T_BUCHUNG where BELEG = 'K0001'"))
                  .toMoney(),
              test::money("500.00"));
}

// Two seats under logins of their own (neither SYSDBA nor the database's owner), as an
// installation gives each user one.
class CircleHeldElsewhere : public test::BookingDatabase {
protected:
    void SetUp() override
    {
        QEL_SKIP_WITHOUT_TEST_SERVER();
        test::BookingDatabase::SetUp();
        db().detach();
        test::attachThroughServerAs(holder, m_database.path(), test::serverLogin(QStringLiteral("KREIS_A")));
        test::attachThroughServerAs(saver, m_database.path(), test::serverLogin(QStringLiteral("KREIS_B")));
    }
    void TearDown() override { db::setServerCallNotice({}); }

    int countOn(db::Database& seat, const char* sql)
    {
        return GetIBSQLResult(seat, QStringLiteral("N"), QString::fromUtf8(sql)).toInt();
    }

    db::Database holder, saver;
};

// A circle the other seat's open transaction holds (it draws a number and has not finished):
// every path that draws or takes a number of it waits a moment, showing that it waits for
// another seat, then says that another seat draws a number of the year and to save again;
// nothing is written and the row keeps what was typed. Once the other seat is done, the same
// save goes through.
TEST_F(CircleHeldElsewhere, EveryPathSaysAnotherSeatDrawsANumberAndKeepsTheRow)
{
    BatchRow row{.client = Client, .datum = QDate(Year, 4, 1), .jahr = Year, .konto = QStringLiteral("2000"),
                 .geldkonto = QStringLiteral("1000"), .text = QStringLiteral("Spende Gärtnerin Müller"),
                 .betrag = test::money("25.00")};
    const BatchRow typed = row;
    const struct {
        const char* path;
        std::function<void()> save;
    } paths[] = {
        {"batch row drawn",
         [&] { SaveBatchRowInOwnTransaction(saver, row, {BatchVoucher::Kind::Draw, {QStringLiteral("K"), Year}, 0}, 4, {}); }},
        {"batch row typed",
         [&] { SaveBatchRowInOwnTransaction(saver, row, {BatchVoucher::Kind::Typed, {QStringLiteral("K"), Year}, 9}, 4, {}); }},
        {"booking drawn", [&] {
             BookingRequest r = request("2000", "1000", "25.00");
             r.beleg.clear();
             r.drawFrom = QStringLiteral("K");
             RunBookingWork(saver, [&](db::Transaction& t) { Buche(t, r, env); });
         }},
        {"asset drawn", [&] {
             RunBookingWork(saver, [&](db::Transaction& t) { SaveAsset(t, test::newAssetDrawingFrom(QStringLiteral("K"), Year), {}); });
         }},
    };

    db::Transaction holding(holder);
    ASSERT_EQ(GetNextBelegnr(holding, QStringLiteral("K"), Year, 4), QStringLiteral("K0001"));
    // The program keeps its connections to a server; the window's sign goes with them.
    db::ConnectionGroup kept;
    kept.add(saver);
    QStringList signs;
    db::setServerCallNotice([&](const QString& text) {
        if (!text.isEmpty())
            signs << text;
    });
    for (const auto& p : paths) {
        SCOPED_TRACE(p.path);
        signs.clear();
        QString message;
        try {
            p.save();
            ADD_FAILURE() << "saved while the circle was held";
        } catch (const VoucherCircleBusy& e) {
            message = e.message();
        }
        EXPECT_EQ(message, QStringLiteral("Ein anderer Arbeitsplatz zieht gerade eine Belegnummer des Jahres 2024.\n"
                                          "Bitte speichern Sie gleich noch einmal."));
        EXPECT_FALSE(signs.isEmpty());
        EXPECT_TRUE(signs.size() == signs.count(QStringLiteral("Warte auf einen anderen Arbeitsplatz …"))) << signs.join(u'|').toStdString();
        EXPECT_EQ(row.id, 0);
        EXPECT_EQ(row.beleg, typed.beleg);
        EXPECT_EQ(row.text, typed.text);
        EXPECT_EQ(row.betrag, typed.betrag);
    }
    db::setServerCallNotice({});
    EXPECT_EQ(countOn(saver, "select count(*) as N from T_BUCHSTAPEL"), 0);
    EXPECT_EQ(countOn(saver, "select count(*) as N from T_BUCHUNG"), 0);
    EXPECT_EQ(countOn(saver, "select count(*) as N from T_ANLAGEN"), 0);

    holding.commit();
    EXPECT_EQ(SaveBatchRowInOwnTransaction(saver, row, {BatchVoucher::Kind::Draw, {QStringLiteral("K"), Year}, 0}, 4, {}),
              QStringLiteral("K0002"));
    EXPECT_EQ(countOn(holder, "select count(*) as N from T_BUCHSTAPEL where TEXT = 'Spende Gärtnerin Müller'"), 1);
}

} // namespace
} // namespace qel
