// Deleting a club takes the club and everything that belongs to it in one transaction: all of
// it goes, or nothing does.

#include "ClubTestSupport.h"

#include "TestInstallation.h"

#include "billing/PaymentOrders.h"
#include "federation_clubs/ClubDeletion.h"
#include "foundation/core/Error.h"
#include "foundation/db/DbError.h"

#include <ibase.h>

#include <functional>
#include <utility>

namespace qel {
namespace {

class ClubDeletionTest : public test::DatabaseTest {
protected:
    ClubDeletionTest()
    {
        // Club 5 with two members (one with charges, an invoice and work hours), plots with
        // a meter reading, a land parcel, a charge and a federation invoice; club 6 beside it.
        data.club(5, "Weg");
        data.member(50, 5);
        data.member(51, 5);
        data.memberBilling(50, 500, 600);
        data.plot(700, 5, 50, "P", "300");
        data.plot(701, 5, {}, "P", "250");
        ExecuteIBSQL(db(), "insert into T_PARZ_WZ (ID_PZ, ZNUMMER) values (700, 'W1')");
        ExecuteIBSQL(db(), "insert into T_PARZ_WZ_ABL (ID_ABL, ID_PZ, ZNUMMER) values (1, 700, 'W1')");
        data.parcel(80, 5, "2000");
        data.clubBilling(5, 900, 910);
        // What the database guards against orphaning: a plot on the parcel with its lease and
        // insurance, the parcel's lease period and a club charge of the parcel.
        ExecuteIBSQL(db(), "update T_PARZ set ID_FL = 80 where ID_PZ = 700");
        ExecuteIBSQL(db(), "insert into T_PARZ_PACHT (ID_PZ, ID_MG, ID_VE, BEGINN) values (700, 50, 5, '2020-01-01')");
        ExecuteIBSQL(db(), "insert into T_PARZ_LAUBENVERS (ID_LV, ID_PZ, JAHR, AKTIVIERT) values (1, 700, 2024, 'J')");
        ExecuteIBSQL(db(), "insert into T_FLURST_PACHT (ID_FL, BEGINN, EPACHT) values (80, '2020-01-01', 0.3)");
        ExecuteIBSQL(db(), "insert into T_VE_SOLL (ID_SOLL, ID_VE, JAHR, BEZUG, ID_FL) values (902, 5, 2024, 'V', 80)");
        ExecuteIBSQL(db(), "insert into T_VE_REFORM (ID_VE, FORMULAR) values (5, 'Standard')");

        data.club(6, "Bleibt");
        data.member(60, 6);
        data.memberBilling(60, 501, 601);
        data.plot(702, 6, 60, "P", "280");
        data.parcel(81, 6, "1500");
        data.clubBilling(6, 901, 911);

        // The transfer list: payment orders of both clubs' invoices (open or sent), of keys that
        // match an invoice of the other level only, and one without an invoice.
        for (const Order& o : orders)
            ExecuteIBSQL(db(), "insert into T_UEBWLIST (ID_UEBW, TYP, ZAHLPFL, BETRAG, ID_RE, EBENE, LS_DATUM) "
                               "values (?, 'L', 'Zahler', 10, ?, ?, ?)",
                         {o.id, o.idRe ? Value(o.idRe) : Value(), o.ebene ? Value(QString::fromLatin1(o.ebene)) : Value(),
                          o.sent ? Value(QDate(2024, 3, 1)) : Value()});
    }

    struct Order {
        int id;
        int idRe;
        const char* ebene;
        bool sent;
        bool ofClub5;
    };
    static constexpr Order orders[] = {
        {1, 600, "M", false, true},  // club 5's member invoice, open
        {2, 600, "M", true, true},   // the same, sent to the bank
        {3, 910, "V", false, true},  // the federation's invoice to club 5
        {4, 601, "M", false, false}, // club 6's
        {5, 911, "V", false, false},
        {6, 600, "V", false, false}, // another invoice of the same key
        {7, 910, "M", false, false},
        {8, 0, nullptr, false, false}, // typed in by hand
    };
    int ordersOfClub5()
    {
        int rows = 0;
        for (const Order& o : orders)
            rows += o.ofClub5 ? data.count("T_UEBWLIST", "ID_UEBW", o.id) : 0;
        return rows;
    }

