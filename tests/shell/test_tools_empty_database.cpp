// "Leere Datenbank erstellen" on real databases, embedded and through the server: a safety
// copy first, then a usable empty database of the template's structure that keeps the
// version settings.

#include "BackupTestSupport.h"

#include "shell/backup/BackupService.h"
#include "shell/tools/EmptyDatabase.h"

#include "foundation/core/Error.h"
#include "foundation/maintenance/StructureHooks.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/interaction/ScriptedPrompter.h"

#include <QDir>
#include <QFile>

using namespace qel;
using qel::test::Access;
using qel::test::BackupDatabase;

namespace {

// Runs EmptyMainDatabase on a seeded database, once embedded and once through the server, and
// checks what it leaves behind. The fixture inserts three clubs and writes distinct values into
// T_DB_VERSION. An emptied database that still shows those values proves the version settings came
// from the old database, while DBVERSION must come from the template. The safety backup is
// restored into a separate file and attached, to prove it still holds the three clubs. A missing
// template must throw and change nothing, and the menu command stops unless its warning is
// answered Yes.
int count(db::Database& database, const QString& table)
{
    // The table name is pasted into the statement text rather than bound as a parameter, and the
    // count is read from the column aliased N.
    return GetIBSQLResult(database, QStringLiteral("N"), QStringLiteral("select count(*) as N from %1").arg(table)).toInt();
}

class EmptyDatabase : public ::testing::TestWithParam<Access> {
protected:
    void SetUp() override
    {
        std::string why;
        // If BackupDatabase cannot open a database for this access mode, the test is skipped with
        // the reason open() reported instead of failing.
        if (!m_data.open(why))
            GTEST_SKIP() << why;
        // IDs 1 to 3 give exactly three clubs; the restored safety copy must later show this
        // count.
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (?, ?, ?)"),
                                     {i, QString::number(i), QStringLiteral("Kleingärtner %1").arg(i)}));
        // These values are read back after emptying; finding them there shows the old database's
        // version settings survived the switch to the template's structure.
        ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("update T_DB_VERSION set SORTTYPE = 'DE', BLOBTYPE = 1, DB_UPDATES = 7")));
        // The test's own copy of the template, where the server can read it.
        m_template = m_data.folder() + QStringLiteral("TEMPLATE.FDB");
        ASSERT_TRUE(QFile::copy(test::templatePath(test::Template::Main), m_template));
        QFile::setPermissions(m_template, QFile::ReadOwner | QFile::WriteOwner);
        test::shareWithServer(m_template);
    }

    db::Database& db() { return m_data.db(); }

    // The request is rebuilt on each call with a fixed timestamp of 2024-07-26 10:15:30, so the
    // safety file name is predictable and can be checked against the prefix SDB_QEL_240726.
    EmptyDatabaseRequest request() const
    {
        EmptyDatabaseRequest r;
        r.target = m_data.target();
        r.database = m_data.serverPath();
        r.templateDatabase = m_template;
        r.backupFolder = m_data.folder();
        r.now = QDateTime(QDate(2024, 7, 26), QTime(10, 15, 30));
        return r;
    }

    // Member order matters: the prompter exists before the scope that installs it. Members are
    // destroyed in reverse order, so the scope goes away before the prompter does.
    ScriptedPrompter m_prompter;
    ScopedPrompter m_scope{m_prompter};
    BackupDatabase m_data{GetParam()};
    QString m_template;
};

