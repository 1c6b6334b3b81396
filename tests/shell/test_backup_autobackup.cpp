// The automatic backup: when it is due, what it backs up (without a window), and a run over
// real main, objects and bookkeeping databases with pruning and the current club kept.

#include "BackupTestSupport.h"
#include "FileModes.h"

#include "shell/backup/Autobackup.h"
#include "shell/backup/BackupNames.h"

#include "foundation/core/Error.h"
#include "foundation/util/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <limits>

using namespace qel;

namespace {

const QDate Today(2024, 7, 26);
const QTime Now(10, 15, 30);

AutoBackupInputs inputs(int mode)
{
    AutoBackupInputs in;
    in.settings.enabled = true;
    in.settings.mode = mode;
    in.settings.count = 15;
    in.settings.folder = QStringLiteral("/srv/qel/DB/DB_Backups");
    in.settings.backupFile = QStringLiteral("QEL ");
    in.today = Today;
    in.now = Now;
    in.embedded = true;
    in.mainDatabase = QStringLiteral("/srv/qel/DB/QEL.FDB");
    in.objectsDatabase = QStringLiteral("/srv/qel/DB/QEL_OBJECTS.FDB");
    in.bookkeepingFolder = QStringLiteral("/srv/qel/DB/FIBU/");
    in.currentClub = 12;
    in.clubs = {12, 123};
    return in;
}

QStringList backupNames(const AutoBackupPlan& plan)
{
    QStringList names;
    for (const AutoBackupStep& s : plan.steps)
        names << QFileInfo(s.backupFile).fileName();
    return names;
}

} // namespace

TEST(Autobackup, DueOnlyForItsTriggerAndMode)
{
    const struct {
        AutoBackupTrigger trigger;
        bool enabled;
        int mode;
        int club;
        bool ran;
        bool due;
    } cases[] = {
        {AutoBackupTrigger::ProgramStart, true, 0, 5, false, true},
        {AutoBackupTrigger::ProgramStart, true, 0, 0, false, true},   // "no club" chosen deliberately
        {AutoBackupTrigger::ProgramStart, true, 0, -1, false, false}, // none chosen since the start
        {AutoBackupTrigger::ProgramStart, true, 0, 5, true, false},   // once per run
        {AutoBackupTrigger::ProgramStart, false, 0, 5, false, false},
        {AutoBackupTrigger::ProgramStart, true, 1, 5, false, false},
        {AutoBackupTrigger::ProgramEnd, true, 1, -1, true, true},
        {AutoBackupTrigger::ProgramEnd, true, 2, 5, false, false},
        {AutoBackupTrigger::Timer, true, 2, 5, true, true},
        {AutoBackupTrigger::Timer, false, 2, 5, true, false},
    };
    for (const auto& c : cases) {
        AutoBackupSettings s;
        s.enabled = c.enabled;
        s.mode = c.mode;
        EXPECT_EQ(AutobackupDue(c.trigger, s, c.club, c.ran), c.due) << int(c.trigger) << "/" << c.mode << "/" << c.club;
    }
    AutoBackupSettings cyclic;
    cyclic.mode = 2;
    cyclic.intervalMinutes = 30;
    EXPECT_EQ(AutobackupTimerInterval(cyclic), 30 * 60000);
    cyclic.mode = 0;
    EXPECT_EQ(AutobackupTimerInterval(cyclic), 0);
}

TEST(Autobackup, TimerIntervalOfLongPeriodsIsCappedNotWrapped)
{
    constexpr int maxMs = std::numeric_limits<int>::max();
    const struct {
        int minutes;
        int ms;
    } cases[] = {
        {1, 60000},
        {35791, 35791 * 60000},     // the longest interval an int of milliseconds holds
        {35792, maxMs},
        {43200, maxMs},             // 30 days wrapped to a negative value: no backup at all
        {71583, maxMs},             // wrapped to 12.7 seconds
        {std::numeric_limits<int>::max(), maxMs},
        {0, 0},
        {-5, 0},
    };
    for (const auto& c : cases) {
        AutoBackupSettings s;
        s.mode = 2;
        s.intervalMinutes = c.minutes;
        EXPECT_EQ(AutobackupTimerInterval(s), c.ms) << c.minutes;
    }
}

