// Index activation on real databases: ALTER INDEX ... ACTIVE for every inactive index of the
// program's tables, one failing index reported without stopping the others, the stored
// procedure of the table access, and indices a restore left inactive.

#include "TestDatabase.h"

#include "shell/backup/BackupService.h"
#include "shell/tools/IndexTools.h"

#include "foundation/maintenance/ShutdownOnline.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/interaction/ScriptedPrompter.h"

#include <gtest/gtest.h>

using namespace qel;

namespace {

// Tests ActivateInactiveIndices and the P_SET_ALL_INDICES procedure on test databases whose
// indices were switched inactive on purpose. The fixture creates a plain index and a unique index
// on T_VEREINE and deactivates both. One test then makes the unique index impossible to rebuild,
// so its failure is recorded and reported while the plain index is still activated. Other tests
// check that only the database passed in changes, and that constraint indices a restore left
// inactive come back. inactiveNames reduces InactiveIndices to names so lists can be compared
// directly.
QStringList inactiveNames(db::Database& database)
{
    QStringList names;
    for (const InactiveIndex& i : InactiveIndices(database))
        names << i.index;
    return names;
}

class Indices : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("create index IX_TEST_VEREIN on T_VEREINE (VEREIN)")));
        ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("create unique index UX_TEST_VNR on T_VEREINE (VNR)")));
        ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("alter index IX_TEST_VEREIN inactive")));
        ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("alter index UX_TEST_VNR inactive")));
    }
    ScriptedPrompter prompter;
    ScopedPrompter scope{prompter};
};

TEST_F(Indices, EveryInactiveIndexIsActivatedAndAFailingOneIsReported)
{
    // Two clubs with the same number: the unique index cannot be rebuilt.
    for (int i = 1; i <= 2; ++i)
        ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_VEREINE (ID_VE, VNR) values (?, '7')"), {i}));
    // The comparison is order-sensitive, so InactiveIndices must yield the two names in this
    // order.
    ASSERT_EQ(inactiveNames(db()), (QStringList{QStringLiteral("IX_TEST_VEREIN"), QStringLiteral("UX_TEST_VNR")}));

    QList<int> progress;
    const IndexActivation result = ActivateInactiveIndices(db(), [&](int p) { progress << p; });

    EXPECT_EQ(result.activated, QStringList{QStringLiteral("IX_TEST_VEREIN")});
    EXPECT_EQ(result.failed, QStringList{QStringLiteral("UX_TEST_VNR")});
    EXPECT_EQ(inactiveNames(db()), QStringList{QStringLiteral("UX_TEST_VNR")});
    // Only the index that fails produces a message, and the message names both the index and its
    // table.
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages().first().text,
              QStringLiteral("Index kann nicht aktiviert werden: UX_TEST_VNR von Tabelle: T_VEREINE"));
    // The two indices report 50 and then 100, and the run ends with a 0.
    EXPECT_EQ(progress, (QList<int>{50, 100, 0}));
}

TEST_F(Indices, TheTableAccessProcedureActivatesThemToo)
{
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("execute procedure P_SET_ALL_INDICES")));
    EXPECT_TRUE(inactiveNames(db()).isEmpty());
}

TEST_F(Indices, OnlyTheDatabaseGivenIsTouched)
{
    // A separate bookkeeping database gets its own inactive index; the main database's two indices
    // must stay inactive.
    test::TestDatabase fibu(test::Template::Fibu);
    ASSERT_TRUE(ExecuteIBSQL(fibu.db(), QStringLiteral("alter index IX_BUCHUNG_KONTO inactive")));
    ActivateInactiveIndices(fibu.db());
    EXPECT_TRUE(inactiveNames(fibu.db()).isEmpty());
    EXPECT_EQ(inactiveNames(db()).size(), 2);
}

TEST(IndicesAfterRestore, ConstraintIndicesARestoreLeftInactiveComeBack)
{
    test::TestDatabase source;
    const QString backup = source.folder().filePath(QStringLiteral("ohne_index.gbk"));
    const QString restored = source.folder().filePath(QStringLiteral("ohne_index.fdb"));
    // An embedded target with an empty host and an empty password.
    const db::ServiceTarget target = SetCommonProperties(true, {}, {});
    BackupOptions quiet;
    quiet.verbose = false;
    RunBackup(target, source.path(), backup, quiet);
    RestoreOptions options;
    // Restoring with deactivateIndexes leaves indices inactive, among them the primary key index
    // PK_VEREINE checked below.
    options.deactivateIndexes = true;
    options.verbose = false;
    RunRestore(target, backup, restored, options);

    db::Database database;
    db::ConnectParams params;
    // Only a file path is set, so the attach is embedded.
    params.database = restored;
    database.attach(params);
    ASSERT_TRUE(inactiveNames(database).contains(QStringLiteral("PK_VEREINE")));
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    const IndexActivation result = ActivateInactiveIndices(database);
    // Constraint indices rebuild without error here, so no failure and no message are expected.
    EXPECT_TRUE(result.failed.isEmpty());
    EXPECT_TRUE(inactiveNames(database).isEmpty());
    EXPECT_TRUE(prompter.messages().isEmpty());
}

} // namespace
