// Two seats writing invoices at the same moment through the server: every number once, every
// charge billed once; a cancelled invoice comes back only with its charges as they were.

#include "BillingTestSupport.h"
#include "TestInstallation.h"

#include "billing/InvoiceEdits.h"
#include "billing/InvoiceStates.h"
#include "billing/InvoiceWriter.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <QSet>

#include <atomic>
#include <chrono>
#include <thread>

namespace qel {
namespace {

class TwoSeatsTest : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        QEL_SKIP_WITHOUT_TEST_SERVER();
        data.club(7, QStringLiteral("A-"));
        data.member(123, 7);
        // Both seats reach the same file through the server.
        db().detach();
        for (db::Database* seat : {&seatA, &seatB}) {
            test::attachThroughServer(*seat, m_database.path());
        }
    }

    test::BillingData data{db()};
    db::Database seatA, seatB;
};

TEST_F(TwoSeatsTest, TwoHundredNumbersEachAreAllUnique)
{
    constexpr int PerSeat = 200;
    std::atomic<bool> go{false};
    QList<InvoiceResult> resultsA, resultsB;
    const auto seat = [&](db::Database& database, QList<InvoiceResult>& results) {
        InvoiceWriter writer(database, test::keyNumbering());
        while (!go)
            std::this_thread::yield();
        for (int i = 0; i < PerSeat; ++i)
            results << writer.writeEmptyInvoice(InvoiceLevel::Member, 123, QDate(2024, 6, 1));
    };
    std::thread a(seat, std::ref(seatA), std::ref(resultsA));
    std::thread b(seat, std::ref(seatB), std::ref(resultsB));
    go = true;
    a.join();
    b.join();

    QSet<QString> numbers;
    for (const InvoiceResult& r : resultsA + resultsB) {
        ASSERT_TRUE(r.written()) << r.message.toStdString();
        numbers.insert(r.renr);
    }
    EXPECT_EQ(numbers.size(), 2 * PerSeat);
    EXPECT_EQ(test::BillingData(seatA).count(QStringLiteral("T_VE_REKOPF")), 2 * PerSeat);
    EXPECT_EQ(test::BillingData(seatA).count(QStringLiteral("T_VE_REKOPF where RENR starting with 'A-2400123'")),
              2 * PerSeat);
    EXPECT_TRUE(numbers.contains(QStringLiteral("A-240012301")));
    EXPECT_TRUE(numbers.contains(QStringLiteral("A-2400123400")));
}

// Seat B has taken number 02 of the stem (seat A's 01 was not visible to it yet) and holds its
// record of the highest number drawn when seat A records 01: A keeps its number, so none is
// left out below B's.
TEST_F(TwoSeatsTest, ANumberStaysWhenAnotherSeatHoldsTheRecordOfAHigherOne)
{
    db::Transaction holding(seatB);
    db::Statement header(holding, QStringLiteral("select IDR from P_WRITE_NEW_RE_VE(123, '2024-06-01', 'A-240012302')"));
    db::ResultSet created = header.open();
    ASSERT_TRUE(created.next());
    created.close();
    db::Statement(holding, QStringLiteral("insert into T_RENR_STAND (EBENE, ID_ABS, STAMM, ZAEHLER) "
                                          "values ('VE', 7, 'A-2400123', 2)")).execute();
    std::thread commitLater([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        holding.commit();
    });
    const InvoiceResult mine =
        InvoiceWriter(seatA, test::keyNumbering()).writeEmptyInvoice(InvoiceLevel::Member, 123, QDate(2024, 6, 1));
    commitLater.join();

    ASSERT_TRUE(mine.written()) << mine.message.toStdString();
    EXPECT_EQ(mine.renr, QStringLiteral("A-240012301"));
    test::BillingData seatData(seatA);
    EXPECT_EQ(seatData.count(QStringLiteral("T_VE_REKOPF where RENR in ('A-240012301', 'A-240012302')")), 2);
    EXPECT_EQ(seatData.value(QStringLiteral("ZAEHLER"), QStringLiteral("select ZAEHLER from T_RENR_STAND where "
                                                                       "EBENE = 'VE' and ID_ABS = 7 and STAMM = 'A-2400123'"))
                  .toInt(),
              2);
}

