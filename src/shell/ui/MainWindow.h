#pragma once

#include "shell/backup/BackupSetup.h"
#include "shell/mainwindow/ClubSelection.h"
#include "shell/mainwindow/ConnectionLamp.h"
#include "shell/mainwindow/MainMenu.h"
#include "shell/mainwindow/ProtocolFile.h"
#include "shell/mainwindow/StartupSequence.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/WindowRegistry.h"

#include "foundation/config/AppState.h"
#include "foundation/data/CurrentClub.h"
#include "foundation/settings/Storage.h"

#include <QDate>
#include <QHash>
#include <QMainWindow>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QSpinBox;
class QTimer;
class QToolBar;
class QToolButton;

namespace qel {

namespace db { class Database; }
class TADBs;
class TDM;
class TDMBu;
class TDM_QEL_SEL;
class TQELR;
class TfUniTab2;
class TfrTabG;
class ServerWaitNotice;

// The program's long-lived modules besides the main window, created by main() after it in
// this order. Null where a module is not there (tests, a subsystem not built yet).
struct ProgramModules {
    TADBs* temp = nullptr;            // temporary tables of this run
    TDM* dm = nullptr;                // main data module
    TDMBu* bookkeeping = nullptr;     // bookkeeping data module
    TDM_QEL_SEL* pickers = nullptr;   // selection pickers
    TQELR* reports = nullptr;         // report module
    TfUniTab2* uniTab = nullptr;      // universal table window
};

// The main window: a frame for the list windows (one per kind, inside its work area), the
// menus and toolbars, the status bar with the database light, the current club, the business
// year and the progress bar, and the operations every form uses (scaling, progress, standard
// messages, date dialogs, bulk field changes, the protocol file, document and table viewers).
//
// Creation sets the shared state (folders, connection file, edition, database names); the data
// modules are created after it and handed over with attachModules(); the start-up runs at the
// first activation.
//
// Subsystems add their windows and commands to registry() under the keys of the main menu
// (MainMenu.h); until a key is registered its entries stay disabled. They reach the program
// through context(), never through this class.
class TfMain : public QMainWindow {
    Q_OBJECT
public:
    // The roots of the folders (empty: the installation folder of the program, $QEL_HOME or
    // ~/.local/share/qel, ~/.config/qel) and the user (empty: the login name).
    struct Roots {
        QString installDir;
        QString homeDir;
        QString userDir;
        QString currentUser;
    };

    explicit TfMain(const Roots& roots = {}, QWidget* parent = nullptr);
    ~TfMain() override;

    // The data modules, created after the main window; they must outlive it.
    void attachModules(const ProgramModules& modules);
    const ProgramModules& modules() const { return m_modules; }

    // What the subsystems' windows and commands use of the program (the main window's
    // operations and the modules above).
    AppContext& context();

    // --- Shared state ---------------------------------------------------------------------
    AppState& state() { return m_state; }
    const AppState& state() const { return m_state; }
    // The mailbox check of "Briefkasten leeren" (started by the user: a server that does not
    // answer as a POP3 server is named), the start-up and the mail timer.
    void CheckMailbox(bool startedByUser = false);
    TStorage& Vars() { return m_vars; }
    TVEREIN& aVerein() { return m_verein; }
    ClubSelection& clubs() { return m_clubs; }
    TDM* dm() const { return m_modules.dm; }
    TADBs* adbs() const { return m_modules.temp; }
    StartupSequence* startup() const { return m_startup.get(); }
    const QString& ExportDir() const;
    bool showPrintDialog() const { return m_showPrintDialog; }

    // --- Start-up and close ---------------------------------------------------------------
    // The start-up sequence (also run when the window becomes active). False when the program
    // is ending.
    bool FormActivate();
    // Brings the window back from the minimised state and to the front (a second start).
    void restoreAndRaise();

