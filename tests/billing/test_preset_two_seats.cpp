// Two seats copying presets into the charge tables at the same moment through the server: the
// second seat gets a lock conflict while the first one's work is open, is told so in German,
// keeps nothing of its own work, and after the first has committed finds its rows instead of
// adding them a second time.

#include "BillingTestSupport.h"
#include "TestInstallation.h"

#include "billing/ChargeCopies.h"
#include "billing/ClubChargeBasis.h"
#include "billing/YearCopies.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/db/DbError.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/interaction/ScriptedPrompter.h"

#include <gtest/gtest.h>

#include <ibase.h>
#include <iberror.h>

namespace qel {
namespace {

using test::money;

// Two seats run the copies of presets into charge tables, and the tests check the lock conflicts
// and duplicates this causes. SetUp prepares club 7 with an active and a 'P' member, two club
// presets and two federation prices, then moves both seats onto the same database through the
// server. In the first test the first seat writes in an open transaction while the second must
// fail with a lock-type error and a German message. After the first seat commits, a rerun of the
// second seat must find the row rather than add it again. The second test runs a conflicting batch
// through runReported and checks that exactly one error is shown and that the whole batch is
// rolled back. OtherSeat is the start of the German message expected for such conflicts.
const QString OtherSeat = QStringLiteral("Die Daten werden gerade an einem anderen Arbeitsplatz geändert.");

class PresetTwoSeats : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        QEL_SKIP_WITHOUT_TEST_SERVER();
        data.club(7);
        for (int idMg : {123, 124})
            data.member(idMg, 7);
        // Member 123 is active ('A') and 124 has status 'P', so assignments filtered by status
        // reach one member each.
        ExecuteIBSQL(db(), QStringLiteral("update T_MITGL set STATUS = 'A' where ID_MG = 123"));
        ExecuteIBSQL(db(), QStringLiteral("update T_MITGL set STATUS = 'P' where ID_MG = 124"));
        int key = 500;
        // Club presets for cost types 1010 and 2000 in 2024 get ids 501 and 502, which a copy
        // below marks.
        for (int idKa : {1010, 2000})
            ExecuteIBSQL(db(), QStringLiteral("insert into T_VE_SOLL (ID_SOLL, ID_VE, JAHR, BEZUG, ID_KA, TEXT, BMENGE, "
                                              "EBETRAG, GBETRAG, STATUS) values (?, 7, 2024, 'M', ?, 'Vorgabe', 1, 30, "
                                              "30, 'A')"),
                         {++key, idKa});
        // Federation 1 prices cost type 1000 in 2024 and 2027, the years the federation copies
        // use.
        for (int year : {2024, 2027})
            ExecuteIBSQL(db(), QStringLiteral("insert into T_KA_VB (ID_VB, JAHR, ID_KA, BMENGE, EBETRAG, GBETRAG, TEXT, "
                                              "STATUS) values (1, ?, 1000, 1, 12.5, 12.5, 'Beitrag', 'A')"),
                         {year});
        // The fixture connection is detached so both seats are server connections to the same
        // file.
        db().detach();
        for (db::Database* seat : {&seatA, &seatB})
            test::attachThroughServer(*seat, m_database.path());
    }

    int count(db::Database& database, const QString& tableAndCondition)
    {
        return UnitOfWork::read(database, [&](db::Transaction& t) {
            db::Statement select(t, QStringLiteral("select count(*) from ") + tableAndCondition);
            db::ResultSet rows = select.open();
            // -1 tells "no result row" apart from a count of zero.
            return rows.next() ? rows.value(0).toInt() : -1;
        });
    }

    test::BillingData data{db()};
    db::Database seatA, seatB;
};

// Each copy that looks for a row of a key and adds one when it finds none.
struct Copy {
    const char* name;
    std::function<void(db::Transaction&)> work;
    // The count condition selects exactly one row once either seat has done the work.
    QString rows; // the key's rows: one after either seat
};

