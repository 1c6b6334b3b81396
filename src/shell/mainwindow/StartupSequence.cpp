/*
 * Runs the program's start-up and close steps on behalf of the main window, sharing the
 * application state, the data module, the settings storage and the club selection with the rest of
 * the program. activate() runs the once-per-run steps while m_state.first_act is set, then the
 * per-activation steps. It tells the window what to show through signals and leaves foreign steps
 * to the optional hooks. Four flags guard re-entry and ending: m_running, m_settingsRegistered,
 * m_closeRequested and m_closed. Two timers poll the mailbox and run the automatic backup;
 * readSettings(), everyActivation() and the timer slots start and stop them.
 */
#include "shell/mainwindow/StartupSequence.h"

#include "foundation/grid/TableExport.h"

#include "shell/backup/Autobackup.h"
#include "shell/backup/BackupSetup.h"
#include "shell/backup/RestoreFlow.h"
#include "shell/backup/RestoreJournal.h"
#include "shell/mainwindow/ClubSelection.h"
#include "shell/mainwindow/DatabaseOpenFailure.h"
#include "shell/mainwindow/ProgramInfo.h"
#include "shell/mainwindow/ProtocolFile.h"
#include "shell/mainwindow/RemoteSupport.h"
#include "shell/mainwindow/VersionQuery.h"
#include "shell/settings/RegisterSettings.h"
#include "shell/structure/StructureCheck.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/config/Paths.h"
#include "foundation/core/Error.h"
#include "foundation/db/DbError.h"
#include "foundation/data/Attachments.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/data/UserValues.h"
#include "foundation/grid/GridColors.h"
#include "foundation/maintenance/ShutdownOnline.h"
#include "foundation/maintenance/StructureHooks.h"
#include "foundation/settings/PasswordHash.h"
#include "foundation/settings/Storage.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/tempdb/TempDatabase.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"
#include "foundation/util/PrivateFile.h"
#include "foundation/util/SystemUtils.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace qel {

namespace {

// Storage section under which the version-query address is registered and read back for the update
// hint.
const QString QEL = QStringLiteral("QEL");
const QString GRID = QStringLiteral("GRID");

// Copies the template when the database file is missing; a failure shows at the connect. The
// copy is the owner's alone, or, for the server, reached by it through the folder's group.
void copyWhenMissing(const QString& templateFile, const QString& database, bool embedded)
{
    // An empty name means no database is configured, and an existing file is never overwritten by
    // its template.
    if (database.isEmpty() || QFileInfo::exists(database))
        return;
    // An embedded database may lie in a folder that does not exist yet; the server folder is set
    // up by copyMissingDatabases() before this is called.
    if (embedded)
        EnsureDir(QFileInfo(database).absolutePath());
    // Only a server copy that was actually made here gets restricted; an embedded copy keeps what
    // SafeCopyFile gives it.
    if (SafeCopyFile(templateFile, database) == kCopyDone && !embedded)
        makeDatabasePrivate(database, false);
}

// Used by close(): a failing detach is swallowed so that the remaining databases still get
// disconnected.
void detachQuietly(db::Database& database)
{
    try {
        if (database.isConnected())
            database.detach();
    } catch (const Error&) {
        // A connection that broke is gone either way.
    }
}

} // namespace

StartupSequence::StartupSequence(AppState& state, TDM& dm, TADBs& adbs, TStorage& vars, ClubSelection& clubs,
                                 QObject* parent)
    : QObject(parent), m_state(state), m_dm(dm), m_adbs(adbs), m_vars(vars), m_clubs(clubs)
{
    // Connected once here; whether each timer runs is decided later by the settings read at each
    // activation.
    connect(&m_mailTimer, &QTimer::timeout, this, &StartupSequence::mailTimerTimer);
    connect(&m_autoBackupTimer, &QTimer::timeout, this, &StartupSequence::autoBackupTimerTimer);
}

StartupSequence::~StartupSequence() = default;

