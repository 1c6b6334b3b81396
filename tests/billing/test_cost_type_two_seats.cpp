// Two seats adding cost types at the same moment through the server: every new id once, and
// both cost types saved.

#include "BillingTestSupport.h"
#include "TestInstallation.h"

#include "billing/CostTypes.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/db/Transaction.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <QSet>

#include <atomic>
#include <thread>

namespace qel {
namespace {

// Draws one id inside its own unit of work, so each draw runs in a separate transaction on the
// given seat. The result is whatever NextCostTypeId returned for that transaction.
int nextId(db::Database& database, const QString& level)
{
    int id = 0;
    UnitOfWork::run(database, [&](db::Transaction& transaction) { id = NextCostTypeId(transaction, level); });
    return id;
}

class CostTypeTwoSeats : public test::DatabaseTest {
protected:
    // The default connection is detached, and both seats are attached through the server to the
    // same database path. The two threads then work on one database over two separate connections.
    void SetUp() override
    {
        QEL_SKIP_WITHOUT_TEST_SERVER();
        db().detach();
        for (db::Database* seat : {&seatA, &seatB})
            test::attachThroughServer(*seat, m_database.path());
    }

    db::Database seatA, seatB;
};

TEST_F(CostTypeTwoSeats, IdsDrawnAtTheSameMomentDiffer)
{
    constexpr int PerSeat = 40;
    // Both threads spin on this flag, so their draws overlap in time instead of one seat finishing
    // before the other starts.
    std::atomic<bool> go{false};
    QList<int> idsA, idsB;
    const auto seat = [&](db::Database& database, QList<int>& ids) {
        while (!go)
            std::this_thread::yield();
        for (int i = 0; i < PerSeat; ++i)
            ids << nextId(database, CostLevel::Club);
    };
    std::thread a(seat, std::ref(seatA), std::ref(idsA));
    std::thread b(seat, std::ref(seatB), std::ref(idsB));
    go = true;
    a.join();
    b.join();
    QSet<int> all;
    // Each id must lie in the user range. Any id handed out twice shrinks the set, so 40 per seat
    // must give exactly 80 distinct ids.
    for (int id : idsA + idsB) {
        EXPECT_GE(id, FirstUserCostTypeId);
        EXPECT_LE(id, LastUserCostTypeId);
        all.insert(id);
    }
    EXPECT_EQ(all.size(), 2 * PerSeat);
}

TEST_F(CostTypeTwoSeats, TwoNewCostTypesSavedTogetherBothStay)
{
    const int idA = nextId(seatA, CostLevel::Club);
    const int idB = nextId(seatB, CostLevel::Club);
    ASSERT_NE(idA, idB);
    // Both seats save while the other's transaction is still open.
    db::Transaction ta(seatA), tb(seatB);
    // Both rows go in at the club level 'M' as user cost types ('U') with status 'A'. Only ID_KA
    // and TEXT differ between the seats.
    const QString insert = QStringLiteral("insert into T_KOST_ART (ID_KA, BEZUG, TEXT, TYP, STATUS) values (?, 'M', ?, 'U', 'A')");
    db::Statement(ta, insert).execute({idA, QStringLiteral("Heckenschnitt")});
    db::Statement(tb, insert).execute({idB, QStringLiteral("Wegebau")});
    ta.commit();
    tb.commit();
    // Reading on seat A must see seat B's committed row as well, so the count over both ids is 2.
    db::Transaction read(seatA);
    db::Statement count(read, QStringLiteral("select count(*) from T_KOST_ART where ID_KA in (?, ?) and BEZUG = 'M'"));
    db::ResultSet rows = count.open({idA, idB});
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.value(0).toInt(), 2);
}

} // namespace
} // namespace qel