TEST(Autobackup, PlanByModeEditionAndExistingFiles)
{
    // Start mode with a main-database backup of today: only the objects and bookkeeping
    // databases are backed up, and nothing is pruned.
    AutoBackupInputs start = inputs(0);
    start.existingFiles = {QStringLiteral("SDB_QELi_240726_080000.GBK"), QStringLiteral("OBJ_QELi_240725_080000.GBK"),
                           QStringLiteral("FB_QELi_123_240726_080000.GBK")};
    AutoBackupPlan plan = PlanAutobackup(start);
    EXPECT_EQ(backupNames(plan), (QStringList{QStringLiteral("OBJ_QELi_240726_101530.GBK"), QStringLiteral("FB_QELi_12_240726_101530.GBK")}));
    for (const AutoBackupStep& s : plan.steps)
        EXPECT_TRUE(s.pruneMask.isEmpty());

    // Cyclic: everything, each followed by pruning to BACKUPCOUNT files of its own kind.
    AutoBackupInputs cyclic = inputs(2);
    cyclic.existingFiles = start.existingFiles;
    plan = PlanAutobackup(cyclic);
    ASSERT_EQ(plan.steps.size(), 4);
    EXPECT_EQ(plan.folder, QStringLiteral("/srv/qel/DB/DB_Backups/"));
    EXPECT_EQ(plan.rotationFolder, plan.folder);
    EXPECT_EQ(plan.steps[0], (AutoBackupStep{BackupKind::Main, 0, QStringLiteral("/srv/qel/DB/QEL.FDB"),
                                             QStringLiteral("/srv/qel/DB/DB_Backups/SDB_QELi_240726_101530.GBK"),
                                             QStringLiteral("Automatische Datensicherung QEL : Stammdaten"),
                                             QStringLiteral("SDB_QELi_*.GBK"), 15}));
    EXPECT_EQ(plan.steps[2].database, QStringLiteral("/srv/qel/DB/FIBU/FB000012.FDB"));
    EXPECT_EQ(plan.steps[2].pruneMask, QStringLiteral("FB_QELi_12_*.GBK"));
    EXPECT_EQ(plan.steps[3].database, QStringLiteral("/srv/qel/DB/FIBU/FB000123.FDB"));
    EXPECT_EQ(plan.steps[3].pruneMask, QStringLiteral("FB_QELi_123_*.GBK"));

    // Without AUTOFIBUALL only the current club's bookkeeping.
    cyclic.settings.allClubs = false;
    EXPECT_EQ(backupNames(PlanAutobackup(cyclic)).last(), QStringLiteral("FB_QELi_12_240726_101530.GBK"));

    // Federation edition: FBVB.FDB under the client key -1.
    AutoBackupInputs federation = inputs(1);
    federation.federation = true;
    plan = PlanAutobackup(federation);
    ASSERT_EQ(plan.steps.size(), 3);
    EXPECT_EQ(plan.steps[2].database, QStringLiteral("/srv/qel/DB/FIBU/FBVB.FDB"));
    EXPECT_EQ(QFileInfo(plan.steps[2].backupFile).fileName(), QStringLiteral("FB_QELi_-1_240726_101530.GBK"));

    // Server mode without a mounted data folder: every trigger backs up, nothing is pruned.
    for (int mode : {0, 1, 2}) {
        AutoBackupInputs server = inputs(mode);
        server.embedded = false;
        server.existingFiles = start.existingFiles;
        plan = PlanAutobackup(server);
        EXPECT_TRUE(plan.rotationFolder.isEmpty());
        EXPECT_EQ(plan.steps.size(), 4) << mode;
        for (const AutoBackupStep& s : plan.steps)
            EXPECT_TRUE(s.pruneMask.isEmpty());
    }

    // With a mounted data folder the files are counted where this machine sees them.
    AutoBackupInputs mapped = inputs(2);
    mapped.embedded = false;
    mapped.delim = QStringLiteral("\\");
    mapped.settings.folder = QStringLiteral("C:\\QEL\\DB\\DB_Backups\\");
    mapped.mappedDataDir = QStringLiteral("/mnt/qel");
    plan = PlanAutobackup(mapped);
    EXPECT_EQ(plan.rotationFolder, QStringLiteral("/mnt/qel/DB/DB_Backups/"));
    EXPECT_EQ(plan.steps[0].backupFile, QStringLiteral("C:\\QEL\\DB\\DB_Backups\\SDB_QELi_240726_101530.GBK"));
    EXPECT_FALSE(plan.steps[0].pruneMask.isEmpty());

    AutoBackupInputs noFolder = inputs(0);
    noFolder.settings.folder = QStringLiteral("  ");
    try {
        PlanAutobackup(noFolder);
        FAIL() << "planned without a folder";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Verzeichnis für autom. Datensicherung unbekannt"));
    }
}

