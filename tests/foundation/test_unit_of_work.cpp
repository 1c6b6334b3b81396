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
    int rows() { return GetIBSQLResult(db(), QStringLiteral("N"), QStringLiteral("select count(*) N from T_UOW")).toInt(); }
    void insert(db::Transaction& t, int id)
    {
        db::Statement(t, QStringLiteral("insert into T_UOW (ID) values (?)")).execute({id});
    }
    ScriptedPrompter m_prompter;
};

TEST_F(UnitOfWorkTest, CommitsWhenTheWorkReturnsAndHandsBackItsResult)
{
    const int key = UnitOfWork::run(db(), [&](db::Transaction& t) {
        insert(t, 1);
        return 42;
    });
    EXPECT_EQ(key, 42);
    EXPECT_EQ(rows(), 1);
}

TEST_F(UnitOfWorkTest, AFailureRollsBackEverythingTheWorkWrote)
{
    EXPECT_THROW(UnitOfWork::run(db(),
                                 [&](db::Transaction& t) {
                                     insert(t, 1);
                                     insert(t, 2);
                                     throw Error(QStringLiteral("Halt"));
                                 }),
                 Error);
    EXPECT_EQ(rows(), 0);
}

TEST_F(UnitOfWorkTest, ReadingWorkRunsReadOnlyAndHandsBackItsResult)
{
    UnitOfWork::run(db(), [&](db::Transaction& t) { insert(t, 7); });
    const int found = UnitOfWork::read(db(), [&](db::Transaction& t) {
        EXPECT_EQ(t.mode(), db::Transaction::Mode::ReadOnly);
        db::Statement select(t, QStringLiteral("select ID from T_UOW"));
        db::ResultSet rows = select.open();
        return rows.next() ? rows.value(0).toInt() : 0;
    });
    EXPECT_EQ(found, 7);
    // A read-only transaction refuses to write.
    EXPECT_ANY_THROW(UnitOfWork::read(db(), [&](db::Transaction& t) { insert(t, 8); }));
    EXPECT_EQ(rows(), 1);
}

TEST_F(UnitOfWorkTest, TheReportedFormShowsTheErrorOnceAndAbortShowsNothing)
{
    EXPECT_FALSE(UnitOfWork::runReported(
        db(), [&](db::Transaction& t) { insert(t, 1); throw Error(QStringLiteral("Kein Verein gewählt.")); }, m_prompter));
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_EQ(m_prompter.lastMessage().text, QStringLiteral("Kein Verein gewählt."));

    EXPECT_FALSE(UnitOfWork::runReported(db(), [&](db::Transaction&) { throw Abort(); }, m_prompter));
    EXPECT_EQ(m_prompter.messages().size(), 1);
    EXPECT_EQ(rows(), 0);
}

TEST_F(UnitOfWorkTest, ADatabaseErrorIsShownInGermanWithTheDatabaseTextAsDetail)
{
    UnitOfWork::run(db(), [&](db::Transaction& t) { insert(t, 7); });
    EXPECT_FALSE(UnitOfWork::runReported(db(), [&](db::Transaction& t) { insert(t, 7); }, m_prompter));
    const QString text = m_prompter.lastMessage().text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Ein Datensatz mit diesem Schlüssel ist schon vorhanden."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("T_UOW"))) << text.toStdString();
    EXPECT_EQ(rows(), 1);
}

} // namespace