bool StartupSequence::activate()
{
    // A nested activation (a step's dialog re-activating the window) returns true and changes
    // nothing, unless an end was requested, then false. After close() without a request it also
    // returns true.
    if (m_running || m_closeRequested || m_closed)
        return !m_closeRequested;
    m_running = true;
    // Clears m_running on every way out of activate(), early returns and exceptions included, so
    // the next activation is not skipped forever.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_running};

    // Connecting and registering happen only until registration succeeded, so a repeat of the
    // first activation does not connect a second time.
    if (m_state.first_act && !m_settingsRegistered) {
        copyMissingDatabases();
        connectDatabases();
        // The editing user stored here is what checkedOnce() later passes to the database as
        // BEARBEITER.
        m_state.anwendername = m_state.CurrentUser;
        if (!registerSettings()) {
            endProgram();
            return false;
        }
    }
    // Runs at every activation, but asks only when the stored password differs from the one
    // already accepted this run.
    if (!checkPassword()) {
        endProgram();
        return false;
    }
    // close() may have run while the password dialog was open.
    if (m_closed)
        return false;
    if (m_state.first_act) {
        // first_act is cleared only after these steps, so the title and the emptied protocol file
        // belong to the first completed activation.
        firstActivationRest();
        m_state.first_act = false;
    }
    readSettings();
    // checkedOnce() sets Activated itself, also when no database is connected, so it runs at most
    // once per run.
    if (!m_state.Activated)
        checkedOnce();
    // A database older than the program that this seat may not adapt ends the run here.
    if (m_closed || m_closeRequested)
        return false;
    // everyActivation() fails only when no database is connected and the user chose to end.
    if (!everyActivation()) {
        endProgram();
        return false;
    }
    return true;
}

void StartupSequence::copyMissingDatabases()
{
    const ConnectionSettings& c = m_state.conn;
    const DatabaseNames& n = m_state.names;
    // Embedded: the three databases are copied by their configured names. Server with a mapped
    // data folder: copied into its DB subfolder. Any other set-up copies nothing.
    if (c.embedmode) {
        copyWhenMissing(n.SDB_T_DATABASE_NAME, n.SDB_DATABASE_NAME, true);
        copyWhenMissing(n.OBJ_T_DATABASE_NAME, n.OBJ_DATABASE_NAME, true);
        copyWhenMissing(n.UDB_T_DATABASE_NAME, n.UDB_DATABASE_NAME, true);
    } else if (c.Mapped_LW && !c.MappedDataDir.isEmpty()) {
        const QString folder = c.MappedDataDir + QStringLiteral("/DB/");
        const QStringList files = {c.DBFileName, m_state.ObjDBFileName, m_state.UserDBFileName};
        // For example, with the main file present but the user database missing, the folder is
        // ensured and only the user database is copied, because copyWhenMissing skips existing
        // files.
        const bool missing = std::any_of(files.begin(), files.end(),
                                         [&](const QString& file) { return !QFileInfo::exists(folder + file); });
        if (!missing)
            return;
        // Without a usable folder nothing is copied; the connect that follows reports the missing
        // files.
        if (!EnsureDatabaseFolder(folder, c)) {
            prompter().error(ServerFolderToSetUpMessage(folder));
            return;
        }
        copyWhenMissing(n.SDB_TEMPLATE_FILE, folder + c.DBFileName, false);
        copyWhenMissing(n.OBJ_TEMPLATE_FILE, folder + m_state.ObjDBFileName, false);
        copyWhenMissing(n.UDB_TEMPLATE_FILE, folder + m_state.UserDBFileName, false);
    }
}

