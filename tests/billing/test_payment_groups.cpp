// Payments recorded and booked a group at a time: a refused payment leaves no rows while the
// others of its group are booked, a booking the bookkeeping refuses waits for the catch-up, and
// a program killed at any step of a group leaves databases that the catch-up makes agree, with
// no payment booked twice. A child process (this test program, started again) books the group
// and stops at the given step, where the parent kills it.

#include "ChildProcess.h"
#include "PaymentFixture.h"

#include "billing/ui/PaymentFlow.h"

#include <QProcess>

namespace qel {
namespace {

const char* const kGroupMain = "QEL_ZAHLGRUPPE_MAIN";
const char* const kGroupBooks = "QEL_ZAHLGRUPPE_FIBU";
const char* const kGroupStage = "QEL_ZAHLGRUPPE_SCHRITT";

// The full amount of each invoice, booked on 2 April into the money account 1200.
QList<GroupPayment> FullPaymentsOf(db::Database& main, const QList<qint64>& ids)
{
    BatchEntry entry;
    entry.zm = QStringLiteral("J");
    entry.date = QDate(2024, 4, 2);
    entry.year = 2024;
    entry.moneyAccount = QStringLiteral("1200");
    entry.client = 42;
    QList<GroupPayment> group;
    for (qint64 id : ids) {
        const PaymentInvoice invoice = UnitOfWork::read(main, [&](db::Transaction& t) {
            return ReadPaymentInvoice(t, InvoiceLevel::Member, id);
        });
        const BatchOutcome outcome = PlanBatchPayment(invoice, entry);
        EXPECT_EQ(outcome.kind, BatchOutcome::Kind::Book) << outcome.message.toStdString();
        group << GroupPayment{outcome.plan};
    }
    return group;
}

BookingEnvironment GroupTestEnvironment()
{
    BookingEnvironment env;
    env.client = 42;
    env.taxRate = [](const QString&, const QDate&) { return std::optional<Money>(); };
    return env;
}

class PaymentGroups : public test::PaymentTest {
protected:
    QList<qint64> threeInvoices()
    {
        return {invoice("R-1", {{"Mitgliedsbeitrag", "2000", "40.00"}}), invoice("R-2", {{"Pacht", "2030", "60.00"}}),
                invoice("R-3", {{"Mitgliedsbeitrag", "2000", "25.50"}, {"Pacht", "2030", "10.00"}})};
    }
    void post(QList<GroupPayment>& group)
    {
        PostPaymentGroup(main(), books(), group, m_bu->bookingEnvironment(), m_bu->fibuSettings());
    }
    // Every invoice paid once: one journal row "G", its bookings once, the invoice booked.
    void expectEachBookedOnce(const QList<qint64>& ids, int bookingsExpected)
    {
        for (qint64 id : ids) {
            EXPECT_EQ(count(main(), QStringLiteral("select count(*) as N from T_VB_ZAHLEING where ID_RE = ? and ZUSTAND = 'G'"), {id}), 1);
            EXPECT_EQ(headerValue(id, "STATUS"), QStringLiteral("B"));
            EXPECT_EQ(headerValue(id, "OSUMME"), QStringLiteral("0.00"));
        }
        EXPECT_EQ(count(main(), QStringLiteral("select count(*) as N from T_VB_ZAHLEING")), ids.size());
        EXPECT_EQ(count(books(), QStringLiteral("select count(*) as N from T_ZE_GEBUCHT")), ids.size());
        EXPECT_EQ(count(books(), QStringLiteral("select count(*) as N from T_BUCHUNG")), bookingsExpected);
        // The journal and the bookkeeping name the same vouchers.
        EXPECT_EQ(count(main(), QStringLiteral("select count(distinct BELEG) as N from T_VB_ZAHLEING")), ids.size());
        EXPECT_EQ(count(books(), QStringLiteral("select count(distinct BELEG) as N from T_BUCHUNG")), ids.size());
    }
};

TEST_F(PaymentGroups, ARefusedPaymentLeavesNoRowsAndTheOthersAreBooked)
{
    const QList<qint64> ids = threeInvoices();
    QList<GroupPayment> group = FullPaymentsOf(main(), ids);
    // R-2 was paid in part after the plan was made.
    payPartOnFirstPosition(ids[1], "20.00");
    const int journalBefore = count(main(), QStringLiteral("select count(*) as N from T_VB_ZAHLEING"));
    post(group);

    EXPECT_TRUE(group[0].booked);
    EXPECT_EQ(group[1].idZe, 0);
    EXPECT_FALSE(group[1].booked);
    EXPECT_TRUE(group[1].failure.contains(QStringLiteral("hat sich inzwischen geändert"))) << group[1].failure.toStdString();
    EXPECT_TRUE(group[2].booked);
    EXPECT_EQ(group[0].voucher, QStringLiteral("0002"));
    EXPECT_EQ(group[2].voucher, QStringLiteral("0003"));
    EXPECT_EQ(count(main(), QStringLiteral("select count(*) as N from T_VB_ZAHLEING")), journalBefore + 2);
    EXPECT_EQ(paid(ids[1]), QStringList{"20.00"});
    EXPECT_EQ(headerValue(ids[1], "OSUMME"), QStringLiteral("40.00"));
    // The part payment of R-2 came first.
    EXPECT_EQ(bookings().mid(1), (QStringList{"2000|1200|40.00|17 Mitgliedsbeitrag, Müller,Jörg, R-1 LS|0002",
                                       "2000|1200|25.50|17 Mitgliedsbeitrag, Müller,Jörg, R-3 LS|0003",
                                       "2030|1200|10.00|17 Pacht, Müller,Jörg, R-3 LS|0003"}));
    EXPECT_EQ(count(main(), QStringLiteral("select count(*) as N from T_VB_ZAHLEING where ZUSTAND <> 'G'")), 0);
}

TEST_F(PaymentGroups, ABookingTheBookkeepingRefusesWaitsForTheCatchUpAlone)
{
    const QList<qint64> ids = threeInvoices();
    QList<GroupPayment> group = FullPaymentsOf(main(), ids);
    ASSERT_TRUE(ExecuteIBSQL(books(), QStringLiteral("create exception E_TEST_PACHT 'Pachtkonto gesperrt'")));
    ASSERT_TRUE(ExecuteIBSQL(books(), QStringLiteral("create trigger T_TEST_PACHT for T_BUCHUNG before insert "
                                                     "as begin if (new.BETRAG = 10) then exception E_TEST_PACHT; end")));
    post(group);

    EXPECT_TRUE(group[0].booked);
    EXPECT_TRUE(group[1].booked);
    EXPECT_NE(group[2].idZe, 0) << "the invoice holds the payment";
    EXPECT_FALSE(group[2].booked);
    EXPECT_TRUE(group[2].failure.contains(QStringLiteral("Pachtkonto gesperrt"))) << group[2].failure.toStdString();
    EXPECT_EQ(journal("ZUSTAND", group[2].idZe), QStringLiteral("O"));
    EXPECT_TRUE(journal("FEHLER", group[2].idZe).contains(QStringLiteral("Pachtkonto gesperrt")));
    // Its first booking went back with it: nothing of R-3 is in the books.
    EXPECT_EQ(count(books(), QStringLiteral("select count(*) as N from T_BUCHUNG where TEXT containing 'R-3'")), 0);
    EXPECT_EQ(count(books(), QStringLiteral("select count(*) as N from T_ZE_GEBUCHT")), 2);

    ASSERT_TRUE(ExecuteIBSQL(books(), QStringLiteral("drop trigger T_TEST_PACHT")));
    BookPendingPayments(*m_context);
    EXPECT_EQ(prompter().lastMessage().text, QStringLiteral("1 Zahlungseingänge nachgebucht."));
    expectEachBookedOnce(ids, 4);
}

// The circle has one number left: the first payment of the group takes it; the others are taken
// back when their numbers cannot be drawn: no journal row, no booking, each invoice exactly as
// it was (paid amounts, fees paid, payment day, direct-debit state, totals).
TEST_F(PaymentGroups, PaymentsPastTheLastVoucherNumberAreTakenBackLeavingTheirInvoicesAsTheyWere)
{
    const qint64 first = invoice("R-1", {{"Mitgliedsbeitrag", "2000", "40.00"}});
    const qint64 withFees = invoice("R-2", {{"Mitgliedsbeitrag", "2000", "40.00", "15.00"}, {"Pacht", "2030", "60.00"}},
                                    "5.00", "2.50");
    const qint64 debit = invoice("R-3", {{"Pacht", "2030", "10.00"}});
    ASSERT_TRUE(ExecuteIBSQL(main(), QStringLiteral("update T_VE_REKOPF set ZAHLTAG = '2024-02-01', LS_STATUS = 'L' "
                                                    "where ID_RE = ?"), {debit}));
    const auto state = [&](qint64 id) {
        QStringList values;
        for (const char* column : {"STATUS", "SUMME", "OSUMME", "ZAHLTAG", "LS_STATUS", "MAHN1BEZ", "MAHN2BEZ"})
            values << headerValue(id, column);
        return values + paid(id);
    };
    const QStringList withFeesBefore = state(withFees);
    const QStringList debitBefore = state(debit);
    QList<GroupPayment> group = FullPaymentsOf(main(), {first});
    group << GroupPayment{plan(withFees, entry("92.50"), true)};  // both fees and the rest of the positions
    group << FullPaymentsOf(main(), {debit});
    ASSERT_TRUE(group[1].plan.fee1Paid && group[1].plan.fee2Paid);
    ASSERT_TRUE(group[2].plan.lsStatus.has_value());
    UnitOfWork::run(books(), [](db::Transaction& t) { TakeVoucher(t, QStringLiteral("999999998"), 2024); });
    post(group);

    EXPECT_TRUE(group[0].booked);
    EXPECT_EQ(group[0].voucher, QStringLiteral("999999999"));
    for (int i : {1, 2}) {
        EXPECT_TRUE(group[i].noVoucherLeft) << i;
        EXPECT_FALSE(group[i].booked) << i;
        EXPECT_EQ(group[i].idZe, 0) << i;
        EXPECT_EQ(group[i].failure, QStringLiteral("Die Belegnummer 1000000000 ist zu groß: die laufende Nummer darf "
                                                   "höchstens 999.999.999 sein.")) << i;
    }
    EXPECT_EQ(state(withFees), withFeesBefore);
    EXPECT_EQ(state(debit), debitBefore);
    EXPECT_EQ(count(main(), QStringLiteral("select count(*) as N from T_VB_ZAHLEING")), 1);
    EXPECT_EQ(count(main(), QStringLiteral("select count(*) as N from T_VB_ZAHLEING_BU")), 1);
    EXPECT_EQ(count(books(), QStringLiteral("select count(*) as N from T_ZE_GEBUCHT")), 1);
    EXPECT_EQ(bookings(), QStringList{"2000|1200|40.00|17 Mitgliedsbeitrag, Müller,Jörg, R-1 LS|999999999"});
    EXPECT_EQ(count(main(), QStringLiteral("select count(*) as N from T_VB_ZAHLEING where ZUSTAND <> 'G'")), 0)
        << "nothing waits for the catch-up";
}

// The program is killed at a step of a group of three.
struct GroupKill {
    GroupStage stage;
    const char* name;
    int caughtUp;  // the payments the catch-up books
};

void PrintTo(const GroupKill& kill, std::ostream* os) { *os << kill.name; }

class KilledPaymentGroup : public PaymentGroups, public ::testing::WithParamInterface<GroupKill> {};

TEST_P(KilledPaymentGroup, TheCatchUpMakesBothDatabasesAgreeBookingNothingTwice)
{
    const GroupKill& kill = GetParam();
    const QList<qint64> ids = threeInvoices();
    const db::ConnectParams mainParams = main().params();
    const db::ConnectParams booksParams = books().params();
    // The child opens the files embedded, alone.
    main().detach();
    books().detach();
    QProcess child;
    QByteArray seen;
    const bool reached = test::StartChildUntil(child, QStringLiteral("PaymentGroupChild.BooksUntilKilled"),
                                               {{QString::fromLatin1(kGroupMain), mainParams.database},
                                                {QString::fromLatin1(kGroupBooks), booksParams.database},
                                                {QString::fromLatin1(kGroupStage), QString::number(int(kill.stage))}},
                                               "SCHRITT ERREICHT", seen);
    child.kill();
    child.waitForFinished(10000);
    ASSERT_TRUE(reached) << seen.toStdString();
    main().attach(mainParams);
    books().attach(booksParams);

    BookPendingPayments(*m_context);
    EXPECT_EQ(prompter().lastMessage().text,
              kill.caughtUp > 0 ? QStringLiteral("%1 Zahlungseingänge nachgebucht.").arg(kill.caughtUp)
                                : QStringLiteral("Es gibt keine Zahlungseingänge ohne Buchung."));
    expectEachBookedOnce(ids, 4);
    // A second catch-up finds nothing.
    BookPendingPayments(*m_context);
    EXPECT_EQ(prompter().lastMessage().text, QStringLiteral("Es gibt keine Zahlungseingänge ohne Buchung."));
    EXPECT_EQ(count(books(), QStringLiteral("select count(*) as N from T_BUCHUNG")), 4);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, KilledPaymentGroup,
    ::testing::Values(GroupKill{GroupStage::Recorded, "Recorded", 3},
                      // Killed before the bookkeeping's commit: its bookings go with the process.
                      GroupKill{GroupStage::BookingsWritten, "BookingsWritten", 3},
                      // The bookkeeping holds them, the journal does not know yet.
                      GroupKill{GroupStage::Booked, "Booked", 3},
                      GroupKill{GroupStage::Confirmed, "Confirmed", 0}),
    [](const ::testing::TestParamInfo<GroupKill>& info) { return std::string(info.param.name); });

// The child process of the test above: books the three invoices as one group and, at the given
// step, tells the parent and waits to be killed.
TEST(PaymentGroupChild, BooksUntilKilled)
{
    const QString mainFile = qEnvironmentVariable(kGroupMain);
    if (mainFile.isEmpty())
        GTEST_SKIP() << "Nur als Kindprozess der Abbruchtests sinnvoll.";
    const auto stopAt = GroupStage(qEnvironmentVariable(kGroupStage).toInt());
    db::Database main;
    db::Database books;
    db::ConnectParams params;
    params.database = mainFile;
    main.attach(params);
    params.database = qEnvironmentVariable(kGroupBooks);
    books.attach(params);
    QList<GroupPayment> group = FullPaymentsOf(main, {1, 2, 3});
    PostPaymentGroup(main, books, group, GroupTestEnvironment(), FibuSettings(), [&](GroupStage stage) {
        if (stage == stopAt)
            test::TellParentAndWait("SCHRITT ERREICHT");
    });
    std::puts("OHNE HALT FERTIG");
    std::fflush(stdout);
}

} // namespace
} // namespace qel
