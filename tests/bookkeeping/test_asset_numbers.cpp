// Asset numbers: the counters of the federation and of a club give each number once, also to
// two seats saving new assets at the same time through the server.

#include "BookingTestSupport.h"
#include "TestInstallation.h"

#include "bookkeeping/AssetSaving.h"
#include "bookkeeping/Assets.h"
#include "bookkeeping/BookingWork.h"
#include "foundation/app/UnitOfWork.h"

#include <QSet>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace qel {
namespace {

class AssetNumbers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ExecuteIBSQL(mainDb(), QStringLiteral("insert into T_VEREINE (ID_VE, VEREIN, ANLNR) values (42, 'Sonnenschein', 7)")));
        ASSERT_TRUE(ExecuteIBSQL(mainDb(), QStringLiteral("insert into T_VEREINE (ID_VE, VEREIN) values (43, 'Abendrot')")));
        ASSERT_TRUE(ExecuteIBSQL(mainDb(), QStringLiteral("insert into T_VERBAND (ID_VB, VERBAND, ANLNR) values (1, 'Landesverband', 20)")));
    }
    db::Database& mainDb() { return m_main.db(); }

    test::TestDatabase m_main{test::Template::Main};
};

TEST_F(AssetNumbers, ProposalAndDrawOfClubAndFederation)
{
    struct Case {
        bool federation;
        int club;
        int proposed;
    };
    for (const Case& c : {Case{false, 42, 8}, Case{false, 43, 1}, Case{true, 0, 21}}) {
        const int proposed = UnitOfWork::read(mainDb(), [&](db::Transaction& t) { return GetNextANLNR(t, c.federation, c.club); });
        EXPECT_EQ(proposed, c.proposed);
        int drawn = 0;
        UnitOfWork::run(mainDb(), [&](db::Transaction& t) { drawn = IncANLNR(t, c.federation, c.club); });
        EXPECT_EQ(drawn, c.proposed);
        EXPECT_EQ(UnitOfWork::read(mainDb(), [&](db::Transaction& t) { return GetNextANLNR(t, c.federation, c.club); }),
                  c.proposed + 1);
    }
    EXPECT_THROW(UnitOfWork::run(mainDb(), [&](db::Transaction& t) { IncANLNR(t, false, 99); }), Error);
}

class AssetNumbersTwoSeats : public AssetNumbers {
protected:
    void SetUp() override
    {
        QEL_SKIP_WITHOUT_TEST_SERVER();
        AssetNumbers::SetUp();
        mainDb().detach();
        m_fibu.db().detach();
        for (auto* seat : {&seatA, &seatB}) {
            for (auto [database, path] : {std::pair{&seat->main, m_main.path()}, std::pair{&seat->fibu, m_fibu.path()}}) {
                test::attachThroughServer(*database, path);
            }
        }
    }

    struct Seat {
        db::Database main;
        db::Database fibu;
    };
    Seat seatA, seatB;
    test::TestDatabase m_fibu{test::Template::Fibu};
};

TEST_F(AssetNumbersTwoSeats, FiftyNewAssetsEachGetUniqueNumbers)
{
    constexpr int PerSeat = 50;
    std::atomic<bool> go{false};
    QList<int> numbersA, numbersB;
    QString failureA, failureB;
    const auto seat = [&](Seat& s, QList<int>& numbers, QString& failure) {
        while (!go)
            std::this_thread::yield();
        try {
            for (int i = 0; i < PerSeat; ++i) {
                AssetSave save;
                save.isNew = true;
                save.asset.JAHR = 2024;
                save.asset.TEXT = QStringLiteral("Gerät %1").arg(i);
                save.asset.DATUM = QDate(2024, 5, 1);
                save.drawAssetNumber = true;
                Asset saved;
                RunBookingWork(s.fibu, [&](db::Transaction& t) {
                    saved = SaveAsset(t, save, [&] {
                        int drawn = 0;
                        RunBookingWork(s.main, [&](db::Transaction& m) { drawn = IncANLNR(m, false, 42); });
                        return drawn;
                    });
                });
                numbers << saved.ANLNR;
            }
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
    };
    std::thread a(seat, std::ref(seatA), std::ref(numbersA), std::ref(failureA));
    std::thread b(seat, std::ref(seatB), std::ref(numbersB), std::ref(failureB));
    go = true;
    a.join();
    b.join();
    ASSERT_TRUE(failureA.isEmpty()) << failureA.toStdString();
    ASSERT_TRUE(failureB.isEmpty()) << failureB.toStdString();
    QSet<int> numbers;
    for (int n : numbersA + numbersB)
        numbers.insert(n);
    EXPECT_EQ(numbers.size(), 2 * PerSeat);
    EXPECT_EQ(GetIBSQLResult(seatA.fibu, QStringLiteral("N"),
                             QStringLiteral("select count(distinct ANLNR) as N from T_ANLAGEN where JAHR = 2024")).toInt(),
              2 * PerSeat);
}

} // namespace
} // namespace qel
