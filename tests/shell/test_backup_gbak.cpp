// The backup through Debian's gbak: how it is called, and a real run against the test server.

#include "BackupTestSupport.h"
#include "FileModes.h"

#include "shell/backup/BackupService.h"
#include "shell/backup/GbakRunner.h"
#include "shell/backup/RestoreFlow.h"

#include "foundation/core/Error.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/interaction/ScriptedPrompter.h"

#include <QFile>
#include <QFileInfo>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qel;

TEST(Gbak, PasswordOnlyInTheEnvironmentAndHostBeforeThePath)
{
    const GbakCommand c = GbakBackupCommand(QStringLiteral("/usr/bin/gbak"), QStringLiteral("server"),
                                            QStringLiteral("/srv/qel/DB/QEL.FDB"), QStringLiteral("/srv/backup/SDB_QEL_240726.GBK"),
                                            QStringLiteral("SYSDBA"), QStringLiteral("geheim"));
    EXPECT_EQ(c.arguments, (QStringList{QStringLiteral("-b"), QStringLiteral("-v"), QStringLiteral("-t"),
                                        QStringLiteral("server:/srv/qel/DB/QEL.FDB"), QStringLiteral("/srv/backup/SDB_QEL_240726.GBK")}));
    for (const QString& a : c.arguments)
        EXPECT_FALSE(a.contains(QStringLiteral("geheim")));
    EXPECT_EQ(c.environment.value(QStringLiteral("ISC_PASSWORD")), QStringLiteral("geheim"));
    EXPECT_EQ(c.environment.value(QStringLiteral("ISC_USER")), QStringLiteral("SYSDBA"));

    EXPECT_EQ(GbakDatabaseName(QStringLiteral(" LocalHost "), QStringLiteral("/db/QEL.FDB")), QStringLiteral("/db/QEL.FDB"));
    EXPECT_EQ(GbakDatabaseName(QString(), QStringLiteral("/db/QEL.FDB")), QStringLiteral("/db/QEL.FDB"));
    EXPECT_EQ(GbakDatabaseName(QStringLiteral("127.0.0.1/3051"), QStringLiteral("/db/QEL.FDB")), QStringLiteral("127.0.0.1/3051:/db/QEL.FDB"));
}

TEST(Gbak, AFailedStartOrRunIsReported)
{
    GbakCommand missing = GbakBackupCommand(QStringLiteral("/nicht/vorhanden/gbak"), {}, QStringLiteral("/x.fdb"),
                                            QStringLiteral("/tmp/x.gbk"), QStringLiteral("SYSDBA"), {});
    try {
        RunGbak(missing);
        FAIL() << "started a missing program";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("gbak abgebrochen!"));
    }
    if (FindGbak().isEmpty())
        GTEST_SKIP() << "gbak ist nicht installiert.";
    QTemporaryDir dir;
    const GbakCommand failing = GbakBackupCommand(FindGbak(), {}, dir.filePath(QStringLiteral("fehlt.fdb")),
                                                  dir.filePath(QStringLiteral("SDB_X.GBK")), QStringLiteral("SYSDBA"), {});
    QStringList lines;
    EXPECT_THROW(RunGbak(failing, [&](const QString& l) { lines << l; }), Error);
    EXPECT_FALSE(lines.isEmpty()); // gbak's own explanation reaches the log
}

TEST(Gbak, BackupThroughTheServerRestoresLikeAServiceBackup)
{
    qel::test::BackupDatabase data(qel::test::Access::Server);
    std::string why;
    if (!data.open(why))
        GTEST_SKIP() << why;
    if (FindGbak().isEmpty())
        GTEST_SKIP() << "gbak ist nicht installiert.";
    ASSERT_TRUE(ExecuteIBSQL(data.db(), QStringLiteral("insert into T_VEREINE (ID_VE, VEREIN) values (1, 'Sonnenschein')")));

    const QString file = data.folder() + QStringLiteral("SDB_QEL_240726.GBK");
    QStringList lines;
    // Under a umask that lets every user read what gbak creates, the backup is still the owner's
    // and, for the server that restores it, its folder's group's: nobody else's.
    const mode_t umaskBefore = ::umask(022);
    RunGbakBackup(FindGbak(), qEnvironmentVariable("QEL_TEST_SERVER"), data.serverPath(), file, QStringLiteral("SYSDBA"),
                  qEnvironmentVariable("QEL_TEST_SERVER_PASSWORD"), [&](const QString& l) { lines << l; });
    ::umask(umaskBefore);
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_FALSE(QFile::exists(PartialBackupName(file)));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(QFileInfo(file).groupId(), QFileInfo(data.folder()).groupId());
    EXPECT_FALSE(lines.isEmpty());

    ASSERT_TRUE(ExecuteIBSQL(data.db(), QStringLiteral("delete from T_VEREINE")));
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    RestoreRequest request;
    request.target = data.target();
    request.database = data.serverPath();
    request.backupFile = file;
    request.safetyFolder = data.folder();
    const RestoreResult result = RestoreDatabase(data.db(), request, {});
    ASSERT_TRUE(result.restored) << result.failure.toStdString();
    EXPECT_EQ(GetIBSQLResult(data.db(), QStringLiteral("VEREIN"), QStringLiteral("select VEREIN from T_VEREINE")).toString(),
              QStringLiteral("Sonnenschein"));
}

// A backup whose folder's group this user may not give it (the change made to fail): written
// and kept under its name, its owner's alone, and the error names it and the group.
TEST(Gbak, ABackupThatCannotBeGivenItsFoldersGroupIsKeptForItsOwnerAloneAndNamed)
{
    qel::test::BackupDatabase data(qel::test::Access::Server);
    std::string why;
    if (!data.open(why))
        GTEST_SKIP() << why;
    if (FindGbak().isEmpty())
        GTEST_SKIP() << "gbak ist nicht installiert.";
    if (QFileInfo(data.folder()).groupId() == ::getegid())
        GTEST_SKIP() << "Der Ordner des Test-Servers hat die Gruppe dieses Benutzers (der Server läuft nicht unter "
                        "einem eigenen Konto).";
    // The server's folder without the set-group-id bit: a file made there has this user's group.
    ASSERT_EQ(::chmod(QFile::encodeName(data.folder()).constData(), 0770), 0);
    const QString file = data.folder() + QStringLiteral("SDB_QEL_240727.GBK");
    qel::test::GroupChangeRefused refused;
    try {
        RunGbakBackup(FindGbak(), qEnvironmentVariable("QEL_TEST_SERVER"), data.serverPath(), file,
                      QStringLiteral("SYSDBA"), qEnvironmentVariable("QEL_TEST_SERVER_PASSWORD"));
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Die Datensicherung %1 konnte nicht der Gruppe „%2“")
                                               .arg(file, QString::fromLocal8Bit(
                                                              ::getgrgid(QFileInfo(data.folder()).groupId())->gr_name))))
            << e.message().toStdString();
    }
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_GT(QFileInfo(file).size(), 0);
    EXPECT_FALSE(QFile::exists(PartialBackupName(file)));
    EXPECT_EQ(qel::test::modeOf(file), 0600);
    EXPECT_EQ(QFileInfo(file).groupId(), ::getegid());
}