void StartupSequence::connectDatabases()
{
    // Starts true and is cleared by any failure below; the secondary databases' failures do not
    // clear it.
    m_state.db_ok = true;
    QString reason;
    bool unopenable = false;
    {
        WaitCursor wait;
        try {
            // The initial rows wait for the structure check (checkedOnce).
            m_dm.ConnectIB(TDM::InitialRows::AfterStructureCheck);
        } catch (const DbError& e) {
            m_state.db_ok = false;
            reason = e.message();
            // Decides which message is shown below: an unopenable database, or a connection to
            // check in the settings.
            unopenable = DatabaseCannotBeOpened(e, m_state.conn.embedmode, m_state.names.SDB_DATABASE_NAME);
        } catch (const Error& e) {
            m_state.db_ok = false;
            reason = e.message();
        }
        // A connect that failed after the attach (a user who may read nothing) leaves nothing
        // open: the lamp, the question to end and every later step see no database.
        if (!m_state.db_ok && m_dm.IB().isConnected())
            m_dm.DisconnectIB();
    }
    bool shutDown = false;
    bool adaptionCutOff = false;
    if (m_state.db_ok && m_dm.IB().isConnected()) {
        try {
            // A positive value means the database is shut down; the reason text below names it
            // MON$SHUTDOWN_MODE.
            int mode = DatabaseShutdownMode(m_dm.IB());
            // A restore, adaption or maintenance killed between shutdown and bringing online
            // leaves it so.
            if (mode > 0)
                adaptionCutOff = structure::AdaptionUnfinished(m_dm.IB(), MainStructureDate);
            if (mode > 0 && prompter().confirm(ShutDownDatabaseQuestion(m_state.names.SDB_DATABASE_NAME, adaptionCutOff))) {
                // As the seat's login: who may attach to it now may bring it online.
                const ConnectionSettings& c = m_state.conn;
                BringOnline(m_dm.IB(), AsSeatsLogin(SetCommonProperties(c.embedmode, c.SQLHost, c.DBPassword), m_dm.IB()));
                // Read again after bringing it online: a database that is still shut down is
                // treated as unopenable below.
                mode = DatabaseShutdownMode(m_dm.IB());
            }
            if (mode > 0) {
                // Shut down by a restore that did not finish, or for maintenance.
                shutDown = unopenable = true;
                reason = QStringLiteral("Firebird: die Datenbank ist heruntergefahren (shutdown, MON$SHUTDOWN_MODE %1); "
                                        "das Programm arbeitet nicht mit ihr.").arg(mode);
            }
        } catch (const Error& e) {
            // A failure while checking or bringing online counts as unopenable, so the connection
            // is dropped.
            unopenable = true;
            reason = e.message();
        }
        if (unopenable) {
            m_dm.DisconnectIB();
            m_state.db_ok = false;
        }
    }
    // The database client is loaded now and has set up its signal handlers; ours must take over
    // before any message waits for the user.
    emit databasesConnected();
    if (!m_state.db_ok) {
        if (unopenable) {
            prompter().error(UnopenableDatabaseMessage(m_state.names.SDB_DATABASE_NAME, reason, shutDown, adaptionCutOff));
        } else {
            prompter().error(QStringLiteral("Verbindung zur Datenbank fehlgeschlagen.\n"
                                            "Überprüfen Sie bitte den SQL-Server auf den Host: ")
                             + m_state.conn.SQLHost + u'\n' + QStringLiteral("und die Datenbank (lokal zum Server) ")
                             + m_state.names.SDB_DATABASE_NAME + u'\n'
                             + QStringLiteral("Ändern Sie ggf. die Einstellungen zum SQL-Server.")
                             + (reason.isEmpty() ? QString() : QStringLiteral("\n\n") + reason));
        }
    }
    // Whatever went wrong, the object and user databases are connected only when the main one is.
    if (!m_dm.IB().isConnected()) {
        m_state.db_ok = false;
        return;
    }
    if (!m_state.db_ok)
        return;
    // Finished before the object and user databases connect, against the main database only.
    finishUnfinishedRestore();
    try {
        // A failing secondary database is reported but leaves db_ok set, so the program still
        // works with the main one.
        m_dm.ConnectODB();
    } catch (const Error&) {
        prompter().error(QStringLiteral("Keine Verbindung zur Objektdatenbank möglich"));
    }
    try {
        m_dm.ConnectUDB();
    } catch (const Error&) {
        prompter().error(QStringLiteral("Keine Verbindung zur Nutzerdatenbank möglich"));
    }
}

void StartupSequence::finishUnfinishedRestore()
{
    const QString xmlDir = m_state.paths.XMLDir;
    // Without an XML folder there is no journal to read, so nothing is finished.
    if (xmlDir.isEmpty())
        return;
    try {
        FinishUnfinishedRestore(m_dm.IB(), RestoreJournalFile(xmlDir), xmlDir);
    } catch (const Error& e) {
        prompter().error(e.message());
    }
}