    // Every row of club 5 and of what hangs below it, per table.
    std::map<std::string, int> rowsOfClub5()
    {
        return {
            {"T_VEREINE", data.count("T_VEREINE", "ID_VE", 5)},
            {"T_MITGL", data.count("T_MITGL", "ID_VE", 5)},
            {"T_MG_SOLL", data.count("T_MG_SOLL", "ID_MG", 50)},
            {"T_VE_REKOPF", data.count("T_VE_REKOPF", "ID_MG", 50)},
            {"T_VE_REPOS", data.count("T_VE_REPOS", "ID_RE", 600)},
            {"T_MITGL_ARBL", data.count("T_MITGL_ARBL", "ID_MG", 50)},
            {"T_PARZ", data.count("T_PARZ", "ID_VE", 5)},
            {"T_PARZ_WZ", data.count("T_PARZ_WZ", "ID_PZ", 700)},
            {"T_PARZ_WZ_ABL", data.count("T_PARZ_WZ_ABL", "ID_PZ", 700)},
            {"T_PARZ_PACHT", data.count("T_PARZ_PACHT", "ID_PZ", 700)},
            {"T_PARZ_LAUBENVERS", data.count("T_PARZ_LAUBENVERS", "ID_PZ", 700)},
            {"T_FLURST_PACHT", data.count("T_FLURST_PACHT", "ID_FL", 80)},
            {"T_FLURST", data.count("T_FLURST", "ID_VE", 5)},
            {"T_VE_SOLL", data.count("T_VE_SOLL", "ID_VE", 5)},
            {"T_VB_REKOPF", data.count("T_VB_REKOPF", "ID_VE", 5)},
            {"T_VB_REPOS", data.count("T_VB_REPOS", "ID_RE", 910)},
            {"T_VE_REFORM", data.count("T_VE_REFORM", "ID_VE", 5)},
            {"T_UEBWLIST", ordersOfClub5()},
        };
    }
    int rowsOfClub6()
    {
        return data.count("T_VEREINE", "ID_VE", 6) + data.count("T_MITGL", "ID_VE", 6) + data.count("T_MG_SOLL", "ID_MG", 60)
               + data.count("T_VE_REKOPF", "ID_MG", 60) + data.count("T_VE_REPOS", "ID_RE", 601)
               + data.count("T_PARZ", "ID_VE", 6) + data.count("T_FLURST", "ID_VE", 6) + data.count("T_VE_SOLL", "ID_VE", 6)
               + data.count("T_VB_REKOPF", "ID_VE", 6) + data.count("T_VB_REPOS", "ID_RE", 911);
    }

