// A commit over two databases whose connection is dropped during the commit: once both have
// prepared, the caller rolls none back; the next attachment ends both alike. Embedded, and
// through the test server when one runs.

#include "TestDatabase.h"
#include "TestInstallation.h"

#include "foundation/db/DbError.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/db/TwoPhaseCommit.h"
#include "foundation/sql/SqlHelpers.h"

#include <gtest/gtest.h>

#include <memory>

namespace qel {
namespace {

using test::Access;
using test::Template;
using test::TestDatabase;

// Where the connection drops: after the given step of the commit (1: the first database
// prepared, 2: the second prepared, 3: the first committed), the given database's attachment
// is ended by another one.
struct DroppedConnection {
    const char* name;
    int afterStep;
    int victim;            // 0: the first database, 1: the second
    bool unfinished;       // UnfinishedCommit (else the failure itself, nothing prepared everywhere)
    bool partlyCommitted;  // as UnfinishedCommit tells
    bool completed;        // the work arrives in both databases at the end (else in neither)
};

void PrintTo(const DroppedConnection& c, std::ostream* os) { *os << c.name; }

class TwoPhaseCommitDropped : public ::testing::TestWithParam<std::tuple<Access, DroppedConnection>> {
protected:
    void SetUp() override
    {
        if (access() == Access::Server) {
            QEL_SKIP_WITHOUT_TEST_SERVER();
            for (int i = 0; i < 2; ++i) {
                m_files[i].db().detach();
                test::attachThroughServer(m_remote[i], m_files[i].path());
            }
        }
    }
    Access access() const { return std::get<0>(GetParam()); }
    const DroppedConnection& dropped() const { return std::get<1>(GetParam()); }
    db::Database& db(int i) { return access() == Access::Server ? m_remote[i] : m_files[i].db(); }

    // A new attachment to the same file as database i, as the next start of the program makes.
    std::unique_ptr<db::Database> attachAnew(int i)
    {
        auto database = std::make_unique<db::Database>();
        database->attach(db(i).params());
        return database;
    }
    int count(db::Database& database, const QString& sql)
    {
        return GetIBSQLResult(database, QStringLiteral("N"), sql).toInt();
    }

    TestDatabase m_files[2] = {TestDatabase(Template::Main), TestDatabase(Template::Main)};
    db::Database m_remote[2];
};

TEST_P(TwoPhaseCommitDropped, NoDatabaseIsRolledBackOnceBothPreparedAndTheNextAttachmentEndsBothAlike)
{
    const DroppedConnection& c = dropped();
    const qint64 victimAttachment =
        GetIBSQLResult(db(c.victim), QStringLiteral("A"), QStringLiteral("select current_connection as A from rdb$database")).toInt64();

    bool unfinished = false;
    bool partly = false;
    {
        db::Transaction first(db(0));
        db::Transaction second(db(1));
        db::Statement(first, QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (7, '107', 'Erste')")).execute();
        db::Statement(second, QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (7, '107', 'Zweite')")).execute();
        int steps = 0;
        const auto step = [&](const QString&) {
            if (++steps != c.afterStep)
                return;
            const std::unique_ptr<db::Database> other = attachAnew(c.victim);
            ASSERT_TRUE(ExecuteIBSQL(*other, QStringLiteral("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = ?"),
                                     {victimAttachment}));
        };
        try {
            db::CommitTogether({&first, &second}, QStringLiteral("Probe"), step);
            ADD_FAILURE() << "committed without a failure";
        } catch (const db::UnfinishedCommit& e) {
            unfinished = true;
            partly = e.partlyCommitted();
            EXPECT_TRUE(e.message().contains(QStringLiteral("„Probe“"))) << e.message().toStdString();
        } catch (const DbError& e) {
            EXPECT_TRUE(e.isAttachmentGone()) << e.message().toStdString();
        }
        // Leaving the block is the caller's rollback of whatever is still its own.
    }
    EXPECT_EQ(unfinished, c.unfinished);
    EXPECT_EQ(partly, c.partlyCommitted);

    // What the caller left: once both had prepared, every participant not committed is in
    // limbo, none rolled back.
    std::unique_ptr<db::Database> next[2] = {attachAnew(0), attachAnew(1)};
    const QString limbo = QStringLiteral("select count(*) as N from RDB$TRANSACTIONS where RDB$TRANSACTION_STATE = 1");
    if (c.unfinished) {
        EXPECT_EQ(count(*next[0], limbo), c.partlyCommitted ? 0 : 1);
        EXPECT_EQ(count(*next[1], limbo), 1);
    } else {
        EXPECT_EQ(count(*next[0], limbo), 0);
        EXPECT_EQ(count(*next[1], limbo), 0);
    }

    // The next attachment of a database it waits in ends both alike.
    const std::vector<db::InterruptedCommit> ended = db::FinishInterruptedCommits(*next[c.partlyCommitted ? 1 : 0]);
    ASSERT_EQ(ended.size(), c.unfinished ? 1u : 0u);
    if (c.unfinished) {
        EXPECT_EQ(ended.front().outcome,
                  c.completed ? db::InterruptedCommit::Outcome::Completed : db::InterruptedCommit::Outcome::Undone);
        EXPECT_TRUE(ended.front().unresolved.isEmpty()) << ended.front().unresolved.join(u'\n').toStdString();
    }
    const QString club = QStringLiteral("select count(*) as N from T_VEREINE where ID_VE = 7");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(count(*next[i], limbo), 0) << i;
        EXPECT_EQ(count(*next[i], club), c.completed ? 1 : 0) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, TwoPhaseCommitDropped,
    ::testing::Combine(
        ::testing::Values(Access::Embedded, Access::Server),
        ::testing::Values(
            // The second never prepared: the server rolled it back, the caller the first.
            DroppedConnection{"SecondBeforeItPrepared", 1, 1, false, false, false},
            // Both prepared, the first's commit fails: whether it committed is open, so neither
            // is rolled back; the first still in limbo, the next attachment undoes both.
            DroppedConnection{"FirstAfterBothPrepared", 2, 0, true, false, false},
            // The first committed, the second's commit fails: the next attachment completes it.
            DroppedConnection{"SecondAfterTheFirstCommitted", 3, 1, true, true, true})),
    [](const ::testing::TestParamInfo<std::tuple<Access, DroppedConnection>>& info) {
        return std::string(std::get<0>(info.param) == Access::Server ? "Server" : "Embedded") + "_"
               + std::get<1>(info.param).name;
    });

} // namespace
} // namespace qel