// Main, objects and the bookkeeping of clubs 12 and 123 as real databases, backed up
// embedded into a folder that already holds older automatic files.
class AutobackupRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(m_main.open(why));
        ASSERT_TRUE(m_objects.open(why));
        ASSERT_TRUE(m_fibu12.open(why));
        ASSERT_TRUE(m_fibu123.open(why));
        m_backups = m_folder.path() + QLatin1Char('/');
        m_fibuFolder = m_folder.path() + QStringLiteral("/FIBU/");
        QDir().mkpath(m_fibuFolder);
        // The bookkeeping databases under their names: the copies themselves stay where they are,
        // the plan reaches them through these links.
        QFile::link(m_fibu12.serverPath(), m_fibuFolder + BookkeepingFileName(false, 12));
        QFile::link(m_fibu123.serverPath(), m_fibuFolder + BookkeepingFileName(false, 123));
    }

    AutoBackupInputs inputsFor(int mode, const QTime& now)
    {
        AutoBackupInputs in = inputs(mode);
        in.settings.folder = m_backups;
        in.settings.count = 2;
        in.now = now;
        in.mainDatabase = m_main.serverPath();
        in.objectsDatabase = m_objects.serverPath();
        in.bookkeepingFolder = m_fibuFolder;
        in.existingFiles = QDir(m_backups).entryList(QDir::Files);
        return in;
    }

    AutoBackupHooks hooks()
    {
        AutoBackupHooks h;
        h.currentClub = [this] { return m_currentClub; };
        h.setCurrentClub = [this](int club) { m_currentClub = club; m_clubsSet << club; };
        h.connectBookkeeping = [this] { return m_currentClub != m_unreachableClub; };
        h.holdTimers = [this](bool hold) { m_timerHolds << hold; };
        h.notice = [this](const QString& text) { m_notices << text; };
        return h;
    }

    QStringList files(const QString& mask) const
    {
        return QDir(m_backups).entryList({mask}, QDir::Files, QDir::Name);
    }

    qel::test::BackupDatabase m_main{qel::test::Access::Embedded};
    qel::test::BackupDatabase m_objects{qel::test::Access::Embedded, qel::test::Template::Objects};
    qel::test::BackupDatabase m_fibu12{qel::test::Access::Embedded, qel::test::Template::Fibu};
    qel::test::BackupDatabase m_fibu123{qel::test::Access::Embedded, qel::test::Template::Fibu};
    QTemporaryDir m_folder;
    QString m_backups;
    QString m_fibuFolder;
    int m_currentClub = 7;
    int m_unreachableClub = 0;
    QList<int> m_clubsSet;
    QList<bool> m_timerHolds;
    QStringList m_notices;
};

TEST_F(AutobackupRun, CyclicRunsKeepTheNewestFilesOfEachDatabaseAndClient)
{
    const db::ServiceTarget target = m_main.target();
    for (int run = 0; run < 3; ++run) {
        const AutoBackupPlan plan = PlanAutobackup(inputsFor(2, QTime(10, 0).addSecs(run)));
        const AutoBackupReport report = RunAutobackup(plan, target, hooks());
        EXPECT_EQ(report.written.size(), 4);
    }
    // Count 2: the third run's pruning left the two newest of each.
    EXPECT_EQ(files(QStringLiteral("SDB_QELi_*.GBK")),
              (QStringList{QStringLiteral("SDB_QELi_240726_100001.GBK"), QStringLiteral("SDB_QELi_240726_100002.GBK")}));
    EXPECT_EQ(files(QStringLiteral("OBJ_QELi_*.GBK")).size(), 2);
    EXPECT_EQ(files(QStringLiteral("FB_QELi_12_*.GBK")).size(), 2);
    EXPECT_EQ(files(QStringLiteral("FB_QELi_123_*.GBK")).size(), 2);

    // The current club is the one chosen before; the timers ran again after each run.
    EXPECT_EQ(m_currentClub, 7);
    EXPECT_EQ(m_clubsSet, (QList<int>{12, 123, 7, 12, 123, 7, 12, 123, 7}));
    EXPECT_EQ(m_timerHolds, (QList<bool>{true, false, true, false, true, false}));
    EXPECT_TRUE(m_notices.contains(QStringLiteral("Automatische Datensicherung QEL : Buchhaltungsdaten")));
    EXPECT_TRUE(m_notices.last().isEmpty());
}