    // --- Windows and commands -------------------------------------------------------------
    // The subsystems register into the registry (each with its own function, see
    // src/app/Subsystems.cpp); afterwards enableRegisteredEntries() enables their entries.
    WindowRegistry& registry() { return m_registry; }
    const WindowRegistry& registry() const { return m_registry; }
    void enableRegisteredEntries();
    // Registers one window or command and enables its entries at once.
    void registerWindow(const QString& key, WindowRegistry::WindowFactory factory);
    void registerCommand(const QString& key, WindowRegistry::Command command);
    // The action of a menu or toolbar key (nullptr for an unknown key).
    QAction* action(const QString& key) const;
    // A submenu or separator by its id (MenuIds).
    QAction* menuEntry(const QString& id) const;
    QMenu* topMenu(const QString& caption) const;
    QToolBar* generalToolbar() const { return m_generalBar; }
    QToolBar* bookkeepingToolbar() const { return m_bookkeepingBar; }
    // What choosing a menu entry does: opens the window or runs the command of the key (the
    // bookkeeping database first where the entry needs it). False when nothing ran.
    bool runEntry(const QString& key);

    // The child window of the key: an open one is brought to the front; otherwise the
    // registered factory creates it. nullptr when the key has no window or it could not open.
    QWidget* CreateMDIChild(const QString& key);
    // The open child window of the key, or nullptr.
    QWidget* GetPtrToForm(const QString& key) const;
    // Takes a window created elsewhere into the work area as the child of that key.
    QMdiSubWindow* addChildWindow(const QString& key, QWidget* window);
    QMdiArea* mdiArea() const { return m_mdi; }

    // --- Shared operations ------------------------------------------------------------------
    void FormScale(QWidget& form) const;
    void SetPercent(qint64 position, qint64 total);
    QProgressBar* PB1() const { return m_progress; }
    void NothingSel();
    void NixFound();
    bool Checkverein();
    void NotImp();
    bool InputDatum(const QString& title, QDate& date);
    bool InputVonBis(QDate& from, QDate& to);
    void SetFeldwert(TfrTabG& frame, const QString& field, const QString& value);
    void AddFeldwertDistinct(TfrTabG& frame, const QString& field, const QString& value, const QString& delimiter);
    void DelFeldwertDistinct(TfrTabG& frame, const QString& field, const QString& value, const QString& delimiter);
    void Set_FF_Caption(QLabel& label, const QString& suffix);
    void Store_FF_Caption(QLabel& label, const QString& suffix);
    void WriteProtokoll(const QString& text);
    void ResetProtokoll();
    void ShowProtokoll();
    void Write_Reportfile(const QString& fileName, const QString& definition);
    void DisablePrintDialog();
    void EnablePrintDialog();
    void SetPagePainter(QWidget* control) const;
    void ShowBackup(const QString& kind);
    // What the backup dialog opened from the program works with: the connections and folders,
    // the bookkeeping of the current client (connected without its structure check) and the
    // end of the program after a restore. Needs the data modules.
    BackupSetup backupSetup();
    bool ShowPDF(const QString& fileName);
    // The text editor window; a formatted text (not `plain`) opens in the rich-text editor.
    void ShowText(const QString& extension, const QString& fileName, const QString& folder, const QString& title,
                  const QStringList* lines = nullptr, bool plain = true);
    void ShowRichText(const QString& extension, const QString& fileName, const QString& folder, const QString& title,
                      const QStringList* lines = nullptr);
    void ShowIBSQLUnitab(db::Database& database, const QString& table, const QString& sql);
    void ShowUnitab7_ADBTab(const QString& table, const QList<AppContext::TablePrint>& prints = {},
                            const QString& title = QString());
    void OpenSQL(const QString& kind);
    QString Get_StatusList();
    void CloseClientDatasets(QObject* owner);
    // Opens the bookkeeping database of the current client (with its structure check); false
    // when there is no bookkeeping module or it could not connect (it said why).
    bool ConnectBookkeeping();
    // The close of the open child window of a key.
    void closeChildWindow(const QString& key);

    // --- Current club and business year ---------------------------------------------------
    QComboBox* cbVereine() const { return m_clubBox; }
    QSpinBox* EGJahr() const { return m_yearEdit; }
    void cbVereineClick();
    void cbVereineDblClick();
    void cbVereineSet(int key);
    void VBBtnClick();
    void EGJahrChange();
    // Tells the open list windows of the club-following kinds about the current club.
    void FensterSynchro();
    // Tells the open windows of the given kinds (the club list's synchronisation button).
    void sendClubSynchro(const QStringList& kinds, int idVe);
    void acAKVereinExecute();

