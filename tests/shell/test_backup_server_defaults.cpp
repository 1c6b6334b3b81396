// Backups of a seat that works through a server, with the settings as a new installation has
// them: the backup folder is the server's data folder + "DB_Backups" (made where this machine
// reaches it, for the server's account), the dialog's backup and the automatic backup write
// there, and a folder the server cannot write gives the message with where to set another one,
// never a success line.

#include "BackupTestSupport.h"
#include "FileModes.h"
#include "ProgramSeat.h"
#include "ServerFiles.h"

#include "shell/backup/BackupChecks.h"
#include "shell/backup/BackupService.h"
#include "shell/backup/BackupSetup.h"
#include "shell/settings/RegisterSettings.h"
#include "shell/ui/BackupDialog.h"

#include "foundation/config/AppState.h"
#include "foundation/config/Paths.h"
#include "foundation/data/CurrentClub.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/settings/Storage.h"
#include "foundation/sql/SqlHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <pwd.h>

namespace qel {
namespace {

class ServerBackupDefaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        QEL_SKIP_WITHOUT_TEST_SERVER();
        m_seat = std::make_unique<test::ProgramSeat>();
        m_dm = &m_seat->dm();
        RegisterSettings(m_vars, state(), &m_dm->UDB());
        InitBackupPaths(state().paths, state().conn, m_vars);
        m_turn.emplace();
    }

    AppState& state() { return m_seat->state(); }
    // The server's data folder (the server runs on this machine and sees it as we do).
    QString serversFolder() const { return m_seat->home() + QStringLiteral("DB/DB_Backups/"); }

    ScriptedPrompter m_prompter;
    ScopedPrompter m_scoped{m_prompter};
    std::unique_ptr<test::ProgramSeat> m_seat;
    TDM* m_dm = nullptr;
    TStorage m_vars;
    std::optional<test::ServerBackupTurn> m_turn;
};

TEST_F(ServerBackupDefaults, TheDialogsBackupWritesIntoTheServersDataFolder)
{
    // The settings hold the embedded default below the home folder; through the server it is none.
    EXPECT_EQ(m_vars.readString(QStringLiteral("QEL"), QStringLiteral("SBACKUPDIR")),
              m_seat->home() + QStringLiteral("DB_Backups/"));
    const BackupSetup setup = BackupSetupFromProgram(state(), *m_dm, m_vars);
    EXPECT_FALSE(setup.embedded);
    EXPECT_EQ(setup.backupFolder, serversFolder());
    EXPECT_TRUE(QFileInfo(serversFolder()).isDir()) << "made: the server runs on this machine";

    TfBackup dialog(setup, QStringLiteral("S"));
    EXPECT_EQ(dialog.folderEdit()->text(), serversFolder());
    dialog.backup();
    EXPECT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.lastMessage();
    EXPECT_EQ(QDir(serversFolder()).entryList({QStringLiteral("SDB_QEL_*.GBK")}, QDir::Files).size(), 1);
    const QStringList memo = dialog.memo()->toPlainText().split(QLatin1Char('\n'));
    EXPECT_EQ(memo.last(), QStringLiteral("Datensicherung beendet....."));
}

