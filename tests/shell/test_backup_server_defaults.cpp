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
#include "foundation/data/InsuranceDatabase.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/settings/Storage.h"
#include "foundation/sql/SqlHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <functional>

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
    // Through the server the settings hold no folder below a seat's home: empty, the server's.
    EXPECT_EQ(m_vars.readString(QStringLiteral("QEL"), QStringLiteral("SBACKUPDIR")), QString());
    EXPECT_EQ(m_vars.readString(QStringLiteral("QEL"), QStringLiteral("SAUTOBACKUPDIR")), QString());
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

// A second seat with a home folder of its own on the first seat's data folder, through the same
// server: its connection file names the first seat's databases, so the two share the settings
// table of the user database.
class SecondSeat {
public:
    explicit SecondSeat(const QString& dataFolder)
    {
        m_home = m_root.filePath(QStringLiteral("zweiter")) + QLatin1Char('/');
        QDir().mkpath(m_home);
        QFile ini(m_home + QStringLiteral("QEL_DB.INI"));
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[DB]\nCONNECTIONSTRING=%1:%2QEL.FDB\nUSERNAME=SYSDBA\nPASSWORD=%3\n"
                                 "EMBEDDEDMODE=0\nLOGIN=0\nUSERDB=1\n")
                      .arg(test::serverAddress(), dataFolder, test::serverPassword())
                      .toUtf8());
        ini.close();
        m_state.CurrentUser = QStringLiteral("KASSIERER");
        m_state.create(test::installDir(), m_home, m_root.filePath(QStringLiteral("zweiter-nutzer")));
        m_verein = std::make_unique<TVEREIN>(m_state);
        m_dm = std::make_unique<TDM>(m_state, m_verein.get());
        EXPECT_TRUE(m_dm->ConnectIB());
        EXPECT_TRUE(m_dm->ConnectODB());
        EXPECT_TRUE(m_dm->ConnectUDB());
    }

    AppState& state() { return m_state; }
    TDM& dm() { return *m_dm; }
    const QString& home() const { return m_home; }

private:
    QTemporaryDir m_root;
    QString m_home;
    AppState m_state;
    std::unique_ptr<TVEREIN> m_verein;
    std::unique_ptr<TDM> m_dm;
};

class TwoSeatsBackupDefaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        QEL_SKIP_WITHOUT_TEST_SERVER();
        m_first = std::make_unique<test::ProgramSeat>();
        m_second = std::make_unique<SecondSeat>(m_first->state().conn.DBDataDir);
        ASSERT_NE(m_first->home(), m_second->home());
    }

    // The first seat's home folder default, as it registers for a seat of its own.
    QString firstHomeDefault() const { return m_first->home() + QStringLiteral("DB_Backups/"); }
    QString serversFolder() const { return m_first->state().conn.DBDataDir + QStringLiteral("DB_Backups/"); }
    // What the shared settings table holds for a key.
    QString stored(const char* key)
    {
        return GetIBSQLResult(m_first->dm().UDB(), QStringLiteral("W"),
                              QStringLiteral("select WERT as W from T_PARAMETER where USERNAME = 'GENERIC' and "
                                             "SECTION = 'QEL' and PARAM = ?"),
                              {QString::fromLatin1(key)})
            .toString();
    }
    // Writes the two folders into the shared table, as another program wrote them.
    void storeShared(const QString& folder)
    {
        for (const char* key : {"SBACKUPDIR", "SAUTOBACKUPDIR"})
            ASSERT_TRUE(ExecuteIBSQL(m_first->dm().UDB(),
                                     QStringLiteral("update or insert into T_PARAMETER (USERNAME, SECTION, PARAM, WERT) "
                                                    "values ('GENERIC', 'QEL', ?, ?) matching (USERNAME, SECTION, PARAM)"),
                                     {QString::fromLatin1(key), folder}));
    }
    // A start of a seat: its settings registered, its backup folders set.
    // Two seats that never ran: no shared settings, no settings files.
    void forgetBothSeats()
    {
        ASSERT_TRUE(ExecuteIBSQL(m_first->dm().UDB(), QStringLiteral("delete from T_PARAMETER")));
        for (AppState* state : {&m_first->state(), &m_second->state()})
            for (const QString& end : {QString(), QStringLiteral(".imp"), QStringLiteral(".bak")})
                QFile::remove(state->genericSettingsFile() + end);
    }

    void start(AppState& state, TDM& dm, TStorage& vars)
    {
        RegisterSettings(vars, state, &dm.UDB());
        InitBackupPaths(state.paths, state.conn, vars);
    }

    ScriptedPrompter m_prompter;
    ScopedPrompter m_scoped{m_prompter};
    std::unique_ptr<test::ProgramSeat> m_first;
    std::unique_ptr<SecondSeat> m_second;
};