bool StartupSequence::registerSettings()
{
    try {
        // The user database is passed only while it is connected; registration gets null
        // otherwise.
        db::Database* user = m_dm.UDB().isConnected() ? &m_dm.UDB() : nullptr;
        const RegisterResult result = RegisterSettings(m_vars, m_state, user);
        // The address of the version query; empty (no query) until an administrator sets it.
        m_vars.CheckItem(QEL, UpdateUrlKey, StorageDataType::String, QString(), tStoragetyp::stGeneric);
        // Set before the club selection is wired, so that activate() never registers twice, even
        // if a later step here throws.
        m_settingsRegistered = true;
        m_clubs.setStorage(&m_vars);
        m_clubs.setDatabase(&m_dm.IB());
        MenuSetup setup;
        setup.federation = m_state.vVerband;
        setup.tableAccess = result.showTableAccess;
        setup.passiveWorkHours = m_vars.readBool(Settings::PFLICHST_PASSIV);
        setup.journals = m_vars.readBool(Settings::MPJOURNALE);
        emit menuSetupChanged(setup);
        return true;
    } catch (const Error& e) {
        prompter().error(QStringLiteral("Die Programmeinstellungen können nicht gelesen werden.\n") + e.message());
        return false;
    }
}

bool StartupSequence::checkPassword()
{
    // Read again at every activation, so that a password changed meanwhile by another seat is
    // asked for at the next activation.
    m_state.PW1 = m_vars.readString(Settings::X_DOLLAR_1);
    m_state.PWf = m_vars.readString(Settings::X_DOLLAR_2);
    // No password set, or the same one already accepted this run: no dialog. For example, with PW1
    // changed from the accepted value, PW1 differs from PW1i and the dialog appears once.
    if (m_state.PW1.isEmpty() || m_state.PW1 == m_state.PW1i)
        return true;
    const std::optional<QString> entered =
        m_hooks.askPassword ? m_hooks.askPassword()
                            : prompter().askText(QStringLiteral("Paßwort eingeben:"), QString(),
                                                 QStringLiteral("Paßwort-Dialog"), true);
    // Either button closes the dialog; only the right password goes on.
    if (!entered || !VerifyPassword(*entered, m_state.PW1)) {
        prompter().error(QStringLiteral("Paßwort leider falsch! Programm wird beendet!"));
        return false;
    }
    // Remembers the accepted password so that later activations do not ask again.
    m_state.PW1i = m_state.PW1;
    return true;
}

void StartupSequence::firstActivationRest()
{
    emit titleChanged(MainWindowTitle(m_state.vVerband, m_state.conn.embedmode));
    // The test marker stays off until everyActivation() reads TESTENV from the database.
    emit testEnvironmentChanged(false);
    ResetProtokoll(m_state.paths.ProtoFileName);
}

void StartupSequence::readSettings()
{
    emit hintDurationChanged(m_vars.readInt(Settings::HINTHIDE));

    GridColors colors;
    colors.oddColor = WinColor(m_vars.readInt(Settings::ODDCOL));
    colors.evenColor = WinColor(m_vars.readInt(Settings::EVCOL));
    colors.markColor = WinColor(m_vars.readInt(Settings::MARKCOL));
    colors.fontSize = m_vars.readInt(Settings::FONTSIZE);
    // The colours are shared by all grids, so a changed colour reaches every grid at the next
    // activation.
    setSharedGridColors(colors.completed());

    // The user's data folder is written back at every activation.
    m_vars.WriteItem(Settings::USERDIR, m_state.paths.UserAppDataDir);

    m_state.POP_Modus = m_vars.readInt(Settings::POPMODUS);
    m_state.POP_Interval = m_vars.readInt(Settings::POPINTERVALL);
    const int mode = m_state.POP_Modus;
    // Modes 0 and 2 keep the timer off; mode 0's single check is done in everyActivation(). Any
    // other mode leaves the timer as it was.
    if (mode == 0 || mode == 2) {
        // For example, mode 1 with an interval of 15 starts the timer at 15 × 60000 = 900000 ms.
        m_mailTimer.stop();
    } else if (mode == 1) {
        // An interval of 0 would poll the mailbox without pause: the timer stays off then.
        if (m_state.POP_Interval > 0)
            m_mailTimer.start(m_state.POP_Interval * 60000);
        else
            m_mailTimer.stop();
    }

    m_state.f_scale = m_vars.readInt(Settings::FORMFAKTOR);
    InitBackupPaths(m_state.paths, m_state.conn, m_vars);
    // An unset business year (0) becomes the current calendar year.
    if (m_state.gjahr == 0)
        m_state.gjahr = QDate::currentDate().year();
    emit businessYearChanged(m_state.gjahr);
}