TEST_P(EmptyDatabase, LeavesAUsableEmptyDatabaseBehindASafetyCopy)
{
    QStringList log;
    const EmptyDatabaseResult result = EmptyMainDatabase(db(), request(), [&](const QString& line) { log << line; });

    ASSERT_TRUE(result.emptied) << result.failure.toStdString();
    EXPECT_TRUE(result.failure.isEmpty());
    ASSERT_TRUE(db().isUsable());
    EXPECT_EQ(count(db(), QStringLiteral("T_VEREINE")), 0);
    // The template's own rows are there, and the version settings of the old database.
    EXPECT_GT(count(db(), QStringLiteral("T_SQL_STATEMENTS")), 0);
    VarArray version;
    ASSERT_TRUE(GetIBSQLResults(db(), QStringLiteral("DBVERSION,SORTTYPE,BLOBTYPE,DB_UPDATES"),
                                QStringLiteral("select DBVERSION, SORTTYPE, BLOBTYPE, DB_UPDATES from T_DB_VERSION"), version));
    // DBVERSION must equal the template's structure date, while SORTTYPE, BLOBTYPE and DB_UPDATES
    // keep the values set in SetUp.
    EXPECT_EQ(version[0].toString(), MainStructureDate);
    EXPECT_EQ(version[1].toString(), QStringLiteral("DE"));
    EXPECT_EQ(version[2].toInt(), 1);
    EXPECT_EQ(version[3].toInt(), 7);
    // The database takes new rows.
    EXPECT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_VEREINE (ID_VE, VEREIN) values (1, 'Neu')")));

    // The safety copy holds the old data; the template's transfer file is gone.
    ASSERT_TRUE(QFile::exists(result.safetyFile)) << result.safetyFile.toStdString();
    // The prefix holds the request's date as yymmdd, here 240726.
    EXPECT_TRUE(result.safetyFile.startsWith(m_data.folder() + QStringLiteral("SDB_QEL_240726")));
    EXPECT_TRUE(QDir(m_data.folder()).entryList({QStringLiteral("LEER_*")}).isEmpty());
    const QString check = m_data.folder() + QStringLiteral("check.fdb");
    RestoreOptions plain;
    plain.pageSize = 0;
    plain.verbose = false;
    // Restores the safety backup into check.fdb so its contents can be read without touching the
    // emptied database.
    RunRestore(m_data.target(), result.safetyFile, check, plain);
    db::Database old;
    db::ConnectParams params = db().params();
    // Through the server the connection string is host:path, so only the host part up to the first
    // colon is kept and the path is replaced by check. Embedded access uses the plain file path.
    params.database = GetParam() == Access::Server ? params.database.section(QLatin1Char(':'), 0, 0) + QLatin1Char(':') + check
                                                   : check;
    old.attach(params);
    EXPECT_EQ(count(old, QStringLiteral("T_VEREINE")), 3);
    // A successful run shows no message to the user.
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

TEST_P(EmptyDatabase, AMissingTemplateChangesNothing)
{
    EmptyDatabaseRequest r = request();
    r.templateDatabase = m_data.folder() + QStringLiteral("FEHLT.FDB");
    // The Error must be raised before anything changes, so the database stays usable and still
    // holds its three clubs.
    EXPECT_THROW(EmptyMainDatabase(db(), r), Error);
    ASSERT_TRUE(db().isUsable());
    EXPECT_EQ(count(db(), QStringLiteral("T_VEREINE")), 3);
}

// Each parameterized test runs once embedded and once through the server, named by
// test::accessName.
INSTANTIATE_TEST_SUITE_P(Modes, EmptyDatabase, ::testing::Values(Access::Embedded, Access::Server), test::accessName);

TEST(EmptyDatabaseCommand, OnlyYesToTheWarningGoesOn)
{
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    // The scripted No answers the warning question, so CreateEmptyDatabase returns false after
    // asking exactly once, even with a default-constructed ToolsEnvironment.
    prompter.expectQuestion(Prompter::Answer::No);
    EXPECT_FALSE(CreateEmptyDatabase(ToolsEnvironment{}));
    ASSERT_EQ(prompter.questions().size(), 1);
    EXPECT_TRUE(prompter.questions().first().startsWith(QStringLiteral("A C H T U N G !\nDamit werden alle vorhandenen Daten gelöscht!")));
}

} // namespace
