// The backup as the running program calls it: settings store, connection file, the main data
// module's connections and the clubs of the main database, in a home folder of its own.

#include "TestDatabase.h"

#include "shell/backup/BackupSetup.h"
#include "shell/settings/RegisterSettings.h"

#include "foundation/config/AppState.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/settings/Storage.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/interaction/ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace qel;
using qel::test::Template;

namespace {

// The settings section under which every backup setting below is written.
const QString QEL = QStringLiteral("QEL");

// Sets up a whole installation in a temporary folder. The template databases are copied in before
// the data module connects, and the clubs are inserted into the main database once it is
// connected.
class ProgramBackup : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString root = m_root.path() + QLatin1Char('/');
        // The test only works embedded, which is asserted next; the database folder comes from the
        // state this call fills in.
        ASSERT_TRUE(m_state.create(root + QStringLiteral("install"), root + QStringLiteral("home"), root + QStringLiteral("user")));
        const QString dbDir = m_state.conn.DBDataDir;
        ASSERT_TRUE(m_state.conn.embedmode);
        // The FIBU folder must exist before the two bookkeeping files are copied in; their keys 12
        // and 123 match the clubs inserted below.
        QDir().mkpath(dbDir + QStringLiteral("FIBU"));
        copy(Template::Main, dbDir + m_state.conn.DBFileName);
        copy(Template::Objects, dbDir + m_state.ObjDBFileName);
        copy(Template::Fibu, dbDir + QStringLiteral("FIBU/FB000012.FDB"));
        copy(Template::Fibu, dbDir + QStringLiteral("FIBU/FB000123.FDB"));

        ASSERT_TRUE(m_dm.ConnectIB());
        ASSERT_TRUE(m_dm.ConnectODB());
        for (int club : {12, 123})
            ASSERT_TRUE(ExecuteIBSQL(m_dm.IB(), QStringLiteral("insert into T_VEREINE (ID_VE, VEREIN) values (?, ?)"),
                                     {club, QStringLiteral("Verein %1").arg(club)}));
        // The settings are registered before any value is written.
        RegisterSettings(m_vars, m_state, nullptr);
        m_backups = root + QStringLiteral("backups/");
        m_vars.WriteItem(QEL, QStringLiteral("AUTOBACKUP"), true);
        // With mode 2, the first test shows the timer backs up and the program start does not.
        m_vars.WriteItem(QEL, QStringLiteral("AUTOBACKUPMODE"), 2);
        m_vars.WriteItem(QEL, QStringLiteral("BACKUPCOUNT"), 3);
        m_vars.WriteItem(QEL, QStringLiteral("SAUTOBACKUPDIR"), m_backups);
        m_vars.WriteItem(QEL, QStringLiteral("AUTOFIBUALL"), true);
        // Club 12 is current; the timer test checks it is current again after club 123 was backed
        // up.
        m_state.pID_VE = 12;
    }

    // The copy is set to owner read and write, so it can be written whatever permissions the
    // template file carried.
    static void copy(Template kind, const QString& target)
    {
        ASSERT_TRUE(QFile::copy(qel::test::templatePath(kind), target)) << target.toStdString();
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    }

    // The hooks read and set the current club in the state. connectBookkeeping does nothing and
    // always reports success.
    AutoBackupHooks hooks()
    {
        AutoBackupHooks h;
        h.currentClub = [this] { return m_state.pID_VE; };
        h.setCurrentClub = [this](int club) { m_state.pID_VE = club; };
        h.connectBookkeeping = [] { return true; };
        return h;
    }

    // Declaration order matters: the data module is built from `m_state` and the scope from
    // `m_prompter`, so both must come after them.
    QTemporaryDir m_root;
    AppState m_state;
    TDM m_dm{m_state};
    TStorage m_vars;
    QString m_backups;
    ScriptedPrompter m_prompter;
    ScopedPrompter m_scope{m_prompter};
};

} // namespace

