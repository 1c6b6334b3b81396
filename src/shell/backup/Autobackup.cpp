/*
 * Decides when an automatic backup is due, turns the settings into a plan of backup steps, and
 * runs that plan. PlanAutobackup makes one step per database: main data, object data, then
 * bookkeeping for the federation or for each club. RunAutobackup walks the steps in order,
 * switching club and connecting bookkeeping before each bookkeeping step, then writes the backup
 * and prunes older files in the rotation folder. RunGuard holds the timers and restores the
 * current club for the whole run, and each hook is called only when it is set.
 */
#include "shell/backup/Autobackup.h"

#include "shell/backup/BackupPrune.h"
#include "shell/backup/BackupService.h"

#include "foundation/config/Paths.h"
#include "foundation/core/Error.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace qel {

namespace {

// Appends the delimiter only when it is missing, so "D:\Save" with "\" gives "D:\Save\" and
// "D:\Save\" stays as it is.
QString withDelim(const QString& folder, const QString& delim)
{
    return folder.endsWith(delim) ? folder : folder + delim;
}

// The mask is a shell wildcard matched against whole names; stops at the first hit and gives false
// for an empty list.
bool anyMatches(const QStringList& names, const QString& mask)
{
    const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(mask));
    for (const QString& name : names)
        if (pattern.match(name).hasMatch())
            return true;
    return false;
}

// Status text shown while a step of that kind runs; an unlisted kind gives an empty text.
QString noticeFor(BackupKind kind)
{
    switch (kind) {
    case BackupKind::Main: return QStringLiteral("Automatische Datensicherung QEL : Stammdaten");
    case BackupKind::Objects: return QStringLiteral("Automatische Datensicherung QEL : Objektdaten");
    case BackupKind::Bookkeeping: return QStringLiteral("Automatische Datensicherung QEL : Buchhaltungsdaten");
    }
    return {};
}

// Restores the current club and the timers when the run ends, however it ends.
class RunGuard {
public:
    // The club is read before the timers are held so that the destructor can compare against it.
    explicit RunGuard(const AutoBackupHooks& hooks) : m_hooks(hooks)
    {
        if (m_hooks.currentClub)
            m_club = m_hooks.currentClub();
        if (m_hooks.holdTimers)
            m_hooks.holdTimers(true);
        if (m_hooks.notice)
            m_hooks.notice(QStringLiteral("Automatische Datensicherung QEL"));
    }
    ~RunGuard()
    {
        // Switches back only when the club changed during the run, and only when both club hooks
        // exist; then clears the notice and releases the timers.
        if (m_hooks.setCurrentClub && m_hooks.currentClub && m_hooks.currentClub() != m_club)
            m_hooks.setCurrentClub(m_club);
        if (m_hooks.notice)
            m_hooks.notice(QString());
        if (m_hooks.holdTimers)
            m_hooks.holdTimers(false);
    }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

private:
    // A reference: the hooks must outlive the guard, as they do in RunAutobackup, where they are a
    // parameter.
    const AutoBackupHooks& m_hooks;
    int m_club = 0;
};

} // namespace

// Program start also needs a current club (not -1) and no earlier run; the end and timer triggers
// only check the mode.
bool AutobackupDue(AutoBackupTrigger trigger, const AutoBackupSettings& settings, int currentClub, bool alreadyRan)
{
    if (!settings.enabled)
        return false;
    switch (trigger) {
    case AutoBackupTrigger::ProgramStart:
        return currentClub != -1 && !alreadyRan && settings.mode == int(AutoBackupMode::AtStart);
    case AutoBackupTrigger::ProgramEnd:
        return settings.mode == int(AutoBackupMode::AtEnd);
    case AutoBackupTrigger::Timer:
        return settings.mode == int(AutoBackupMode::Cyclic);
    }
    return false;
}

int AutobackupTimerInterval(const AutoBackupSettings& settings)
{
    // Zero means no timer. For example, 30 minutes gives 1,800,000 ms.
    if (settings.mode != int(AutoBackupMode::Cyclic) || settings.intervalMinutes <= 0)
        return 0;
    // QTimer takes an int of milliseconds: an interval of 25 days or more is capped (as the
    // mailbox timer's), so that it neither wraps to a negative value (no backup at all) nor to
    // a short one.
    return int(std::min<qint64>(qint64(settings.intervalMinutes) * 60000, std::numeric_limits<int>::max()));
}