void StartupSequence::checkedOnce()
{
    // Runs even without a connected main database.
    m_adbs.CheckDatabase();
    db::Database& main = m_dm.IB();
    if (m_state.db_ok && main.isConnected()) {
        // Nothing is written into the databases before their structure checks have passed: a
        // seat the check stops leaves an older database as it found it.
        bool mainChecked = true;
        // Without the hook nothing is checked and mainChecked stays true.
        if (m_hooks.checkDBVersion) {
            // Each database by the name its connection opened it with: on a server the server's
            // name of the file, so that the adaption goes through the server as the seat does.
            const std::pair<QString, db::Database*> checks[] = {
                {QStringLiteral("S"), &main},
                {QStringLiteral("O"), &m_dm.ODB()},
                {QStringLiteral("U"), &m_dm.UDB()},
            };
            const QString expected[] = {MainStructureDate, ObjectsDatabaseDate, UserDatabaseDate};
            // The three databases are checked in the order S, O, U; a refusal at any of them stops
            // the rest.
            for (int i = 0; i < 3; ++i) {
                QString result;
                try {
                    result = m_hooks.checkDBVersion(checks[i].first, checks[i].second->params().database, expected[i]);
                } catch (const Error& e) {
                    // A step after the adaption: the structure is the program's, the step comes
                    // again at the next start.
                    prompter().error(e.message());
                    // Treated as passed so that the loop goes on and the main database's rows are
                    // still set up.
                    result = QStringLiteral("ok");
                }
                // Told already: the program does not work on a structure older than itself.
                if (result == StructureAdaptionRefused) {
                    // Set before ending so that no later activation runs these checks again.
                    m_state.Activated = true;
                    endProgram();
                    return;
                }
                // Not connected, or newer than the program (said): no rows of this program's.
                if (i == 0)
                    mainChecked = !result.isEmpty();
            }
        }
        if (mainChecked) {
            try {
                // The global temporary table is created only when RDB$Relations does not list it
                // yet, so a repeated start creates nothing.
                if (GetIBSQLResult(main, QStringLiteral("ANZ"),
                                   QStringLiteral("select count(*) AS ANZ from RDB$Relations "
                                                  "where RDB$RELATION_NAME='T_GT_USER_TEMP'"))
                        .toInt()
                    == 0)
                    ExecuteIBSQL(main, QStringLiteral("CREATE GLOBAL TEMPORARY TABLE T_GT_USER_TEMP "
                                                      "(PARAMETERNAME varchar(40) NOT NULL,WERT Varchar(600) NOT NULL) "
                                                      "ON COMMIT PRESERVE ROWS"));
            } catch (const Error& e) {
                prompter().error(e.message());
            }
            try {
                m_dm.DBInitilize();
            } catch (const Error& e) {
                prompter().error(e.message());
            }
        }
        // Runs even when mainChecked is false, so the editing user is set on every checked
        // connection.
        try {
            ExecuteIBSQL(main, QStringLiteral("execute procedure P_SET_GT_USER_PARAMETER(?, ?)"),
                         {QStringLiteral("BEARBEITER"), m_state.anwendername});
        } catch (const Error& e) {
            prompter().error(e.message());
        }
        // The attachment check needs the object database; without it the check is skipped.
        if (m_dm.ODB().isConnected()) {
            try {
                Check_Attachments(main, m_dm.ODB(), m_hooks.progress);
            } catch (const Error& e) {
                prompter().error(e.message());
            }
        }
        if (m_hooks.startNotices)
            m_hooks.startNotices();
    }
    // Also set when no database is connected, so the checks are not tried again in this run.
    m_state.Activated = true;
}