// Whatever the first seat left in the shared settings as its home folder's default, the second
// seat's folders are the server's, at its first start and at the next; a folder chosen stays.
TEST_F(TwoSeatsBackupDefaults, TheSecondSeatTakesTheServersFolderForAnotherSeatsHomeDefault)
{
    struct Case {
        const char* what;
        std::function<void()> firstSeat; // what the first seat leaves in the shared settings
        bool chosen;
    };
    const QString chosen = m_first->state().conn.DBDataDir + QStringLiteral("Sicherungen/");
    const Case cases[] = {
        {"this version's first start", [&] {
             TStorage vars;
             start(m_first->state(), m_first->dm(), vars);
             EXPECT_EQ(stored("SBACKUPDIR"), QString());
             EXPECT_EQ(stored("SAUTOBACKUPDIR"), QString());
         }, false},
        {"an earlier version's default in the standard home folder", [&] {
             storeShared(QStringLiteral("/home/erste/.local/share/qel/DB_Backups/"));
         }, false},
        {"an earlier version's default, then this one's starts", [&] {
             storeShared(firstHomeDefault());
             for (int run = 1; run <= 2; ++run) {
                 TStorage vars;
                 start(m_first->state(), m_first->dm(), vars);
                 EXPECT_EQ(vars.readString(Settings::SBACKUPDIR), QString());
             }
             EXPECT_EQ(stored("SBACKUPDIR"), QString());
             EXPECT_EQ(stored("SAUTOBACKUPDIR"), QString());
         }, false},
        {"a folder chosen", [&] { storeShared(chosen); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(forgetBothSeats());
        c.firstSeat();
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run);
            TStorage vars;
            start(m_second->state(), m_second->dm(), vars);
            const QString expected = c.chosen ? chosen : serversFolder();
            EXPECT_EQ(m_second->state().paths.SBackupPath, expected);
            EXPECT_EQ(m_second->state().paths.SBackupDir_auto, expected);
            EXPECT_EQ(BackupFoldersFor(m_second->state().paths, m_second->state().conn, vars).automatic, expected);
            EXPECT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.lastMessage();
        }
        // Nothing of a seat's home reached the shared table, and no seat's home got a folder.
        EXPECT_FALSE(stored("SBACKUPDIR").contains(m_second->home()));
        EXPECT_FALSE(QFileInfo::exists(firstHomeDefault()));
        EXPECT_FALSE(QFileInfo::exists(m_second->home() + QStringLiteral("DB_Backups")));
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/home/erste/.local/share/qel/DB_Backups")));
    }
}

// The insurance file follows the backup folders' rule: a seat's home default is never stored as
// the shared value, a stored one (its own, another seat's, the standard home of any user) counts
// as none and is cleared at a start, and each seat reads its own home's file; a file a user
// chose stays, for both seats.
TEST_F(TwoSeatsBackupDefaults, EachSeatReadsTheInsuranceFileOfItsOwnHomeUnlessOneWasChosen)
{
    const QString chosen = m_first->state().conn.DBDataDir + QStringLiteral("Versicherung/Vers_2024.mdb");
    const auto ownDefault = [](AppState& state) { return state.paths.HomeDir + QStringLiteral("lv_vers/Vers_2023.mdb"); };
    const auto storeInsurance = [&](const QString& file) {
        ASSERT_TRUE(ExecuteIBSQL(m_first->dm().UDB(),
                                 QStringLiteral("update or insert into T_PARAMETER (USERNAME, SECTION, PARAM, WERT) "
                                                "values ('GENERIC', 'QEL', 'LVVERSDB', ?) matching (USERNAME, SECTION, PARAM)"),
                                 {file}));
    };
    struct Case {
        const char* what;
        std::function<void()> stored; // what is in the shared settings before the seats start
        bool chosen;
    };
    const Case cases[] = {
        {"nothing stored", [] {}, false},
        {"the first seat's home default", [&] { storeInsurance(ownDefault(m_first->state())); }, false},
        {"an earlier version's default in a standard home", [&] {
             storeInsurance(QStringLiteral("/home/erste/.local/share/qel/lv_vers/Vers_2023.mdb"));
         }, false},
        {"a file chosen", [&] { storeInsurance(chosen); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(forgetBothSeats());
        c.stored();
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run);
            TStorage first;
            start(m_first->state(), m_first->dm(), first);
            TStorage second;
            start(m_second->state(), m_second->dm(), second);
            EXPECT_EQ(InsuranceDbFile(first, m_first->state().paths, false), c.chosen ? chosen : ownDefault(m_first->state()));
            EXPECT_EQ(InsuranceDbFile(second, m_second->state().paths, false), c.chosen ? chosen : ownDefault(m_second->state()));
            EXPECT_EQ(stored("LVVERSDB"), c.chosen ? chosen : QString()) << "no seat's home in the shared settings";
            first.Store();
            second.Store();
            EXPECT_EQ(stored("LVVERSDB"), c.chosen ? chosen : QString());
        }
    }
    ASSERT_NE(ownDefault(m_first->state()), ownDefault(m_second->state()));
}