// Rebuilds the part after the first "QEL"+delim (any case) under mappedDataDir with forward
// slashes: "\\srv\QEL\Backup\" with "\" and "/data" gives "/data/Backup/". An empty result means
// no rotation.
QString MappedRotationFolder(const QString& folder, const QString& delim, const QString& mappedDataDir)
{
    const QString marker = QStringLiteral("QEL") + delim;
    const qsizetype at = folder.indexOf(marker, 0, Qt::CaseInsensitive);
    if (at < 0 || mappedDataDir.isEmpty())
        return {};
    QString rest = folder.mid(at + marker.size());
    rest.replace(delim, QStringLiteral("/"));
    QString mapped = mappedDataDir;
    if (!mapped.endsWith(QLatin1Char('/')))
        mapped += QLatin1Char('/');
    if (!rest.isEmpty() && !rest.endsWith(QLatin1Char('/')))
        rest += QLatin1Char('/');
    return mapped + rest;
}

AutoBackupPlan PlanAutobackup(const AutoBackupInputs& in)
{
    if (in.settings.folder.trimmed().isEmpty())
        throw Error(QStringLiteral("Verzeichnis für autom. Datensicherung unbekannt"));

    AutoBackupPlan plan;
    plan.folder = withDelim(in.settings.folder, in.delim);
    plan.createFolder = in.embedded || in.foldersReachable;
    plan.embedded = in.embedded;
    // An embedded server uses the backup folder itself for rotation; without a mapped data dir the
    // rotation folder stays empty, so nothing is pruned or checked for today.
    if (in.embedded)
        plan.rotationFolder = plan.folder;
    else if (!in.mappedDataDir.isEmpty())
        plan.rotationFolder = MappedRotationFolder(plan.folder, in.delim, in.mappedDataDir);

    const QString name = BackupNamePart(in.settings.backupFile);
    const bool cyclic = in.settings.mode == int(AutoBackupMode::Cyclic);
    const bool rotation = !plan.rotationFolder.isEmpty();

    // Cyclic steps prune down to settings.count files; in the other modes, a database with a file
    // matching today's mask in existingFiles gets no step.
    auto add = [&](BackupKind kind, int client, const QString& database) {
        AutoBackupStep step;
        step.kind = kind;
        step.clientKey = client;
        step.database = database;
        step.backupFile = plan.folder + AutoBackupName(kind, name, client, in.today, in.now);
        step.notice = noticeFor(kind);
        if (rotation) {
            if (cyclic) {
                step.pruneMask = AutoBackupMaskAll(kind, name, client);
                step.keep = in.settings.count;
            } else if (anyMatches(in.existingFiles, AutoBackupMaskOfDay(kind, name, client, in.today))) {
                return; // this database has its backup of today
            }
        }
        plan.steps << step;
    };

    add(BackupKind::Main, 0, in.mainDatabase);
    add(BackupKind::Objects, 0, in.objectsDatabase);
    const QString fibu = withDelim(in.bookkeepingFolder, in.delim);
    if (in.federation) {
        add(BackupKind::Bookkeeping, FederationClientKey, fibu + BookkeepingFileName(true, 0));
    } else {
        // Outside the federation, either every club or only the current one; keys of zero or below
        // are skipped.
        const QList<int> clubs = in.settings.allClubs ? in.clubs : QList<int>{in.currentClub};
        for (int club : clubs)
            if (club > 0)
                add(BackupKind::Bookkeeping, club, fibu + BookkeepingFileName(false, club));
    }
    return plan;
}

AutoBackupReport RunAutobackup(const AutoBackupPlan& plan, const db::ServiceTarget& target, const AutoBackupHooks& hooks)
{
    AutoBackupReport report;
    // Built before the folders are made, so an exception from EnsureServerDir or RunBackup still
    // restores the club and the timers.
    RunGuard guard(hooks);
    // The server writes the folder; a rotation folder on another machine is the server's to make.
    if (plan.createFolder) {
        EnsureServerDir(plan.folder, plan.embedded);
        if (!plan.rotationFolder.isEmpty())
            EnsureServerDir(plan.rotationFolder, plan.embedded);
    }

    for (const AutoBackupStep& step : plan.steps) {
        if (hooks.notice)
            hooks.notice(step.notice);
        if (step.kind == BackupKind::Bookkeeping) {
            if (step.clientKey != FederationClientKey && hooks.setCurrentClub)
                hooks.setCurrentClub(step.clientKey);
            // A failed bookkeeping connection records the database as skipped and goes on with the
            // next step.
            if (hooks.connectBookkeeping && !hooks.connectBookkeeping()) {
                report.skipped << step.database;
                continue;
            }
        }
        BackupOptions options;
        options.verbose = false;
        RunBackup(target, step.database, step.backupFile, options);
        report.written << step.backupFile;
        // Only steps with a prune mask, which are cyclic steps with a rotation folder, prune, and
        // they do so after their backup is written.
        if (!step.pruneMask.isEmpty())
            PruneBackupFiles(step.pruneMask, plan.rotationFolder, step.keep);
    }
    return report;
}

} // namespace qel