// The server as installations run it, under an account of its own: the folder the program made
// is the data folder's group's, the server writes the backup there as its own file, and reads
// it back.
TEST_F(ServerBackupDefaults, TheServerUnderItsOwnAccountWritesTheDefaultBackupAndReadsItBack)
{
    if (test::serverAccount().isEmpty())
        GTEST_SKIP() << "Der Test-Server läuft nicht unter einem eigenen Konto (das tut er, wenn das Test-Skript als "
                        "root läuft): dieser Test wird übersprungen.";
    const passwd* account = ::getpwnam(test::serverAccount().toLocal8Bit().constData());
    ASSERT_NE(account, nullptr);
    const QString dataFolder = m_seat->home() + QStringLiteral("DB");
    EXPECT_EQ(QFileInfo(dataFolder).groupId(), account->pw_gid);
    EXPECT_EQ(test::modeOf(serversFolder()), 02770);
    EXPECT_EQ(QFileInfo(serversFolder()).groupId(), account->pw_gid);
    ASSERT_TRUE(ExecuteIBSQL(m_dm->IB(), QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (?, ?, ?)"),
                             {7, QStringLiteral("107"), QStringLiteral("Gärten am Flößerweg")}));

    TfBackup dialog(BackupSetupFromProgram(state(), *m_dm, m_vars), QStringLiteral("S"));
    dialog.backup();
    ASSERT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.lastMessage();
    const QStringList written = QDir(serversFolder()).entryList({QStringLiteral("SDB_QEL_*.GBK")}, QDir::Files);
    ASSERT_EQ(written.size(), 1);
    const QString backup = serversFolder() + written.first();
    EXPECT_EQ(QFileInfo(backup).ownerId(), account->pw_uid) << "the server's own file";
    EXPECT_EQ(QFileInfo(backup).groupId(), account->pw_gid);

    // Read back: the server restores it into a new database beside it.
    const QString restored = serversFolder() + QStringLiteral("ZURUECK.FDB");
    RunRestore(BackupSetupFromProgram(state(), *m_dm, m_vars).target, backup, restored, RestoreOptions{});
    db::Database reader;
    db::ConnectParams params = m_dm->IB().params();
    params.database = test::serverAddress() + QLatin1Char(':') + restored;
    reader.attach(params);
    EXPECT_EQ(GetIBSQLResult(reader, QStringLiteral("V"), QStringLiteral("select VEREIN as V from T_VEREINE where ID_VE = 7"))
                  .toString(),
              QStringLiteral("Gärten am Flößerweg"));
    EXPECT_EQ(QFileInfo(restored).ownerId(), account->pw_uid);
}

TEST_F(ServerBackupDefaults, AFolderTheServerCannotWriteGivesTheMessageAndNoSuccessLine)
{
    TfBackup dialog(BackupSetupFromProgram(state(), *m_dm, m_vars), QStringLiteral("S"));
    dialog.folderEdit()->setText(QStringLiteral("/proc/"));  // there, but nobody creates files in it
    dialog.backup();
    ASSERT_EQ(m_prompter.messages().size(), 1);
    const ScriptedPrompter::Message told = m_prompter.lastMessage();
    EXPECT_EQ(told.kind, ScriptedPrompter::MessageKind::Error);
    EXPECT_TRUE(told.text.startsWith(ServerFolderRefusedMessage(QStringLiteral("/proc/")))) << told.text.toStdString();
    EXPECT_TRUE(told.text.contains(QStringLiteral("Extras – Einstellungen – Datensicherung")));
    const QString memo = dialog.memo()->toPlainText();
    EXPECT_FALSE(memo.contains(QStringLiteral("Datensicherung beendet"))) << memo.toStdString();
    EXPECT_TRUE(memo.contains(QStringLiteral("Datensicherung fehlgeschlagen: ") + told.text)) << memo.toStdString();
}

TEST_F(ServerBackupDefaults, TheAutomaticBackupFollowsTheSameDefault)
{
    m_vars.WriteItem(QStringLiteral("QEL"), QStringLiteral("AUTOBACKUP"), true);
    m_vars.WriteItem(QStringLiteral("QEL"), QStringLiteral("AUTOBACKUPMODE"), 1);
    m_vars.WriteItem(QStringLiteral("QEL"), QStringLiteral("SAUTOBACKUPDIR"), QString());
    state().vVerband = true;  // the federation's bookkeeping only, which the hook declines
    AutoBackupHooks hooks;
    hooks.connectBookkeeping = [] { return false; };
    ASSERT_TRUE(AutobackupOnTrigger(AutoBackupTrigger::ProgramEnd, state(), *m_dm, m_vars, hooks))
        << (m_prompter.messages().isEmpty() ? std::string() : m_prompter.lastMessage().text.toStdString());
    const QDir folder(serversFolder());
    EXPECT_EQ(folder.entryList({QStringLiteral("SDB_QELi_*.GBK")}, QDir::Files).size(), 1);
    EXPECT_EQ(folder.entryList({QStringLiteral("OBJ_QELi_*.GBK")}, QDir::Files).size(), 1);
}

} // namespace
} // namespace qel