bool StartupSequence::everyActivation()
{
    db::Database& main = m_dm.IB();
    if (main.isConnected()) {
        try {
            m_dm.EnsureBanken();
        } catch (const Error& e) {
            prompter().error(e.message());
        }
        // The marker shows only for the value "J"; a missing parameter reads as "F".
        emit testEnvironmentChanged(
            ReadUsrParam(main, QStringLiteral("DEFAULT"), QStringLiteral("TESTENV"), QStringLiteral("F"))
            == QLatin1String("J"));
    }
    m_state.initialisiert = true;

    // The last club is chosen only while none is chosen (pID_VE is -1) and a database is usable.
    if (m_state.db_ok && m_vars.readBool(Settings::AUTOVEREIN) && m_state.pID_VE == -1)
        m_clubs.selectLast();

    const AutoBackupSettings backup = AutoBackupSettingsFrom(m_vars);
    // The backuped flag makes the start backup run at most once per run, whether it succeeded or
    // not.
    if (AutobackupDue(AutoBackupTrigger::ProgramStart, backup, m_state.pID_VE, m_state.backuped)) {
        // Tried once per run: a failing backup is reported once, not at every activation.
        m_state.backuped = true;
        if (m_hooks.runAutobackup) {
            try {
                m_hooks.runAutobackup();
            } catch (const Error& e) {
                prompter().warning(QStringLiteral("Fehler bei Auto-Backup\n") + e.message());
            }
        }
    }
    // A zero interval keeps the timer off.
    const int interval = AutobackupTimerInterval(backup);
    if (interval > 0)
        m_autoBackupTimer.start(interval);
    else
        m_autoBackupTimer.stop();

    emit remoteSupportChanged(!RemoteSupportModules(m_state.paths.InstallDir).isEmpty());

    // Mode 0 checks the mailbox once per run; the flag keeps it from repeating, because
    // readSettings() reads the mode again at every activation.
    if (m_state.POP_Modus == 0 && !m_mailboxChecked) {
        m_mailboxChecked = true;
        if (m_hooks.checkMailbox)
            m_hooks.checkMailbox();
        m_state.POP_Modus = -1;
    }

    setExportDir(m_vars.readString(Settings::EXPORTDIR));

    // Asked once per run even if the user leaves LAND empty.
    if (m_vars.readString(Settings::LAND).trimmed().isEmpty() && !m_stateAsked) {
        m_stateAsked = true;
        if (m_hooks.chooseFederalState)
            m_hooks.chooseFederalState();
    }
    // Returning true avoids a second end request; close() has already run.
    if (m_closed) // the program was ended while the dialog was open
        return true;

    const QString downloadVersion = m_vars.readString(Settings::AKTVERSION).trimmed();
    // Shown at most once per run, only when SHOWUPDATES is positive and the stored download
    // version differs from this program's. Answering no writes 0, so it is not shown in later runs
    // either.
    if (!m_updateHintShown && m_vars.readInt(Settings::SHOWUPDATES) > 0 && !downloadVersion.isEmpty()
        && downloadVersion != ProgramVersionText) {
        m_updateHintShown = true;
        const QString text = QStringLiteral("Ihre Programm-Version unterscheidet sich von der aktuellen Downloadversion!\n(")
                             + m_vars.readString(QEL, UpdateUrlKey) + QStringLiteral(", Version ") + downloadVersion
                             + QStringLiteral(")\nSie arbeiten momentan mit der Version ") + ProgramVersionText
                             + QStringLiteral("\n\nHinweis weiter anzeigen?");
        if (!prompter().confirm(text))
            m_vars.WriteItem(Settings::SHOWUPDATES, 0);
    }

    if (!main.isConnected()) {
        // This step only switches the lamp off; nothing here switches it on.
        emit databaseLampChanged(false);
        if (!m_noDatabaseAsked) {
            m_noDatabaseAsked = true;
            // The question comes once per run; declining keeps the program running without a
            // database.
            if (prompter().confirm(QStringLiteral("Keine Datenbank verbunden!\nProgramm beenden?")))
                return false;
        }
    }

    // The table window gets null when the main database is not connected.
    if (m_hooks.setUniTabDatabase)
        m_hooks.setUniTabDatabase(main.isConnected() ? &main : nullptr, m_state.CurrentUser);
    if (m_vars.readBool(Settings::FR_FILECACHE) && m_hooks.useReportFileCache)
        m_hooks.useReportFileCache(m_state.paths.UserAppDataDir);
    return true;
}