TEST_F(PresetTwoSeats, TheSecondSeatGetsAConflictAndThenFindsTheRows)
{
    const std::vector<Copy> copies = {
        {"club preset to its members",
         [](db::Transaction& t) { AssignPresetToMembers(t, 7, 2024, 1010, AllStatuses); },
         QStringLiteral("T_MG_SOLL where ID_MG = 123 and JAHR = 2024 and ID_KA = 1010")},
        {"club preset of a year",
         [](db::Transaction& t) {
             WriteClubPreset(t, 7, 2025, 1010, QDate(2025, 1, 2), money("1"), money("31"), "A", "N", "M");
         },
         QStringLiteral("T_VE_SOLL where ID_VE = 7 and JAHR = 2025 and BEZUG = 'M' and ID_KA = 1010")},
        {"marked club rows into a year",
         [](db::Transaction& t) { CopyMarkedClubRowsToYear(t, 7, 2028, {501, 502}); },
         QStringLiteral("T_VE_SOLL where ID_VE = 7 and JAHR = 2028 and BEZUG = 'M' and ID_KA = 1010")},
        {"federation price to the clubs",
         [](db::Transaction& t) { AssignFederationPresetToClubs(t, 1, 2024, 1000); },
         QStringLiteral("T_VE_SOLL where ID_VE = 7 and JAHR = 2024 and BEZUG = 'V' and ID_KA = 1000")},
        {"club's standard rows towards the federation",
         [](db::Transaction& t) { ApplyClubBasis(t, 7, 2027, {}, BasisStep{QDate(2027, 3, 1)}); },
         QStringLiteral("T_VE_SOLL where ID_VE = 7 and JAHR = 2027 and BEZUG = 'V' and ID_KA = 1000")},
        {"cost types as the club's presets",
         [](db::Transaction& t) { CopyStandardCostTypesForMembers(t, 7, 2026); },
         QStringLiteral("T_VE_SOLL where ID_VE = 7 and JAHR = 2026 and BEZUG = 'M' and ID_KA = 1010")},
    };
    for (const Copy& copy : copies) {
        SCOPED_TRACE(copy.name);
        {
            // Both transactions are open at once, so the second seat's write meets the first
            // seat's uncommitted row.
            db::Transaction first(seatA), second(seatB);
            copy.work(first);
            try {
                copy.work(second);
                ADD_FAILURE() << "the second seat wrote beside the first one's open work";
            } catch (const DbError& e) {
                // Any of the three lock-type errors counts as the expected refusal.
                EXPECT_TRUE(e.hasCode(isc_lock_conflict) || e.hasCode(isc_update_conflict) || e.hasCode(isc_deadlock))
                    << e.message().toStdString();
                EXPECT_TRUE(userMessage(e).startsWith(OtherSeat)) << userMessage(e).toStdString();
            }
            // The second seat's work is rolled back before the first commits, so only the first
            // seat's row can exist.
            second.rollback();
            first.commit();
        }
        EXPECT_EQ(count(seatA, copy.rows), 1);
        // Rerun after the commit, the second seat must find the committed row and add none.
        UnitOfWork::run(seatB, copy.work);
        EXPECT_EQ(count(seatA, copy.rows), 1) << "the second seat added the row a second time";
    }
    // Only one charge of 1010 exists for member 123 over all years, so no copy added a second one.
    EXPECT_EQ(count(seatA, QStringLiteral("T_MG_SOLL where ID_MG = 123 and ID_KA = 1010")), 1);
    // No key of club 7 without an ID_FL value has more than one preset row.
    EXPECT_EQ(count(seatA, QStringLiteral("(select ID_VE from T_VE_SOLL where ID_VE = 7 and coalesce(ID_FL, 0) = 0 "
                                          "group by ID_VE, JAHR, BEZUG, ID_KA having count(*) > 1)")),
              0);
}

// The club form runs the assignment of its marked presets as one unit of work: a conflict on
// one member leaves none of the run's charges behind and is shown once, in German.
TEST_F(PresetTwoSeats, AConflictShowsOneMessageAndKeepsNothingOfTheRun)
{
    db::Transaction first(seatA);
    // The first seat's open transaction holds member 123's 1010 charge.
    AssignPresetToMembers(first, 7, 2024, 1010, QStringLiteral("A")); // member 123 only

    ScriptedPrompter prompter;
    // Member 124's 2000 charge is written first; the conflict on member 123 afterwards rolls back
    // the whole run.
    const bool done = UnitOfWork::runReported(
        seatB,
        [](db::Transaction& t) {
            AssignPresetToMembers(t, 7, 2024, 2000, QStringLiteral("P")); // member 124: free
            AssignPresetToMembers(t, 7, 2024, 1010, AllStatuses);         // member 123: the other seat's
        },
        prompter);
    EXPECT_FALSE(done);
    // The run reports exactly one error message, beginning with OtherSeat and a request to try
    // again.
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages().front().kind, ScriptedPrompter::MessageKind::Error);
    EXPECT_TRUE(prompter.messages().front().text.startsWith(OtherSeat + QStringLiteral(" Bitte versuchen Sie es")))
        << prompter.messages().front().text.toStdString();
    first.commit();

    // After the first seat commits, 124 has no 2000 charge from the failed run, 123 has the first
    // seat's charge, and 124 has no 1010 charge because the first seat assigned only to 'A'
    // members.
    EXPECT_EQ(count(seatA, QStringLiteral("T_MG_SOLL where ID_MG = 124 and ID_KA = 2000")), 0) << "nothing half-written";
    EXPECT_EQ(count(seatA, QStringLiteral("T_MG_SOLL where ID_MG = 123 and ID_KA = 1010")), 1);
    EXPECT_EQ(count(seatA, QStringLiteral("T_MG_SOLL where ID_MG = 124 and ID_KA = 1010")), 0);
}

} // namespace
} // namespace qel