    // Shows or hides a menu entry, submenu or separator by its key or id.
    void setMenuEntryVisible(const QString& key, bool visible) { setEntryVisible(key, visible); }
    // The database light of the status bar: the main database is connected or not (after a
    // shutdown or bringing online too). Through a server the light also goes grey while the
    // server does not answer (ConnectionLamp).
    void setDatabaseLamp(bool on);
    const ConnectionLamp& connectionLamp() const { return m_connectionLamp; }
    // The export folder in use (setting EXPORTDIR, also changed by the settings dialog).
    void setExportDir(const QString& folder);
    // The structure check of one database (kind "S", "O", "U", "F"; file; expected date): "A"
    // when current, "ok" after an adaption attempt, empty when the database is not connected.
    // Used at the start-up, by the bookkeeping connect and by the maintenance commands.
    QString CheckDBVersion(const QString& kind, const QString& file, const QString& expectedDate);
    // The compare dialog that adapts a database to its template (master, target, version, old
    // version, kind); false when an adaption ran and failed.
    bool CompareDatabasesOK(const QString& master, const QString& target, const QString& version,
                            const QString& oldVersion, const QString& kind);

    // The database light and the test marker, as shown.
    bool databaseLampOn() const { return m_lampOn; }
    bool testLabelVisible() const;

signals:
    // The start-up has connected the databases (or tried): the database client is loaded.
    void databasesConnected();
    // After the open list windows were told: the current club key (0 none, -1 none since start).
    void clubChanged(int idVe);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildToolbars();
    void buildStatusBar();
    void addNodes(QMenu* menu, const std::vector<MenuNode>& nodes);
    void addToolNodes(QToolBar* bar, const std::vector<MenuNode>& nodes);
    QAction* actionFor(const MenuNode& node);
    void registerOwnEntries();
    void updateActionStates();
    void applyMenuSetup(const MenuSetup& setup);
    void setEntryVisible(const QString& key, bool visible);
    void refillClubBox();
    void showCurrentClub();
    void wireStartup();
    void editAction(const char* slot);
    void tileSubWindows(Qt::Orientation orientation);
    void showManual();
    void queryVersion();
    void startRemoteSupport();
    void showConnectionFile();
    void takeDefaultSettings();
    void runAutobackup();
    bool connectBookkeepingFirst(const QString& key);
    db::Database* connectionOf(const QString& kind);
    void paintLamp(bool on);
    void watchServer();

    AppState m_state;
    TStorage m_vars;
    TVEREIN m_verein;
    ClubSelection m_clubs;
    ProgramModules m_modules;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<StartupSequence> m_startup;
    WindowRegistry m_registry;
    ProtocolWriter m_protocol;
    bool m_protocolFlushQueued = false;

    QMdiArea* m_mdi = nullptr;
    QToolBar* m_generalBar = nullptr;
    QToolBar* m_bookkeepingBar = nullptr;
    QAction* m_testLabelAction = nullptr;
    QHash<QString, QAction*> m_actions;
    QHash<QString, QAction*> m_entries; // submenus and separators with an id
    QHash<QString, QMenu*> m_topMenus;
    QSet<QString> m_bookkeepingKeys;
    QList<QAction*> m_inertActions;     // entries without function

    QLabel* m_lamp = nullptr;
    ConnectionLamp m_connectionLamp;
    ServerWaitNotice* m_serverWait = nullptr;
    QComboBox* m_clubBox = nullptr;
    QToolButton* m_vbButton = nullptr;
    QSpinBox* m_yearEdit = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_clock = nullptr;
    QLabel* m_hint = nullptr;
    QTimer* m_clockTimer = nullptr;
    bool m_lampOn = false;
    bool m_activationQueued = false;
    bool m_closing = false;
    bool m_showPrintDialog = true;
    int m_hintDuration = 2500;

};

} // namespace qel
