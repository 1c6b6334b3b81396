/*
 * Tests UnitOfWork against a table T_UOW that SetUp creates for each test. Each test gives
 * UnitOfWork a lambda that writes through the db::Transaction it receives, then counts the rows
 * left in the table. A lambda that returns has its rows committed and its result handed back; one
 * that throws leaves no rows. Further tests cover committing aside with a waiter callback,
 * read-only reads, and the reported form. The reported form returns false and shows its message
 * through a ScriptedPrompter.
 */
#include "TestDatabase.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/db/Statement.h"
#include "foundation/interaction/ScriptedPrompter.h"

using namespace qel;

namespace {

class UnitOfWorkTest : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("create table T_UOW (ID integer not null primary key)")));
    }
    // Reads the column N of a count query; each test calls it after a run to see which rows the
    // work left in T_UOW.
    int rows() { return GetIBSQLResult(db(), QStringLiteral("N"), QStringLiteral("select count(*) N from T_UOW")).toInt(); }
    void insert(db::Transaction& t, int id)
    {
        // Binds the insert to the given transaction, so its row stands or falls with that unit of
        // work. A second insert of the same ID breaks the primary key, which the last test relies
        // on.
        db::Statement(t, QStringLiteral("insert into T_UOW (ID) values (?)")).execute({id});
    }
    // Collects what runReported shows, so tests can count and read the messages.
    ScriptedPrompter m_prompter;
};

TEST_F(UnitOfWorkTest, CommitsWhenTheWorkReturnsAndHandsBackItsResult)
{
    // The value 42 that the lambda returns comes back from run once the insert is committed.
    const int key = UnitOfWork::run(db(), [&](db::Transaction& t) {
        insert(t, 1);
        return 42;
    });
    EXPECT_EQ(key, 42);
    EXPECT_EQ(rows(), 1);
}

TEST_F(UnitOfWorkTest, AFailureRollsBackEverythingTheWorkWrote)
{
    // The Error escapes run to the caller, and both inserts are undone, so the count stays 0.
    EXPECT_THROW(UnitOfWork::run(db(),
                                 [&](db::Transaction& t) {
                                     insert(t, 1);
                                     insert(t, 2);
                                     throw Error(QStringLiteral("Halt"));
                                 }),
                 Error);
    EXPECT_EQ(rows(), 0);
}

TEST_F(UnitOfWorkTest, ACommitAsideCallsTheWaiterUntilItIsWrittenAndReportsItsFailure)
{
    // Commits of transactions that ask for it take about 300 ms, or fail.
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("create exception E_UOW 'Commit verweigert'")));
    // On commit the trigger reads the transaction's COMMIT context variable. SLOW busy-waits about
    // 300 ms before the commit ends; FAIL raises E_UOW, so that commit fails.
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral(
        "create trigger T_UOW_COMMIT on transaction commit as declare t0 timestamp; begin "
        "if (rdb$get_context('USER_TRANSACTION', 'COMMIT') = 'SLOW') then begin "
        "  t0 = cast('NOW' as timestamp); "
        "  while (datediff(millisecond from t0 to cast('NOW' as timestamp)) < 300) do t0 = t0; end "
        "if (rdb$get_context('USER_TRANSACTION', 'COMMIT') = 'FAIL') then exception E_UOW; end")));
    // Builds one work lambda per ID and commit mode. It inserts the row and sets the context
    // variable in the same transaction, so the commit trigger of that transaction sees the mode.
    const auto work = [&](int id, const char* commit) {
        // Captures by value because the returned lambda is run after work has returned.
        return [=, this](db::Transaction& t) {
            insert(t, id);
            db::Statement set(t, QStringLiteral("select rdb$set_context('USER_TRANSACTION', 'COMMIT', ?) from rdb$database"));
            db::ResultSet row = set.open({QString::fromLatin1(commit)});
            row.next();
        };
    };

    int waited = 0;
    // The last argument is 50 and the commit takes about 300 ms, so the test expects the waiter to
    // be called at least three times before the row is written.
    UnitOfWork::runCommittingAside(db(), work(1, "SLOW"), [&] { ++waited; }, 50);
    EXPECT_GE(waited, 3);
    EXPECT_EQ(rows(), 1);

    // The failing commit comes back as an Error. Row 2 is not kept, so the count stays at the one
    // row written before.
    EXPECT_THROW(UnitOfWork::runCommittingAside(db(), work(2, "FAIL"), [] {}, 50), Error);
    EXPECT_EQ(rows(), 1);
}

TEST_F(UnitOfWorkTest, ReadingWorkRunsReadOnlyAndHandsBackItsResult)
{
    UnitOfWork::run(db(), [&](db::Transaction& t) { insert(t, 7); });
    const int found = UnitOfWork::read(db(), [&](db::Transaction& t) {
        EXPECT_EQ(t.mode(), db::Transaction::Mode::ReadOnly);
        db::Statement select(t, QStringLiteral("select ID from T_UOW"));
        db::ResultSet rows = select.open();
        // Yields 0 when the select finds no row.
        return rows.next() ? rows.value(0).toInt() : 0;
    });
    EXPECT_EQ(found, 7);
    // A read-only transaction refuses to write.
    EXPECT_ANY_THROW(UnitOfWork::read(db(), [&](db::Transaction& t) { insert(t, 8); }));
    EXPECT_EQ(rows(), 1);
}

TEST_F(UnitOfWorkTest, TheReportedFormShowsTheErrorOnceAndAbortShowsNothing)
{
    // The Error text is shown exactly once, false is returned, and the insert of row 1 is undone.
    EXPECT_FALSE(UnitOfWork::runReported(
        db(), [&](db::Transaction& t) { insert(t, 1); throw Error(QStringLiteral("Kein Verein gewählt.")); }, m_prompter));
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_EQ(m_prompter.lastMessage().text, QStringLiteral("Kein Verein gewählt."));

    // Abort counts as a silent cancel: false is returned and no message is added.
    EXPECT_FALSE(UnitOfWork::runReported(db(), [&](db::Transaction&) { throw Abort(); }, m_prompter));
    EXPECT_EQ(m_prompter.messages().size(), 1);
    EXPECT_EQ(rows(), 0);
}

TEST_F(UnitOfWorkTest, ADatabaseErrorIsShownInGermanWithTheDatabaseTextAsDetail)
{
    UnitOfWork::run(db(), [&](db::Transaction& t) { insert(t, 7); });
    // The second insert of ID 7 breaks the primary key. The message must start with the German
    // sentence and name the table as its detail, and the first row stays.
    EXPECT_FALSE(UnitOfWork::runReported(db(), [&](db::Transaction& t) { insert(t, 7); }, m_prompter));
    const QString text = m_prompter.lastMessage().text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Ein Datensatz mit diesem Schlüssel ist schon vorhanden."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("T_UOW"))) << text.toStdString();
    EXPECT_EQ(rows(), 1);
}

} // namespace