// The timer must produce exactly one automatic file each for the main database, the objects
// database and both clubs.
TEST_F(ProgramBackup, TimerBacksUpEveryDatabaseOfTheInstallation)
{
    EXPECT_FALSE(AutobackupOnTrigger(AutoBackupTrigger::ProgramStart, m_state, m_dm, m_vars, hooks())); // not its mode
    // On failure the last message shows why.
    ASSERT_TRUE(AutobackupOnTrigger(AutoBackupTrigger::Timer, m_state, m_dm, m_vars, hooks()))
        << (m_prompter.messages().isEmpty() ? std::string() : m_prompter.lastMessage().text.toStdString());
    const QDir folder(m_backups);
    for (const char* mask : {"SDB_QELi_*.GBK", "OBJ_QELi_*.GBK", "FB_QELi_12_*.GBK", "FB_QELi_123_*.GBK"})
        EXPECT_EQ(folder.entryList({QString::fromUtf8(mask)}, QDir::Files).size(), 1) << mask;
    EXPECT_EQ(m_state.pID_VE, 12);
}

// With no folder set for automatic backups, the main backup goes into the manual backups folder.
TEST_F(ProgramBackup, AnEmptyFolderSettingBacksUpIntoTheManualBackupsFolder)
{
    m_vars.WriteItem(QEL, QStringLiteral("AUTOBACKUPMODE"), 1);
    m_vars.WriteItem(QEL, QStringLiteral("SAUTOBACKUPDIR"), QString());
    const QString manual = m_root.path() + QStringLiteral("/manuell/");
    m_vars.WriteItem(QEL, QStringLiteral("SBACKUPDIR"), manual);
    ASSERT_TRUE(AutobackupOnTrigger(AutoBackupTrigger::ProgramEnd, m_state, m_dm, m_vars, hooks()))
        << (m_prompter.messages().isEmpty() ? std::string() : m_prompter.lastMessage().text.toStdString());
    EXPECT_EQ(QDir(manual).entryList({QStringLiteral("SDB_QELi_*.GBK")}, QDir::Files).size(), 1);
}

// A folder under /proc cannot be written, so the backup fails and must leave exactly one warning,
// even at program end.
TEST_F(ProgramBackup, ErrorsAreReportedAtProgramEndToo)
{
    m_vars.WriteItem(QEL, QStringLiteral("AUTOBACKUPMODE"), 1);
    m_vars.WriteItem(QEL, QStringLiteral("SAUTOBACKUPDIR"), QStringLiteral("/proc/qel-sicherung/"));
    EXPECT_FALSE(AutobackupOnTrigger(AutoBackupTrigger::ProgramEnd, m_state, m_dm, m_vars, hooks()));
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_EQ(m_prompter.lastMessage().kind, ScriptedPrompter::MessageKind::Warning);
    EXPECT_TRUE(m_prompter.lastMessage().text.startsWith(QStringLiteral("Fehler bei Auto-Backup\n")));
}

// The dialog's paths come from the state's data folder. Its connections must be the data module's
// own objects, which is why they are compared by address.
TEST_F(ProgramBackup, DialogSetupFromTheProgram)
{
    m_state.vVerband = false;
    const BackupSetup setup = BackupSetupFromProgram(m_state, m_dm, m_vars);
    EXPECT_TRUE(setup.embedded);
    EXPECT_EQ(setup.currentClub, 12);
    EXPECT_EQ(setup.mainDatabase, m_state.conn.DBDataDir + QStringLiteral("QEL.FDB"));
    EXPECT_EQ(setup.objectsDatabase, m_state.conn.DBDataDir + QStringLiteral("QEL_OBJECTS.FDB"));
    EXPECT_EQ(setup.bookkeepingFolder, m_state.conn.DBDataDir + QStringLiteral("FIBU") + m_state.conn.Delim);
    EXPECT_EQ(setup.backupName, QStringLiteral("QEL"));
    EXPECT_EQ(setup.mainConnection, &m_dm.IB());
    EXPECT_EQ(setup.objectsConnection, &m_dm.ODB());
    EXPECT_TRUE(setup.target.embedded);
}
