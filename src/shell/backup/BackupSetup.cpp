#include "shell/backup/BackupSetup.h"

#include "shell/backup/GbakRunner.h"

#include "foundation/config/AppState.h"
#include "foundation/config/Paths.h"
#include "foundation/core/Error.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/maintenance/ShutdownOnline.h"
#include "foundation/settings/Storage.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/interaction/Prompter.h"

#include <QDir>

namespace qel {

BackupSetup BackupSetupFromProgram(AppState& state, TDM& dm, const TStorage& vars)
{
    const ConnectionSettings& c = state.conn;
    BackupSetup setup;
    setup.embedded = c.embedmode;
    setup.foldersReachable = ServerFoldersReachable(c);
    setup.federation = state.vVerband;
    setup.currentClub = state.pID_VE;
    setup.host = c.SQLHost;
    setup.delim = c.Delim;
    setup.backupFolder = state.paths.SBackupPath;
    setup.backupName = vars.readString(Settings::BACKUPFILE);
    setup.mainDatabase = c.DBDataDir + c.DBFileName;
    setup.objectsDatabase = c.DBDataDir + state.ObjDBFileName;
    setup.bookkeepingFolder = c.DBDataDir + QStringLiteral("FIBU") + c.Delim;
    setup.xmlDir = state.paths.XMLDir;
    setup.gbak = FindGbak();
    setup.dbUser = QStringLiteral("SYSDBA");
    setup.dbPassword = c.DBPassword;
    setup.target = SetCommonProperties(c.embedmode, c.SQLHost, c.DBPassword);
    setup.mainConnection = &dm.IB();
    setup.objectsConnection = &dm.ODB();
    return setup;
}

AutoBackupSettings AutoBackupSettingsFrom(const TStorage& vars)
{
    AutoBackupSettings s;
    s.enabled = vars.readBool(Settings::AUTOBACKUP);
    s.mode = vars.readInt(Settings::AUTOBACKUPMODE);
    s.intervalMinutes = vars.readInt(Settings::BACKUPINTERVALL);
    s.count = vars.readInt(Settings::BACKUPCOUNT);
    s.folder = vars.readString(Settings::SAUTOBACKUPDIR);
    s.backupFile = vars.readString(Settings::BACKUPFILE);
    s.allClubs = vars.readBool(Settings::AUTOFIBUALL);
    return s;
}

AutoBackupReport Autobackup(AppState& state, TDM& dm, const TStorage& vars, const AutoBackupHooks& hooks)
{
    const ConnectionSettings& c = state.conn;
    AutoBackupInputs in;
    in.settings = AutoBackupSettingsFrom(vars);
    // An empty setting means the default (the manual backups' folder), through a server the
    // server's own.
    in.settings.folder = BackupFoldersFor(state.paths, c, vars).automatic;
    in.foldersReachable = ServerFoldersReachable(c);
    const QDateTime now = QDateTime::currentDateTime();
    in.today = now.date();
    in.now = now.time();
    in.embedded = c.embedmode;
    in.mappedDataDir = c.Mapped_LW ? c.MappedDataDir : QString();
    in.delim = c.Delim;
    in.federation = state.vVerband;
    in.currentClub = state.pID_VE;
    if (!in.federation && in.settings.allClubs) {
        QList<ListEntry> clubs;
        FillListFromSQL(dm.IB(), QStringLiteral("select ID_VE from T_VEREINE"), QStringLiteral("ID_VE"), clubs);
        for (const ListEntry& club : clubs)
            in.clubs << club.text.toInt();
    }
    in.mainDatabase = c.DBDataDir + c.DBFileName;
    in.objectsDatabase = c.DBDataDir + state.ObjDBFileName;
    in.bookkeepingFolder = c.DBDataDir + QStringLiteral("FIBU") + c.Delim;

    // The files already there, where this machine sees the folder.
    AutoBackupPlan probe = PlanAutobackup(in);
    if (!probe.rotationFolder.isEmpty())
        in.existingFiles = QDir(probe.rotationFolder).entryList(QDir::Files);
    const AutoBackupPlan plan = in.existingFiles.isEmpty() ? probe : PlanAutobackup(in);
    return RunAutobackup(plan, SetCommonProperties(c.embedmode, c.SQLHost, c.DBPassword), hooks);
}

bool AutobackupOnTrigger(AutoBackupTrigger trigger, AppState& state, TDM& dm, const TStorage& vars,
                         const AutoBackupHooks& hooks)
{
    const AutoBackupSettings settings = AutoBackupSettingsFrom(vars);
    if (!AutobackupDue(trigger, settings, state.pID_VE, state.backuped))
        return false;
    if (trigger == AutoBackupTrigger::ProgramStart)
        state.backuped = true; // tried once per run, whatever the outcome
    try {
        Autobackup(state, dm, vars, hooks);
        return true;
    } catch (const Error& e) {
        const QString text = QStringLiteral("Fehler bei Auto-Backup\n") + e.message();
        if (trigger == AutoBackupTrigger::Timer)
            prompter().error(text);
        else
            prompter().warning(text);
    }
    return false;
}

} // namespace qel