TEST_F(AutobackupRun, StartModeOncePerDayAndUnreachableBookkeepingSkipped)
{
    m_unreachableClub = 12;
    AutoBackupReport report = RunAutobackup(PlanAutobackup(inputsFor(0, QTime(8, 0))), m_main.target(), hooks());
    EXPECT_EQ(report.written.size(), 3);
    EXPECT_EQ(report.skipped, QStringList{m_fibuFolder + QStringLiteral("FB000012.FDB")});

    // The same day again: only club 12, which has no backup of today yet.
    m_unreachableClub = 0;
    report = RunAutobackup(PlanAutobackup(inputsFor(0, QTime(9, 0))), m_main.target(), hooks());
    EXPECT_EQ(report.written, QStringList{m_backups + QStringLiteral("FB_QELi_12_240726_090000.GBK")});
    EXPECT_EQ(m_currentClub, 7);
}

TEST_F(AutobackupRun, AFailingBackupStillRestoresClubAndTimers)
{
    AutoBackupInputs in = inputsFor(2, QTime(10, 0));
    QFile::remove(m_fibuFolder + BookkeepingFileName(false, 123)); // the database is gone
    EXPECT_THROW(RunAutobackup(PlanAutobackup(in), m_main.target(), hooks()), Error);
    EXPECT_EQ(m_currentClub, 7);
    EXPECT_EQ(m_timerHolds, (QList<bool>{true, false}));
    EXPECT_EQ(files(QStringLiteral("FB_QELi_12_*.GBK")).size(), 1); // the clubs before it were backed up
}

// A folder made for the server that cannot be given the server's group ends the run before any
// backup with the message naming the folder and the group, and the timers run again.
TEST(Autobackup, AFolderWithoutTheServersGroupEndsTheRunWithItsName)
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("DB"));
    ASSERT_TRUE(QDir().mkpath(data));
    if (::geteuid() != 0)
        GTEST_SKIP() << "Nur als root kann der Test dem Datenordner eine fremde Gruppe geben.";
    ASSERT_EQ(::chown(QFile::encodeName(data).constData(), uid_t(-1), gid_t(65534)), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 0770), 0); // no set-group-id bit
    qel::test::GroupChangeRefused refused;
    AutoBackupPlan plan;
    plan.folder = data + QStringLiteral("/DB_Backups/");
    plan.createFolder = true;
    plan.embedded = false;
    plan.steps.append(AutoBackupStep{BackupKind::Main, 0, data + QStringLiteral("/QEL.FDB"),
                                     plan.folder + QStringLiteral("SDB_QELi_240726_101530.GBK"),
                                     QStringLiteral("Stammdaten"), QString(), 0});
    QList<bool> held;
    QStringList notices;
    AutoBackupHooks hooks;
    hooks.holdTimers = [&](bool on) { held << on; };
    hooks.notice = [&](const QString& text) { notices << text; };
    try {
        RunAutobackup(plan, db::ServiceTarget{}, hooks);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), ServerFolderGroupMessage(plan.folder));
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Das Verzeichnis %1/DB_Backups konnte nicht der Gruppe").arg(data)));
    }
    EXPECT_EQ(held, (QList<bool>{true, false}));
    EXPECT_EQ(notices, (QStringList{QStringLiteral("Automatische Datensicherung QEL"), QString()}));
    EXPECT_EQ(qel::test::modeOf(plan.folder), 0700);
}