    test::ClubData data{db()};
};

TEST_F(ClubDeletionTest, TheClubGoesWithEverythingBelowIt)
{
    for (const auto& [table, rows] : rowsOfClub5())
        ASSERT_GT(rows, 0) << table;
    const int before6 = rowsOfClub6();

    db::Transaction transaction(db());
    EXPECT_GT(DeleteClub(transaction, 5), 14);
    transaction.commit();

    for (const auto& [table, rows] : rowsOfClub5())
        EXPECT_EQ(rows, 0) << table;
    EXPECT_EQ(rowsOfClub6(), before6);
}

// A payment order left behind would still go into a bank file: the orders of the club's
// invoices go with them, by key and level, whatever their state.
TEST_F(ClubDeletionTest, ThePaymentOrdersOfTheClubsInvoicesGoWithThem)
{
    db::Transaction transaction(db());
    DeleteClub(transaction, 5);
    transaction.commit();

    for (const Order& o : orders)
        EXPECT_EQ(data.count("T_UEBWLIST", "ID_UEBW", o.id), o.ofClub5 ? 0 : 1) << "order " << o.id;
}

// Another seat writes a payment order of the club's invoice while the deletion runs, after the
// deletion took the orders (here from inside the deletion, in a transaction of its own): its
// invoice is locked, so the order is refused instead of outliving its invoice.
// A member who moved from club 5 to club 6 keeps the invoice club 5 sent him: it belongs to
// club 5's books and goes with them (its positions, payment and payment order too), while the
// member, his charges and club 6's invoice to him stay.
TEST_F(ClubDeletionTest, TheInvoicesTheClubSentToAMemberWhoMovedGoWithIt)
{
    data.member(61, 6);
    data.memberBilling(61, 502, 602);
    ExecuteIBSQL(db(), "update T_VE_REKOPF set ID_ABS = 5 where ID_RE = 602");
    ExecuteIBSQL(db(), "insert into T_VE_REKOPF (ID_RE, RENR, ID_MG, ID_ABS) values (603, 'RE603', 61, 6)");
    ExecuteIBSQL(db(), "insert into T_VB_ZAHLEING (ID_ZE, EBENE, ID_RE, ZE_UID, BETRAG) values (1, 'M', 602, 'ze-1', 10)");
    ExecuteIBSQL(db(), "insert into T_UEBWLIST (ID_UEBW, TYP, BETRAG, ID_RE, EBENE) values (30, 'L', 10, 602, 'M')");

    db::Transaction transaction(db());
    DeleteClub(transaction, 5);
    transaction.commit();

    EXPECT_EQ(data.count("T_VE_REKOPF", "ID_RE", 602), 0);
    EXPECT_EQ(data.count("T_VE_REPOS", "ID_RE", 602), 0);
    EXPECT_EQ(data.count("T_VB_ZAHLEING", "ID_ZE", 1), 0);
    EXPECT_EQ(data.count("T_UEBWLIST", "ID_UEBW", 30), 0);
    EXPECT_EQ(data.count("T_VE_REKOPF", "ID_RE", 603), 1);
    EXPECT_EQ(data.count("T_MITGL", "ID_MG", 61), 1);
    EXPECT_EQ(data.count("T_MG_SOLL", "ID_SOLL", 502), 1);
}

TEST_F(ClubDeletionTest, AnOrderWrittenWhileTheClubGoesIsRefused)
{
    ExecuteIBSQL(db(), "create trigger T_TEST_OTHER_SEAT for T_VE_REPOS before delete as "
                       "declare variable K integer; "
                       "begin "
                       "  in autonomous transaction do "
                       "  begin "
                       "    select ID_RE from T_VE_REKOPF where ID_RE = old.ID_RE with lock into :K; "
                       "    insert into T_UEBWLIST (ID_UEBW, TYP, BETRAG, ID_RE, EBENE) values (99, 'L', 10, old.ID_RE, 'M'); "
                       "  end "
                       "  when any do begin end "
                       "end");

    db::Transaction transaction(db());
    DeleteClub(transaction, 5);
    transaction.commit();

    EXPECT_EQ(data.count("T_UEBWLIST", "ID_UEBW", 99), 0);
    EXPECT_EQ(ordersOfClub5(), 0);
}

TEST_F(ClubDeletionTest, AFailureInTheMiddleLeavesEverythingInPlace)
{
    // The club row goes last; the database refuses it, after members, plots and parcels went.
    ExecuteIBSQL(db(), "create exception E_TEST_KEEP 'Verein wird noch gebraucht'");
    ExecuteIBSQL(db(), "create trigger T_TEST_KEEP for T_VEREINE before delete as begin exception E_TEST_KEEP; end");
    const auto before = rowsOfClub5();

    {
        db::Transaction transaction(db());
        EXPECT_THROW(DeleteClub(transaction, 5), Error);
        // No commit: the transaction rolls back as the club list's does after the message.
    }

    EXPECT_EQ(rowsOfClub5(), before);
}

TEST_F(ClubDeletionTest, AnUnknownClubIsReported)
{
    db::Transaction transaction(db());
    EXPECT_THROW(DeleteClub(transaction, 77), Error);
}

TEST_F(ClubDeletionTest, RowsOfAnyTableCarryingTheClubKeyGoToo)
{
    // A table of a window still to come.
    ExecuteIBSQL(db(), "create table T_TEST_VE_EXTRA (ID_VE integer, TEXT varchar(20))");
    ExecuteIBSQL(db(), "insert into T_TEST_VE_EXTRA values (5, 'weg')");
    ExecuteIBSQL(db(), "insert into T_TEST_VE_EXTRA values (6, 'bleibt')");

    db::Transaction transaction(db());
    DeleteClub(transaction, 5);
    transaction.commit();

    EXPECT_EQ(data.count("T_TEST_VE_EXTRA", "ID_VE", 5), 0);
    EXPECT_EQ(data.count("T_TEST_VE_EXTRA", "ID_VE", 6), 1);
}

// Two seats through the server: a payment order being written stops the deletion (nothing of
// the club goes), and a deletion under way refuses a payment order of the club's invoices.
class ClubDeletionTwoSeats : public ClubDeletionTest {
protected:
    void SetUp() override
    {
        QEL_SKIP_WITHOUT_TEST_SERVER();
        db().detach();
        for (db::Database* seat : {&seatA, &seatB})
            test::attachThroughServer(*seat, m_database.path());
    }
    int count(db::Database& seat, const char* what)
    {
        return GetIBSQLResult(seat, "N", QStringLiteral("select count(*) as N from ") + QString::fromLatin1(what)).toInt();
    }
    static void expectOtherSeat(const std::function<void()>& work)
    {
        try {
            work();
            ADD_FAILURE() << "no conflict with the other seat";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.hasCode(isc_lock_conflict) || e.hasCode(isc_update_conflict) || e.hasCode(isc_deadlock))
                << e.message().toStdString();
        }
    }
    static void writeOrder(db::Transaction& t, InvoiceLevel level, int idRe, int id)
    {
        lockInvoiceForOrder(t, level, idRe);
        db::Statement insert(t, QStringLiteral("insert into T_UEBWLIST (ID_UEBW, TYP, BETRAG, ID_RE, EBENE) values (?, 'L', 10, ?, ?)"));
        insert.execute({id, idRe, level == InvoiceLevel::Club ? QStringLiteral("V") : QStringLiteral("M")});
    }