TEST_F(TwoSeatsTest, AChargeBothSeatsBillAtOnceIsBilledOnce)
{
    test::BillingData seatData(seatA);
    const qint64 charge = seatData.memberCharge(123, 2024, 1010, "1", "30");

    // Seat A has written its invoice and not committed yet when seat B writes its own.
    db::Transaction holding(seatA);
    db::Statement header(holding, QStringLiteral("select IDR from P_WRITE_NEW_RE_VE(123, '2024-06-01', 'A-240012350')"));
    db::ResultSet created = header.open();
    ASSERT_TRUE(created.next());
    const int idRe = created.value(0).toInt();
    created.close();
    db::Statement position(holding, QStringLiteral("select RPOS from P_WRITE_REPOS_MG(?, ?)"));
    db::ResultSet written = position.open({idRe, charge});
    ASSERT_TRUE(written.next());
    EXPECT_EQ(written.value(0).toInt(), 1);
    written.close();

    const InvoiceResult other = InvoiceWriter(seatB, test::keyNumbering()).invoiceCharges(InvoiceLevel::Member, 123, {charge}, QDate(2024, 6, 1));
    EXPECT_EQ(other.outcome, InvoiceResult::Outcome::Failed);
    holding.commit();

    EXPECT_EQ(seatData.count(QStringLiteral("T_VE_REPOS where ID_SOLL = ?"), {charge}), 1);
    EXPECT_EQ(seatData.count(QStringLiteral("T_VE_REKOPF")), 1);
    EXPECT_EQ(seatData.chargeRenr(charge), QStringLiteral("A-240012350"));
}

// One seat takes the number off a charge of a cancelled invoice while the other brings the
// invoice back: whichever comes first, the other is refused, so the invoice never returns
// without its charge.
TEST_F(TwoSeatsTest, AnInvoiceComesBackFromCancelledOnlyWhileNoSeatReleasesItsCharges)
{
    test::BillingData seatData(seatA);
    const qint64 charge = seatData.memberCharge(123, 2024, 1010, "1", "30");
    const InvoiceResult r = InvoiceWriter(seatA, test::keyNumbering())
                                .invoiceCharges(InvoiceLevel::Member, 123, {charge}, QDate(2024, 6, 1));
    ASSERT_EQ(r.outcome, InvoiceResult::Outcome::Written);
    const auto change = [&](db::Database& seat, InvoiceStateChange what) {
        return UnitOfWork::run(
            seat, [&](db::Transaction& t) { return changeInvoiceState(t, InvoiceLevel::Member, r.idRe, what); });
    };
    const QString release = QStringLiteral("update T_MG_SOLL set RENR = null, REPOS = null where ID_SOLL = ?");
    const auto status = [&] {
        return seatData.value(QStringLiteral("STATUS"), QStringLiteral("select STATUS from T_VE_REKOPF where ID_RE = ?"),
                              {r.idRe}).toString();
    };

    // Seat A brings it back and has not committed yet: seat B cannot release the charge.
    change(seatA, InvoiceStateChange::Cancel);
    {
        db::Transaction back(seatA);
        EXPECT_EQ(changeInvoiceState(back, InvoiceLevel::Member, r.idRe, InvoiceStateChange::Uncancel),
                  QStringLiteral("E"));
        db::Transaction releasing(seatB);
        EXPECT_ANY_THROW(db::Statement(releasing, release).execute({charge}));
        back.commit();
    }
    EXPECT_EQ(seatData.chargeRenr(charge), r.renr);

    // Seat B releases it and has not committed yet: seat A cannot bring the invoice back.
    change(seatA, InvoiceStateChange::Cancel);
    db::Transaction releasing(seatB);
    db::Statement(releasing, release).execute({charge});
    EXPECT_ANY_THROW(change(seatA, InvoiceStateChange::Uncancel));
    releasing.commit();
    EXPECT_EQ(status(), QStringLiteral("S"));
    EXPECT_THROW(change(seatA, InvoiceStateChange::Uncancel), Error);
    EXPECT_EQ(status(), QStringLiteral("S"));
}

