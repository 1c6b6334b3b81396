// Two seats starting the member charge computation of one club at the same moment through the
// server: one computes the club while the other's start is refused; every charge once, never
// doubled.

#include "BillingTestSupport.h"
#include "TestInstallation.h"

#include "billing/charges/ChargeEngine.h"
#include "foundation/core/Error.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace qel {
namespace {

constexpr int Members = 8;

class ChargeTwoSeats : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        QEL_SKIP_WITHOUT_TEST_SERVER();
        data.club(1);
        ExecuteIBSQL(db(), QStringLiteral("insert into T_ABRVORG_VE (ID_VE, JAHR) values (1, 2024)"));
        for (int m = 1; m <= Members; ++m) {
            data.member(m, 1);
            for (int p = 0; p < 2; ++p)
                ExecuteIBSQL(db(), QStringLiteral("insert into T_PARZ (ID_PZ, ID_VE, ID_MG, GARTEN, FLAECHE) values (?, 1, ?, ?, 300)"),
                             {m * 10 + p, m, QString::number(m * 10 + p)});
            data.memberCharge(m, 2024, 1000, "1", "30");
            data.memberCharge(m, 2024, 1020, "0", "0.1");
        }
        db().detach();
        for (db::Database* seat : {&seatA, &seatB})
            test::attachThroughServer(*seat, m_database.path());
    }

    test::BillingData data{db()};
    db::Database seatA, seatB;
};

TEST_F(ChargeTwoSeats, BothSeatsStartTheClubAndNoChargeIsDoubled)
{
    // What one seat's runs gave: runs that ran (with their members and failures), and starts
    // refused because the other seat was computing the club at that moment.
    struct Runs {
        int ran = 0;
        int members = 0;
        QStringList failures;
        QString message;
        QStringList refused;
    };
    std::atomic<bool> go{false};
    Runs resultA, resultB;
    const auto seat = [&](db::Database& database, Runs& result) {
        charges::ChargeRunOptions options;
        while (!go)
            std::this_thread::yield();
        for (int run = 0; run < 2; ++run) {
            try {
                const charges::ChargeRunResult one = charges::RecomputeClubCharges(database, options, 1, 2024);
                ++result.ran;
                result.members += one.members;
                result.failures += one.failures;
                result.message += one.message;
            } catch (const Error& e) {
                result.refused << e.message();
            }
        }
    };
    std::thread a(seat, std::ref(seatA), std::ref(resultA));
    std::thread b(seat, std::ref(seatB), std::ref(resultB));
    go = true;
    a.join();
    b.join();

    EXPECT_TRUE(resultA.message.isEmpty());
    EXPECT_TRUE(resultB.message.isEmpty());
    EXPECT_GE(resultA.ran + resultB.ran, 1);
    // Every member of a run that ran was computed by it or reported (a member the other seat
    // held at that moment); a start while the other seat computed the club was refused whole.
    EXPECT_EQ(resultA.members + int(resultA.failures.size()), resultA.ran * Members);
    EXPECT_EQ(resultB.members + int(resultB.failures.size()), resultB.ran * Members);
    for (const QString& failure : resultA.failures + resultB.failures)
        EXPECT_TRUE(failure.startsWith(QStringLiteral("Fehler bei ID_MG: "))) << failure.toStdString();
    const QRegularExpression running(QStringLiteral("^Die Sollstellungen von .+ 2024 werden gerade an .+ berechnet\\.$"));
    for (const QString& refused : resultA.refused + resultB.refused)
        EXPECT_TRUE(running.match(refused).hasMatch()) << refused.toStdString();
    EXPECT_EQ(resultA.ran + int(resultA.refused.size()), 2);
    EXPECT_EQ(resultB.ran + int(resultB.refused.size()), 2);

    db::Transaction t(seatA, db::Transaction::Mode::ReadOnly);
    const auto count = [&](const char* sql) {
        db::Statement s(t, QString::fromLatin1(sql));
        db::ResultSet rs = s.open();
        rs.next();
        return rs.value(0).toInt();
    };
    // One row per member and plot of 1020, beside the rows the members had.
    EXPECT_EQ(count("select count(*) from T_MG_SOLL where ID_KA = 1020 and ID_PZ > 0"), 2 * Members);
    EXPECT_EQ(count("select count(*) from (select ID_MG, ID_KA, coalesce(ID_PZ, 0) as PZ from T_MG_SOLL "
                    "group by 1, 2, 3 having count(*) > 1)"), 0);
    EXPECT_EQ(count("select count(*) from T_MG_SOLL where ID_KA = 1020 and ID_PZ > 0 and GBETRAG <> 30"), 0);
}

} // namespace
} // namespace qel
