// Backups and restores whose process is killed in the middle (power cut, session ended, the
// user's kill): the live database stays as it was and no cut-off file carries a backup's name.
// A child process (this test program, started again) runs the work embedded and stops at a
// marker in the server's progress output, where the parent kills it.

#include "TestDatabase.h"

#include "shell/backup/BackupService.h"
#include "shell/backup/RestoreFlow.h"

#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/maintenance/ShutdownOnline.h"
#include "foundation/sql/SqlHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>
#include <unistd.h>

using namespace qel;

namespace {

const char* const kMode = "QEL_KILL_MODE";
const char* const kDatabase = "QEL_KILL_DATABASE";
const char* const kFile = "QEL_KILL_FILE";
const char* const kFolder = "QEL_KILL_FOLDER";
const char* const kMarker = "QEL_KILL_MARKER";

QStringList clubs(db::Database& database)
{
    QStringList names;
    db::Transaction t(database, db::Transaction::Mode::ReadOnly);
    db::Statement s(t, QStringLiteral("select VEREIN from T_VEREINE order by ID_VE"));
    db::ResultSet rows = s.open();
    while (rows.next())
        names << rows.value(0).toString();
    t.commit();
    return names;
}

// Runs the child with the work of `mode` and kills it once it reached the marker. False (with
// the child's output) when it never got there.
bool killAtMarker(const QString& mode, const QString& database, const QString& file, const QString& folder,
                  const QString& marker, std::string& output)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kMode), mode);
    env.insert(QString::fromLatin1(kDatabase), database);
    env.insert(QString::fromLatin1(kFile), file);
    env.insert(QString::fromLatin1(kFolder), folder);
    env.insert(QString::fromLatin1(kMarker), marker);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=KilledChild.WorksUntilKilled")});
    if (!child.waitForStarted(10000))
        return false;
    QByteArray seen;
    QElapsedTimer clock;
    clock.start();
    while (!seen.contains("MARKE ERREICHT") && clock.elapsed() < 120000 && child.state() == QProcess::Running) {
        child.waitForReadyRead(200);
        seen += child.readAll();
    }
    const bool reached = seen.contains("MARKE ERREICHT");
    child.kill();
    child.waitForFinished(10000);
    output = seen.toStdString();
    return reached;
}

class KilledWork : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(ExecuteIBSQL(m_data.db(), QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (?, ?, ?)"),
                                     {i, QString::number(100 + i), QStringLiteral("Verein %1").arg(i)}));
        // Enough rows that the server reports several steps while it writes them, and a known
        // number of them: the shipped places go first.
        ASSERT_TRUE(ExecuteIBSQL(m_data.db(), QStringLiteral("delete from T_ORTE")));
        ASSERT_TRUE(ExecuteIBSQL(m_data.db(), QStringLiteral(
            "execute block as declare i integer = 0; begin while (i < 3000) do begin "
            "insert into T_ORTE (PLZ, ORT, LAND) values (lpad(:i, 5, '0'), 'Ort ' || :i, 'SN'); i = i + 1; end end")));
    }

    QString folder() const { return m_data.folder().path() + QLatin1Char('/'); }

    test::TestDatabase m_data;
};

TEST_F(KilledWork, ARestoreKilledHalfwayLeavesTheLiveDatabaseIntact)
{
    const QString backup = folder() + QStringLiteral("SDB_QEL_240726_101530.GBK");
    RunBackup(SetCommonProperties(true, {}, {}), m_data.path(), backup, BackupOptions{});
    ASSERT_TRUE(ExecuteIBSQL(m_data.db(), QStringLiteral("update T_VEREINE set VEREIN = 'nach der Sicherung' where ID_VE = 2")));
    const QStringList live = clubs(m_data.db());
    const db::ConnectParams params = m_data.db().params();
    m_data.db().detach();  // the child opens the file embedded, alone

    std::string output;
    ASSERT_TRUE(killAtMarker(QStringLiteral("restore"), m_data.path(), backup, folder(),
                             QStringLiteral("restoring data for table"), output))
        << output;

    // The next start finds the database as it was before the restore began.
    db::Database again;
    ASSERT_NO_THROW(again.attach(params)) << output;
    EXPECT_EQ(clubs(again), live);
    EXPECT_EQ(GetIBSQLResult(again, QStringLiteral("N"), QStringLiteral("select count(*) as N from T_ORTE")).toInt(), 3000);
    EXPECT_TRUE(ExecuteIBSQL(again, QStringLiteral("update T_VEREINE set VNR = VNR")));
}

TEST_F(KilledWork, ABackupKilledHalfwayLeavesNoFileUnderABackupsName)
{
    const QString backup = folder() + QStringLiteral("SDB_QEL_240726_101530.GBK");
    m_data.db().detach();

    std::string output;
    ASSERT_TRUE(killAtMarker(QStringLiteral("backup"), m_data.path(), backup, folder(),
                             QStringLiteral("writing data for table"), output))
        << output;
    EXPECT_FALSE(QFile::exists(backup)) << "a cut-off backup under the backup's name";
    for (const QString& name : QDir(folder()).entryList(QDir::Files))
        EXPECT_FALSE(name.endsWith(QStringLiteral(".GBK"), Qt::CaseInsensitive)) << name.toStdString();

    // Run to its end, the same backup is there under its name, and whole.
    RunBackup(SetCommonProperties(true, {}, {}), m_data.path(), backup, BackupOptions{});
    EXPECT_TRUE(QFile::exists(backup));
    const QStringList files = QDir(folder()).entryList({QStringLiteral("SDB_QEL_240726_101530*")}, QDir::Files);
    EXPECT_EQ(files, QStringList{QStringLiteral("SDB_QEL_240726_101530.GBK")});
}

// The child process of the tests above: does the work and, at the marker, tells the parent and
// waits to be killed.
TEST(KilledChild, WorksUntilKilled)
{
    const QString mode = qEnvironmentVariable(kMode);
    if (mode.isEmpty())
        GTEST_SKIP() << "Nur als Kindprozess der Abbruchtests sinnvoll.";
    const QString marker = qEnvironmentVariable(kMarker);
    const ServiceLineHandler stopAtMarker = [&](const QString& line) {
        if (!line.contains(marker))
            return;
        std::puts("MARKE ERREICHT");
        std::fflush(stdout);
        for (;;)
            ::pause();
    };
    const db::ServiceTarget target = SetCommonProperties(true, {}, {});
    if (mode == QLatin1String("backup")) {
        RunBackup(target, qEnvironmentVariable(kDatabase), qEnvironmentVariable(kFile), BackupOptions{}, stopAtMarker);
        return;
    }
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    db::Database connection;
    db::ConnectParams params;
    params.database = qEnvironmentVariable(kDatabase);
    connection.attach(params);
    RestoreRequest request;
    request.target = target;
    request.database = params.database;
    request.backupFile = qEnvironmentVariable(kFile);
    request.safetyFolder = qEnvironmentVariable(kFolder);
    RestoreDatabase(connection, request, stopAtMarker);
}

} // namespace
