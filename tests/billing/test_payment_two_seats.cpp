// Two seats catching up the same pending payment at once through the server: the bookkeeping
// gets one set of bookings under one voucher, and both seats learn that voucher.

#include "PaymentFixture.h"
#include "TestDatabase.h"

#include "billing/ui/TfZEingang.h"
#include "foundation/widgets/controls/DateEdit.h"
#include "foundation/widgets/controls/MoneyEdit.h"

#include <QLineEdit>

#include <atomic>
#include <thread>

namespace qel {
namespace {

// Two seats act at once on the same payment or invoice, each through its own server connection,
// and the tests check that the work lands only once. seatsThroughServer detaches the fixture's own
// connections and opens mainA/mainB on the main database and booksA/booksB on the bookkeeping
// database. Each test prepares its data on the fixture's connections first, then switches to the
// seats. It starts two threads that spin on an atomic flag so both calls begin together, joins
// them, and inspects the rows through one seat. The dialog test puts only the main database
// through the server, using main() as one seat and mainB as the other.
class PaymentTwoSeats : public test::PaymentTest {
protected:
    void SetUp() override
    {
        QEL_SKIP_WITHOUT_TEST_SERVER();
        test::PaymentTest::SetUp();
    }

    // Both databases through the server, twice.
    void seatsThroughServer()
    {
        // The paths are read while the fixture is still attached, because they are needed after
        // the detach below.
        const QString mainPath = main().params().database;
        const QString booksPath = books().params().database;
        main().detach();
        books().detach();
        // Each path is attached twice, so the two seats of a database are separate connections
        // that can conflict with each other.
        for (auto [seat, path] : {std::pair{&mainA, mainPath}, std::pair{&mainB, mainPath}, std::pair{&booksA, booksPath},
                                  std::pair{&booksB, booksPath}}) {
            test::attachThroughServer(*seat, path);
        }
    }

