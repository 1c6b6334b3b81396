// Every file the program writes with personal or bank data is readable by its owner alone
// (mode 0600), whatever the umask: backups, the safety copy before a restore, the restored
// database (the bookkeeping database too), the kept billing tables and the note of an
// unfinished restore, the protocol file.
// Through a server, the server writes the backups and the database on its own machine; the
// files this program writes are checked there too.

#include "BackupTestSupport.h"
#include "FileModes.h"

#include "shell/backup/BackupService.h"
#include "shell/backup/KeptTables.h"
#include "shell/backup/RestoreFlow.h"
#include "shell/backup/RestoreJournal.h"
#include "shell/backup/XmlKeptTables.h"
#include "shell/mainwindow/ProtocolFile.h"

#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/sql/SqlHelpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>


using namespace qel;
using qel::test::Access;
using qel::test::BackupDatabase;

namespace {

using test::modeOf;
using test::UmaskScope;

class FileModes : public ::testing::TestWithParam<Access> {
protected:
    void SetUp() override
    {
        std::string why;
        if (!m_data.open(why))
            GTEST_SKIP() << why;
        ASSERT_TRUE(ExecuteIBSQL(m_data.db(), QStringLiteral("insert into T_VE_REKOPF (ID_RE, RENR, ID_MG, STATUS) "
                                                             "values (1, '2401', 7, 'O')")));
    }

    bool embedded() const { return GetParam() == Access::Embedded; }

    BackupDatabase m_data{GetParam()};
    ScriptedPrompter m_prompter;
    ScopedPrompter m_scope{m_prompter};
};

TEST_P(FileModes, BackupsRestoresAndKeptTablesAreTheOwnersAlone)
{
    int round = 0;
    for (const mode_t mask : {mode_t(0), mode_t(022), mode_t(077)}) {
        SCOPED_TRACE(mask);
        UmaskScope umask(mask);
        ++round;
        const QString backup = m_data.folder() + QStringLiteral("SDB_QEL_24072%1_101530.GBK").arg(round);
        RunBackup(m_data.target(), m_data.serverPath(), backup, BackupOptions{});
        ASSERT_TRUE(QFile::exists(backup));

        const QString xml = m_data.folder() + QStringLiteral("XML%1").arg(round);
        QDir().mkpath(xml);
        XmlKeptTableStore store(m_data.db(), xml);
        RestoreRequest request;
        request.target = m_data.target();
        request.database = m_data.serverPath();
        request.backupFile = backup;
        request.safetyFolder = m_data.folder();
        request.now = QDateTime(QDate(2024, 7, 26), QTime(10, 20, round));
        request.keptTables = BillingTables(false);
        request.store = &store;
        request.journalFile = RestoreJournalFile(xml);
        const RestoreResult result = RestoreDatabase(m_data.db(), request, {});
        ASSERT_TRUE(result.restored) << result.failure.toStdString();

        for (const KeptTable& t : request.keptTables)
            EXPECT_EQ(modeOf(store.location(t.table)), 0600) << t.table.toStdString();
        RestoreJournal journal;
        journal.database = request.database;
        WriteRestoreJournal(request.journalFile, journal);
        EXPECT_EQ(modeOf(request.journalFile), 0600);
        if (embedded()) {
            EXPECT_EQ(modeOf(backup), 0600) << "backup";
            EXPECT_EQ(modeOf(result.safetyFile), 0600) << "safety copy";
            EXPECT_EQ(modeOf(m_data.serverPath()), 0600) << "restored database";
        }
        EXPECT_EQ(GetIBSQLResult(m_data.db(), QStringLiteral("R"), QStringLiteral("select RENR as R from T_VE_REKOPF")).toString(),
                  QStringLiteral("2401"));
    }
}

INSTANTIATE_TEST_SUITE_P(Access, FileModes, ::testing::Values(Access::Embedded, Access::Server), test::accessName);

// A restored bookkeeping database is the owner's alone; through a server it stays the
// server's and its group's, and nobody else reads it.
class BookkeepingFileModes : public ::testing::TestWithParam<Access> {
protected:
    void SetUp() override
    {
        std::string why;
        if (!m_data.open(why))
            GTEST_SKIP() << why;
    }

    BackupDatabase m_data{GetParam(), test::Template::Fibu};
    ScriptedPrompter m_prompter;
    ScopedPrompter m_scope{m_prompter};
};

TEST_P(BookkeepingFileModes, TheRestoredBookkeepingDatabaseIsTheOwnersAlone)
{
    UmaskScope umask(022);
    const QString backup = m_data.folder() + QStringLiteral("FB000042_240726_101530.GBK");
    RunBackup(m_data.target(), m_data.serverPath(), backup, BackupOptions{});
    RestoreRequest request;
    request.target = m_data.target();
    request.database = m_data.serverPath();
    request.backupFile = backup;
    request.safetyFolder = m_data.folder();
    request.now = QDateTime(QDate(2024, 7, 26), QTime(10, 20));
    const RestoreResult result = RestoreDatabase(m_data.db(), request, {});
    ASSERT_TRUE(result.restored) << result.failure.toStdString();
    if (GetParam() == Access::Embedded)
        EXPECT_EQ(modeOf(m_data.serverPath()), 0600);
    else
        EXPECT_EQ(modeOf(m_data.serverPath()) & 07, 0) << "others read nothing";
}

INSTANTIATE_TEST_SUITE_P(Access, BookkeepingFileModes, ::testing::Values(Access::Embedded, Access::Server), test::accessName);

TEST(ProtocolFileModes, TheProtocolIsTheOwnersAloneAlsoWhenItWasNot)
{
    QTemporaryDir dir;
    for (const mode_t mask : {mode_t(0), mode_t(022)}) {
        UmaskScope umask(mask);
        const QString fresh = dir.filePath(QStringLiteral("neu%1.txt").arg(mask));
        WriteProtokoll(fresh, QStringLiteral("Mitglied 12: IBAN DE02120300000000202051"));
        EXPECT_EQ(modeOf(fresh), 0600) << mask;

        const QString reset = dir.filePath(QStringLiteral("leer%1.txt").arg(mask));
        ResetProtokoll(reset);
        EXPECT_EQ(modeOf(reset), 0600) << mask;

        // A protocol of an older run, readable by everybody, is closed to others with its next line.
        const QString older = dir.filePath(QStringLiteral("alt%1.txt").arg(mask));
        {
            QFile file(older);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        ASSERT_TRUE(QFile::setPermissions(older, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        ProtocolWriter writer;
        writer.write(older, QStringLiteral("Sollstellung Mitglied 12"));
        writer.flush();
        EXPECT_EQ(modeOf(older), 0600) << mask;
    }
}

} // namespace