    db::Database seatA, seatB;
};

TEST_F(ClubDeletionTwoSeats, APaymentOrderAndTheDeletionWaitForEachOther)
{
    {
        db::Transaction order(seatB);
        writeOrder(order, InvoiceLevel::Member, 600, 20);
        db::Transaction deletion(seatA);
        expectOtherSeat([&] { DeleteClub(deletion, 5); });
        deletion.rollback();
        order.commit();
    }
    EXPECT_EQ(count(seatA, "T_VEREINE where ID_VE = 5"), 1);
    EXPECT_EQ(count(seatA, "T_UEBWLIST where ID_UEBW = 20"), 1);

    {
        db::Transaction deletion(seatA);
        DeleteClub(deletion, 5);
        for (const auto& [level, idRe] : {std::pair{InvoiceLevel::Member, 600}, std::pair{InvoiceLevel::Club, 910}}) {
            db::Transaction order(seatB);
            expectOtherSeat([&] { writeOrder(order, level, idRe, 21); });
        }
        deletion.commit();
    }
    EXPECT_EQ(count(seatB, "T_VEREINE where ID_VE = 5"), 0);
    EXPECT_EQ(count(seatB, "T_UEBWLIST where ID_UEBW in (1, 2, 3, 20, 21)"), 0);
    EXPECT_EQ(count(seatB, "T_UEBWLIST"), 5);
}

} // namespace
} // namespace qel