// A manual invoice is a draft without a number until its number is typed: while seat A has one
// open, seat B writes its own manual invoice of the same club; a number both type is still
// taken once.
TEST_F(TwoSeatsTest, TwoSeatsEachWriteAManualInvoiceOfTheSameClub)
{
    const auto draft = [](db::Database& seat) {
        return UnitOfWork::run(seat, [](db::Transaction& t) {
            return InvoiceEdits::createManualInvoice(t, InvoiceLevel::Member, 7, QDate(2024, 6, 1));
        });
    };
    const qint64 first = draft(seatA);
    qint64 second = 0;
    ASSERT_NO_THROW(second = draft(seatB));
    EXPECT_NE(first, second);
    test::BillingData seatData(seatA);
    EXPECT_EQ(seatData.count(QStringLiteral("T_VE_REKOPF where ID_ABS = 7 and RENR is null and STATUS = 'E'")), 2);

    const auto number = [](db::Database& seat, qint64 idRe) {
        UnitOfWork::run(seat, [idRe](db::Transaction& t) {
            db::Statement(t, QStringLiteral("update T_VE_REKOPF set RENR = 'M-1' where ID_RE = ?")).execute({idRe});
        });
    };
    number(seatA, first);
    EXPECT_ANY_THROW(number(seatB, second));
    EXPECT_EQ(seatData.count(QStringLiteral("T_VE_REKOPF where RENR = 'M-1'")), 1);
}

TEST_F(TwoSeatsTest, TwoSeatsRunningTheClubsYearAtOnceBillEachMemberOnce)
{
    test::BillingData seatData(seatA);
    for (int mg = 300; mg < 340; ++mg) {
        seatData.member(mg, 7);
        seatData.memberCharge(mg, 2024, 1010, "1", "30");
        seatData.memberCharge(mg, 2024, 2000, "1", "4.5");
    }
    std::atomic<bool> go{false};
    InvoiceRunResult runA, runB;
    const auto seat = [&](db::Database& database, InvoiceRunResult& run) {
        InvoiceWriter writer(database, test::keyNumbering());
        while (!go)
            std::this_thread::yield();
        run = writer.invoiceMembers(7, 2024, ChargeScope::Year, QDate(2024, 6, 1));
    };
    std::thread a(seat, std::ref(seatA), std::ref(runA));
    std::thread b(seat, std::ref(seatB), std::ref(runB));
    go = true;
    a.join();
    b.join();

    EXPECT_TRUE(runA.failures().isEmpty()) << runA.summary().toStdString();
    EXPECT_TRUE(runB.failures().isEmpty()) << runB.summary().toStdString();
    EXPECT_EQ(runA.invoices() + runB.invoices(), 40);
    EXPECT_EQ(seatData.count(QStringLiteral("T_VE_REKOPF")), 40);
    EXPECT_EQ(seatData.count(QStringLiteral("T_VE_REPOS")), 80);
    EXPECT_EQ(seatData.count(QStringLiteral("(select distinct RENR from T_VE_REKOPF) D")), 40);
    EXPECT_EQ(seatData.count(QStringLiteral("(select ID_MG from T_VE_REKOPF group by ID_MG having count(*) > 1) D")), 0);
    EXPECT_EQ(seatData.count(QStringLiteral("T_VE_REKOPF where SUMME <> 34.5")), 0);
}

} // namespace
} // namespace qel