    // mainA and mainB share the main path, booksA and booksB the bookkeeping path; A seats pair
    // with A seats in every thread.
    db::Database mainA, mainB, booksA, booksB;
};

TEST_F(PaymentTwoSeats, CatchingUpAtOnceBooksOnce)
{
    // Two positions of 40.00 and 60.00 make an open amount of 100.00, which the recorded payment
    // covers in full.
    const qint64 id = invoice("R-1", {{"Mitgliedsbeitrag", "2000", "40.00"}, {"Pacht", "2030", "60.00"}});
    const qint64 idZe = record(plan(id, entry("100.00")));
    // Settings are read before seatsThroughServer detaches the fixture connection they come from.
    const FibuSettings settings = m_bu->fibuSettings();
    seatsThroughServer();
    BookingEnvironment env;
    env.client = Club;
    // No account has a tax rate on any date, so the bookings carry no tax.
    env.taxRate = [](const QString&, const QDate&) { return std::optional<Money>(); };

    // Both threads spin until go is set, so their calls start as close together as the scheduler
    // allows.
    std::atomic<bool> go{false};
    QString voucherA, voucherB, failureA, failureB;
    const auto seat = [&](db::Database& mainDb, db::Database& booksDb, QString& voucher, QString& failure) {
        while (!go)
            std::this_thread::yield();
        try {
            // Any exception is kept as the seat's user message; an empty string afterwards means
            // the call returned normally.
            voucher = BookRecordedPayment(mainDb, booksDb, idZe, env, settings);
        } catch (const std::exception& e) {
            failure = userMessage(e);
        }
    };
    std::thread a(seat, std::ref(mainA), std::ref(booksA), std::ref(voucherA), std::ref(failureA));
    std::thread b(seat, std::ref(mainB), std::ref(booksB), std::ref(voucherB), std::ref(failureB));
    go = true;
    a.join();
    b.join();
    EXPECT_EQ(failureA, QString());
    EXPECT_EQ(failureB, QString());
    // Both seats report the same first voucher: the later one learns the voucher the earlier one
    // booked under.
    EXPECT_EQ(voucherA, QStringLiteral("0001"));
    EXPECT_EQ(voucherB, QStringLiteral("0001"));
    // Two booking rows, matching the invoice's two positions, and one T_ZE_GEBUCHT row show the
    // second seat added nothing.
    EXPECT_EQ(GetIBSQLResult(booksA, QStringLiteral("N"), QStringLiteral("select count(*) as N from T_BUCHUNG")).toInt(), 2);
    EXPECT_EQ(GetIBSQLResult(booksA, QStringLiteral("N"), QStringLiteral("select count(*) as N from T_ZE_GEBUCHT")).toInt(), 1);
    // ZUSTAND 'G' marks the recorded payment as booked.
    EXPECT_EQ(GetIBSQLResult(mainA, QStringLiteral("Z"), QStringLiteral("select ZUSTAND as Z from T_VB_ZAHLEING where ID_ZE = ?"),
                             {idZe}).toString(), QStringLiteral("G"));
}

// Both seats book the full amounts of the same marked invoices in groups at once: each invoice
// is paid once, and what a seat was refused left no rows.
TEST_F(PaymentTwoSeats, BookingTheSameInvoicesInGroupsAtOncePaysEachOnce)
{
    QList<qint64> ids;
    // Six invoices of 40.00 plus 12.50 each, so every invoice is open for 52.50.
    for (int i = 1; i <= 6; ++i)
        ids << invoice(qPrintable(QStringLiteral("R-%1").arg(i)), {{"Mitgliedsbeitrag", "2000", "40.00"}, {"Pacht", "2030", "12.50"}});
    BatchEntry entry;
    entry.zm = QStringLiteral("J");
    entry.date = QDate(Year, 4, 2);
    entry.year = Year;
    entry.moneyAccount = QStringLiteral("1200");
    entry.client = Club;
    QList<GroupPayment> groupA;
    for (qint64 id : ids)
        groupA << GroupPayment{PlanBatchPayment(read(id), entry).plan};
    // The other seat marked the same invoices the other way round.
    QList<GroupPayment> groupB(groupA.rbegin(), groupA.rend());
    const FibuSettings settings = m_bu->fibuSettings();
    seatsThroughServer();
    BookingEnvironment env;
    env.client = Club;
    env.taxRate = [](const QString&, const QDate&) { return std::optional<Money>(); };

    std::atomic<bool> go{false};
    const auto seat = [&](db::Database& mainDb, db::Database& booksDb, QList<GroupPayment>& group) {
        while (!go)
            std::this_thread::yield();
        PostPaymentGroup(mainDb, booksDb, group, env, settings);
    };
    std::thread a(seat, std::ref(mainA), std::ref(booksA), std::ref(groupA));
    std::thread b(seat, std::ref(mainB), std::ref(booksB), std::ref(groupB));
    go = true;
    a.join();
    b.join();
    int booked = 0;
    // Every payment either booked, or was refused with a message and left no payment id.
    for (const QList<GroupPayment>* group : {&groupA, &groupB})
        for (const GroupPayment& p : *group) {
            EXPECT_TRUE(p.booked || (p.idZe == 0 && !p.failure.isEmpty())) << p.failure.toStdString();
            booked += p.booked ? 1 : 0;
        }
    // Across both seats the number of bookings equals the number of invoices, so each invoice went
    // to exactly one seat.
    EXPECT_EQ(booked, ids.size());
    const auto number = [](db::Database& database, const QString& sql, const db::Params& params = {}) {
        return GetIBSQLResult(database, QStringLiteral("N"), sql, params).toInt();
    };
    for (qint64 id : ids) {
        // Per invoice: one payment row, the header fully paid (OSUMME 0, STATUS 'B'), and both
        // positions paid up to their amount.
        EXPECT_EQ(number(mainA, QStringLiteral("select count(*) as N from T_VB_ZAHLEING where ID_RE = ?"), {id}), 1);
        EXPECT_EQ(number(mainA, QStringLiteral("select count(*) as N from T_VE_REKOPF where ID_RE = ? and OSUMME = 0 "
                                               "and STATUS = 'B'"), {id}), 1);
        EXPECT_EQ(number(mainA, QStringLiteral("select count(*) as N from T_VE_REPOS where ID_RE = ? and BEZAHLT = GBETRAG"),
                         {id}), 2);
    }
    EXPECT_EQ(number(mainA, QStringLiteral("select count(*) as N from T_VB_ZAHLEING where ZUSTAND <> 'G'")), 0);
    // Six invoices times two positions give twelve booking rows, six T_ZE_GEBUCHT rows and six
    // distinct vouchers.
    EXPECT_EQ(number(booksA, QStringLiteral("select count(*) as N from T_BUCHUNG")), 2 * ids.size());
    EXPECT_EQ(number(booksA, QStringLiteral("select count(*) as N from T_ZE_GEBUCHT")), ids.size());
    EXPECT_EQ(number(booksA, QStringLiteral("select count(distinct BELEG) as N from T_BUCHUNG")), ids.size());
}

// Both seats take back the same payment with its reminder fee at once: one records it, the other
// is refused, and the fee is given back once.
TEST_F(PaymentTwoSeats, TakingBackAFeeAtOnceGivesItBackOnce)
{
    // 22.36 plus a reminder fee of 2.50 make 24.86 open; the plan with true pays both, and it is
    // recorded and booked.
    const qint64 id = invoice("R-1", {{"Mitgliedsbeitrag", "2000", "22.36"}}, "2.50");
    book(record(plan(id, entry("24.86"), true)));
    // The negative entry takes back the whole 24.86, so the plan gives the 2.50 fee back as
    // fee1Returned.
    const PaymentPlan back = plan(id, entry("-24.86"), true);
    ASSERT_EQ(back.fee1Returned, Money::fromCents(250));
    seatsThroughServer();

    std::atomic<bool> go{false};
    // Counted atomically, because both threads may increment it.
    std::atomic<int> recorded{0};
    QString failureA, failureB;
    const auto seat = [&](db::Database& mainDb, QString& failure) {
        while (!go)
            std::this_thread::yield();
        try {
            // Each seat records the same take-back plan in its own unit of work on its own
            // connection.
            UnitOfWork::run(mainDb, [&](db::Transaction& t) { RecordPayment(t, back); });
            ++recorded;
        } catch (const std::exception& e) {
            failure = userMessage(e);
        }
    };
    std::thread a(seat, std::ref(mainA), std::ref(failureA));
    std::thread b(seat, std::ref(mainB), std::ref(failureB));
    go = true;
    a.join();
    b.join();
    // Exactly one take-back was recorded; the messages are printed to show why if not.
    EXPECT_EQ(recorded, 1) << failureA.toStdString() << failureB.toStdString();
    const auto header = [&](const char* column) {
        return GetIBSQLResult(mainA, QStringLiteral("V"),
                              QStringLiteral("select %1 as V from T_VE_REKOPF where ID_RE = ?").arg(QLatin1String(column)), {id})
            .toMoney();
    };
    // MAHN1BEZ is empty again and 24.86 is open once more, so the fee went back once; two payment
    // rows are the original and one take-back.
    EXPECT_EQ(header("MAHN1BEZ"), Money());
    EXPECT_EQ(header("OSUMME"), Money::fromCents(2486));
    EXPECT_EQ(GetIBSQLResult(mainA, QStringLiteral("N"), QStringLiteral("select count(*) as N from T_VB_ZAHLEING")).toInt(), 2);
}

// The payment dialog was open on one seat while the other booked the invoice's open amount:
// booking what the dialog showed is refused with the new open amount, not offered as an
// overpayment, and only the other seat's payment stays.
TEST_F(PaymentTwoSeats, APaymentTheOtherSeatBookedWhileTheDialogWasOpenIsNamed)
{
    const qint64 id = invoice("R-1", {{"Mitgliedsbeitrag", "2000", "48.50"}});
    const PaymentPlan otherPlan = plan(id, entry("48.50"));
    // This seat works through the server as well.
    const QString mainPath = main().params().database;
    main().detach();
    // main() becomes a server connection so the dialog's seat and mainB can see each other's
    // commits.
    test::attachThroughServer(main(), mainPath);
    test::attachThroughServer(mainB, mainPath);

    TfZEingang dialog(*m_context, InvoiceLevel::Member, id);
    // After activation the amount field shows the full open amount of 48,50.
    dialog.FormActivate();
    dialog.chooseMoneyAccount(QStringLiteral("1200"));
    dialog.EZDatum()->setDate(QDate(Year, 3, 5));
    EXPECT_EQ(dialog.ERBetrag()->text(), QStringLiteral("48,50"));
    // The other seat pays the invoice in full while the dialog still shows 48,50.
    UnitOfWork::run(mainB, [&](db::Transaction& t) { RecordPayment(t, otherPlan); });

    // Booking fails instead of treating the 48,50 as an overpayment, so no question is asked.
    EXPECT_FALSE(dialog.BuchenClick());
    EXPECT_TRUE(prompter().questions().isEmpty()) << prompter().questions().join(u'|').toStdString();
    EXPECT_EQ(prompter().lastMessage().text,
              QStringLiteral("Der offene Betrag der Rechnung R-1 wurde inzwischen an einem anderen Arbeitsplatz geändert "
                             "(0,00 statt 48,50).\nDie Zahlung wurde nicht eingetragen; bitte prüfen Sie den Betrag und "
                             "buchen Sie erneut."));
    // The dialog's amount field is refreshed to the new open amount of 0,00.
    EXPECT_EQ(dialog.ERBetrag()->text(), QStringLiteral("0,00"));
    // Only the other seat's payment is stored for the invoice.
    EXPECT_EQ(GetIBSQLResult(mainB, QStringLiteral("N"), QStringLiteral("select count(*) as N from T_VB_ZAHLEING where ID_RE = ?"),
                             {id}).toInt(),
              1);
    mainB.detach();
}

} // namespace
} // namespace qel
