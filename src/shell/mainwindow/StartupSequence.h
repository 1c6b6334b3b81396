#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

namespace qel {

namespace db { class Database; }
struct AppState;
class ClubSelection;
class TADBs;
class TDM;
class TStorage;

// What the menus show by edition and settings (set at the first activation).
struct MenuSetup {
    bool federation = false;      // hides the insurance lists from target charges, else the club attendance lists
    bool passiveWorkHours = false; // QEL/PFLICHST_PASSIV
    bool journals = false;         // QEL/MPJOURNALE
    bool tableAccess = false;      // QEL/SERVICEMODE
};

// The steps of the start-up that belong to other parts of the program; each does nothing
// while it is unset.
struct StartupHooks {
    // The structure check of one database: kind "S", "O" or "U", its file and the structure date
    // this program expects. "A" when current, "ok" after a successful adaption, empty when the
    // database is not connected or newer than the program, StructureAdaptionRefused when the
    // program does not work with it (older and not adapted, its date unreadable; told already:
    // the program ends). Nothing is written into the main database before its check passed.
    std::function<QString(const QString& kind, const QString& file, const QString& expectedDate)> checkDBVersion;
    // The program password dialog; the text entered, std::nullopt when it was cancelled.
    // Unset: the prompter asks ("Paßwort-Dialog", "Paßwort eingeben:", hidden input).
    std::function<std::optional<QString>()> askPassword;
    // The automatic backup (throws qel::Error when it fails).
    std::function<void()> runAutobackup;
    // The mailbox check for data packages (at the start in polling mode 0, and by the mail timer).
    std::function<void()> checkMailbox;
    // The federal-state choice (shown when the setting LAND is empty).
    std::function<void()> chooseFederalState;
    // The universal table window gets the main database and the user.
    std::function<void(db::Database* main, const QString& user)> setUniTabDatabase;
    // The report engine prints through a file cache in this folder (setting FR_FILECACHE).
    std::function<void(const QString& folder)> useReportFileCache;
    // Progress of long steps (percent), for the main window's progress bar.
    std::function<void(int percent)> progress;
    // What the subsystems tell once the databases are connected and checked (WindowRegistry's
    // start notices).
    std::function<void()> startNotices;
};

// The start-up and close sequences of the main window, apart from the window: the window calls
// activate() whenever it becomes the active window and close() when it closes.
//
// Once per run: copying missing databases from their templates, connecting, registering the
// settings, the program password (right after connecting, before anything is written), the
// menu set-up, the title, emptying the protocol file, the temporary database, the structure
// checks, the editing user of the connection and the attachment check. At every activation:
// reading the settings again, the timers, the password when it was changed meanwhile, the last
// club while none is chosen, the backup at start until it has run, the bank list and the test
// marker. Each start-up question (federal state, update hint, "Programm beenden?") comes at
// most once per run.
class StartupSequence : public QObject {
    Q_OBJECT
public:
    StartupSequence(AppState& state, TDM& dm, TADBs& adbs, TStorage& vars, ClubSelection& clubs,
                    QObject* parent = nullptr);
    ~StartupSequence() override;

    StartupHooks& hooks() { return m_hooks; }

    // One activation. False when the program is to end (wrong password, no database and the
    // user chose to end); closeRequested() has then been emitted. An activation that arrives
    // while one is running (a dialog of a step is open) is skipped.
    bool activate();
    // The close sequence: backup at exit, settings stored (or the user's settings deleted),
    // timers stopped, databases disconnected. Runs once.
    void close();

    bool settingsRegistered() const { return m_settingsRegistered; }
    bool closed() const { return m_closed; }
    const QString& exportDir() const { return m_exportDir; }
    void setExportDir(const QString& folder);
    QTimer& mailTimer() { return m_mailTimer; }
    QTimer& autoBackupTimer() { return m_autoBackupTimer; }

    // The timers' work (also what their timeouts run).
    void autoBackupTimerTimer();
    void mailTimerTimer();

signals:
    void titleChanged(const QString& title);
    void menuSetupChanged(const MenuSetup& setup);
    void testEnvironmentChanged(bool shown);
    void remoteSupportChanged(bool available);
    void businessYearChanged(int year);
    void hintDurationChanged(int milliseconds);
    void databaseLampChanged(bool on);
    // The databases have been connected (or tried): the database client is loaded now.
    void databasesConnected();
    void closeRequested();

private:
    void copyMissingDatabases();
    void connectDatabases();
    // A restore that keeps billing tables and did not finish: said, cleaned up, finished.
    void finishUnfinishedRestore();
    bool registerSettings();
    bool checkPassword();
    void firstActivationRest();
    void readSettings();
    void checkedOnce();
    bool everyActivation();
    void endProgram();

    AppState& m_state;
    TDM& m_dm;
    TADBs& m_adbs;
    TStorage& m_vars;
    ClubSelection& m_clubs;
    StartupHooks m_hooks;
    QTimer m_mailTimer;
    QTimer m_autoBackupTimer;
    QString m_exportDir;
    bool m_running = false;
    bool m_settingsRegistered = false;
    bool m_mailboxChecked = false;
    bool m_stateAsked = false;
    bool m_updateHintShown = false;
    bool m_noDatabaseAsked = false;
    bool m_closeRequested = false;
    bool m_closed = false;
};

} // namespace qel