void StartupSequence::endProgram()
{
    // Set before the signal so that an activation the signal triggers returns false at once.
    m_closeRequested = true;
    emit closeRequested();
}

void StartupSequence::autoBackupTimerTimer()
{
    if (!m_settingsRegistered || m_closed)
        return;
    const AutoBackupSettings backup = AutoBackupSettingsFrom(m_vars);
    // Does nothing until the settings are registered and the backup is due for the timer trigger.
    if (!AutobackupDue(AutoBackupTrigger::Timer, backup, m_state.pID_VE, m_state.backuped) || !m_hooks.runAutobackup)
        return;
    // Both timers stop during the backup so that neither fires while it runs.
    m_autoBackupTimer.stop();
    const bool mailActive = m_mailTimer.isActive();
    m_mailTimer.stop();
    try {
        m_hooks.runAutobackup();
    } catch (const Error& e) {
        prompter().error(QStringLiteral("Fehler bei Auto-Backup\n") + e.message());
    }
    if (mailActive)
        m_mailTimer.start();
    // The settings are read again, so a changed interval takes effect at the next run.
    const int interval = AutobackupTimerInterval(AutoBackupSettingsFrom(m_vars));
    if (interval > 0)
        m_autoBackupTimer.start(interval);
}

void StartupSequence::mailTimerTimer()
{
    if (m_closed || !m_hooks.checkMailbox)
        return;
    // Stopped during the check and restarted afterwards, so a slow check cannot make checks pile
    // up.
    m_mailTimer.stop();
    m_hooks.checkMailbox();
    // close() may have run during the check; then the timer stays off.
    if (m_state.POP_Interval > 0 && !m_closed)
        m_mailTimer.start(m_state.POP_Interval * 60000);
}

void StartupSequence::close()
{
    if (m_closed)
        return;
    m_closed = true;
    // Without registered settings there is nothing to store and no backup settings to read.
    if (m_settingsRegistered) {
        // Only a program that was unlocked backs up at its end.
        if (m_state.initialisiert && m_hooks.runAutobackup
            && AutobackupDue(AutoBackupTrigger::ProgramEnd, AutoBackupSettingsFrom(m_vars), m_state.pID_VE,
                             m_state.backuped)) {
            // The program ends either way; a failed backup is written to the protocol file and
            // shown, so that a backup failing at every exit does not pass for a working one.
            try {
                m_hooks.runAutobackup();
            } catch (const std::exception& e) {
                const QString reason = userMessage(e);
                WriteProtokoll(m_state.paths.ProtoFileName,
                               QStringLiteral("Fehler bei Auto-Backup am Programmende: ") + reason);
                prompter().warning(QStringLiteral("Fehler bei Auto-Backup\n") + reason);
            }
        }
        try {
            // DeleteIni clears the user's own settings and stores only the shared ones; otherwise
            // everything is stored.
            if (m_state.DeleteIni) {
                // The user's own settings go; what all users share is kept as on any end.
                m_vars.Clear_Userdata();
                m_vars.StoreGeneric();
            } else {
                m_vars.Store();
            }
        } catch (const Error& e) {
            prompter().error(e.message());
        }
    }
    // Timers stop before the databases go, so no timer step runs on a detached database.
    m_mailTimer.stop();
    m_autoBackupTimer.stop();
    // The user and object databases are detached before the main one.
    detachQuietly(m_dm.UDB());
    detachQuietly(m_dm.ODB());
    m_dm.DisconnectIB();
}

void StartupSequence::setExportDir(const QString& folder)
{
    // Blank or whitespace-only input falls back to the default export folder.
    m_exportDir = folder.trimmed().isEmpty() ? defaultExportFolder() : folder;
    // The grids' export dialogs propose the same folder.
    setSharedExportFolder(m_exportDir);
}

} // namespace qel
