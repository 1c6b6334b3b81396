#pragma once

#include "shell/mainwindow/ClubSelection.h"
#include "shell/mainwindow/MainMenu.h"
#include "shell/mainwindow/StartupSequence.h"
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
class TfrTabG;

// The main window: a frame for the list windows (one per kind, inside its work area), the
// menus and toolbars, the status bar with the database light, the current club, the business
// year and the progress bar, and the operations every form uses (scaling, progress, standard
// messages, date dialogs, bulk field changes, the protocol file, document and table viewers).
//
// Creation sets the shared state (folders, connection file, edition, database names); the data
// modules are created after it and handed over with attachModules(); the start-up runs at the
// first activation.
//
// Subsystems add their windows and commands with registerWindow()/registerCommand() under the
// keys of the main menu (MainMenu.h); until a key is registered its entries stay disabled.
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
    void attachModules(TADBs& adbs, TDM& dm);

    // --- Shared state ---------------------------------------------------------------------
    AppState& state() { return m_state; }
    const AppState& state() const { return m_state; }
    TStorage& Vars() { return m_vars; }
    TVEREIN& aVerein() { return m_verein; }
    ClubSelection& clubs() { return m_clubs; }
    TDM* dm() const { return m_dm; }
    TADBs* adbs() const { return m_adbs; }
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
    void registerWindow(const QString& key, WindowRegistry::WindowFactory factory);
    void registerCommand(const QString& key, WindowRegistry::Command command);
    const WindowRegistry& registry() const { return m_registry; }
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

    // --- Hooks of subsystems that come later (each has a fallback or does nothing) --------
    // Opens the bookkeeping database of the current client; false when that fails.
    void setBookkeepingConnector(std::function<bool()> connect);
    // The connected bookkeeping database (for "Ausführen auf Buchhaltungsdaten").
    void setBookkeepingDatabase(std::function<db::Database*()> database);
    // The date dialog (title, date in/out; false when cancelled).
    void setDateDialog(std::function<bool(const QString& title, QDate& date)> dialog);
    // The period dialog (from, to in/out; false when cancelled).
    void setPeriodDialog(std::function<bool(QDate& from, QDate& to)> dialog);
    // The text editor window.
    struct TextRequest {
        QString extension, fileName, folder, title;
        std::optional<QStringList> lines;
        bool plain = true;
    };
    void setTextViewer(std::function<void(TfMain&, const TextRequest&)> viewer);
    // The table editor for a select on a database (ShowIBSQLUnitab).
    void setTableEditor(std::function<void(TfMain&, db::Database&, const QString& table, const QString& sql)> editor);
    // The universal table window on a table of the temporary database (ShowUnitab7_ADBTab).
    void setTempTableViewer(std::function<void(TfMain&, const QString& table)> viewer);
    // The member-status choice (Get_StatusList): the letters chosen.
    void setStatusListDialog(std::function<QString(TfMain&)> dialog);
    // The report module's print-dialog switch.
    void setPrintDialogSwitch(std::function<void(bool show)> switchFn);
    // Opens a document with the desktop's viewer; false when that failed.
    void setDocumentOpener(std::function<bool(const QString& path)> opener);
    // The program password dialog of the settings (the default asks through the prompter).
    void setPasswordDialog(std::function<std::optional<QString>()> dialog);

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
    bool ShowPDF(const QString& fileName);
    void ShowText(const QString& extension, const QString& fileName, const QString& folder, const QString& title,
                  const QStringList* lines = nullptr, bool plain = true);
    void ShowIBSQLUnitab(db::Database& database, const QString& table, const QString& sql);
    void ShowUnitab7_ADBTab(const QString& table);
    void OpenSQL(const QString& kind);
    QString Get_StatusList();
    void CloseClientDatasets(QObject* owner);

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
    // The database light of the status bar (after a shutdown or bringing online).
    void setDatabaseLamp(bool on);
    // The export folder in use (setting EXPORTDIR, also changed by the settings dialog).
    void setExportDir(const QString& folder);
    // The structure check of one database (kind "S", "O", "U", "F"; file; expected date);
    // used at the start-up and by the maintenance commands.
    using StructureCheckFn = std::function<QString(const QString& kind, const QString& file, const QString& date)>;
    void setCheckDBVersion(StructureCheckFn check);
    const StructureCheckFn& checkDBVersion() const { return m_checkDBVersion; }
    // The compare dialog (TfMain.CompareDatabasesOK): master, target, version, old version, kind.
    using CompareDatabasesFn = std::function<bool(const QString&, const QString&, const QString&, const QString&, const QString&)>;
    void setCompareDatabasesOK(CompareDatabasesFn compare) { m_compareDatabasesOK = std::move(compare); }
    const CompareDatabasesFn& compareDatabasesOK() const { return m_compareDatabasesOK; }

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
    void runCommand(const std::function<void()>& work);
    void editAction(const char* slot);
    void tileSubWindows(Qt::Orientation orientation);
    void showManual();
    void queryVersion();
    void startRemoteSupport();
    void showConnectionFile();
    void takeDefaultSettings();
    void runAutobackup();
    bool connectBookkeepingFirst(const QString& key);

    AppState m_state;
    TStorage m_vars;
    TVEREIN m_verein;
    ClubSelection m_clubs;
    TADBs* m_adbs = nullptr;
    TDM* m_dm = nullptr;
    std::unique_ptr<StartupSequence> m_startup;
    WindowRegistry m_registry;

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

    std::function<bool()> m_connectBookkeeping;
    std::function<db::Database*()> m_bookkeepingDatabase;
    std::function<bool(const QString&, QDate&)> m_dateDialog;
    std::function<bool(QDate&, QDate&)> m_periodDialog;
    std::function<void(TfMain&, const TextRequest&)> m_textViewer;
    std::function<void(TfMain&, db::Database&, const QString&, const QString&)> m_tableEditor;
    std::function<void(TfMain&, const QString&)> m_tempTableViewer;
    std::function<QString(TfMain&)> m_statusListDialog;
    std::function<void(bool)> m_printDialogSwitch;
    std::function<bool(const QString&)> m_openDocument;
    std::function<std::optional<QString>()> m_passwordDialog;
    StructureCheckFn m_checkDBVersion;
    CompareDatabasesFn m_compareDatabasesOK;
};

} // namespace qel