// The second seat's default backups, through the dialog and automatically, are the server's
// files in its data folder under its own account, and the server restores the dialog's.
TEST_F(TwoSeatsBackupDefaults, TheSecondSeatsDefaultBackupIsWrittenAndRestoredThroughTheServer)
{
    std::optional<test::ServerBackupTurn> turn;
    turn.emplace();
    {
        TStorage first;
        start(m_first->state(), m_first->dm(), first);
    }
    TStorage vars;
    start(m_second->state(), m_second->dm(), vars);
    ASSERT_TRUE(ExecuteIBSQL(m_second->dm().IB(), QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (?, ?, ?)"),
                             {8, QStringLiteral("108"), QStringLiteral("Zweiter Platz am Gießbach")}));

    const BackupSetup setup = BackupSetupFromProgram(m_second->state(), m_second->dm(), vars);
    TfBackup dialog(setup, QStringLiteral("S"));
    EXPECT_EQ(dialog.folderEdit()->text(), serversFolder());
    dialog.backup();
    ASSERT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.lastMessage();
    const QStringList written = QDir(serversFolder()).entryList({QStringLiteral("SDB_QEL_*.GBK")}, QDir::Files);
    ASSERT_EQ(written.size(), 1);
    const QString backup = serversFolder() + written.first();
    if (!test::serverAccount().isEmpty()) {
        const passwd* account = ::getpwnam(test::serverAccount().toLocal8Bit().constData());
        ASSERT_NE(account, nullptr);
        EXPECT_EQ(QFileInfo(backup).ownerId(), account->pw_uid) << "the server's own file";
        EXPECT_EQ(QFileInfo(serversFolder()).groupId(), account->pw_gid);
        EXPECT_EQ(test::modeOf(serversFolder()), 02770);
    }

    const QString restored = serversFolder() + QStringLiteral("ZWEITER.FDB");
    RunRestore(setup.target, backup, restored, RestoreOptions{});
    db::Database reader;
    db::ConnectParams params = m_second->dm().IB().params();
    params.database = test::serverAddress() + QLatin1Char(':') + restored;
    reader.attach(params);
    EXPECT_EQ(GetIBSQLResult(reader, QStringLiteral("V"), QStringLiteral("select VEREIN as V from T_VEREINE where ID_VE = 8"))
                  .toString(),
              QStringLiteral("Zweiter Platz am Gießbach"));
    reader.detach();

    vars.WriteItem(Settings::AUTOBACKUP, true);
    vars.WriteItem(Settings::AUTOBACKUPMODE, 1);
    m_second->state().vVerband = true;
    AutoBackupHooks hooks;
    hooks.connectBookkeeping = [] { return false; };
    ASSERT_TRUE(AutobackupOnTrigger(AutoBackupTrigger::ProgramEnd, m_second->state(), m_second->dm(), vars, hooks))
        << (m_prompter.messages().isEmpty() ? std::string() : m_prompter.lastMessage().text.toStdString());
    EXPECT_EQ(QDir(serversFolder()).entryList({QStringLiteral("SDB_QELi_*.GBK")}, QDir::Files).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(firstHomeDefault()));
    EXPECT_FALSE(QFileInfo::exists(m_second->home() + QStringLiteral("DB_Backups")));
}

} // namespace
} // namespace qel
