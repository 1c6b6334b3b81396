#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

class QLabel;
class QObject;
class QWidget;

namespace qel {

namespace db { class Database; }
struct AppState;
class GridLayoutStore;
class MailService;
class Prompter;
class RecordSet;
class TADBs;
class TDM;
class TDMBu;
class TDM_QEL_SEL;
class TQELR;
class TStorage;
class TVEREIN;

// Signals of the program that windows may follow. Owned by the context.
class ContextSignals : public QObject {
    Q_OBJECT
signals:
    // The current club changed (0: none chosen / federation level, -1: none since the start).
    void currentClubChanged(int idVe);
    // The business year of the main window changed.
    void businessYearChanged(int year);
};

// What a window or command of a subsystem may use of the program around it. The main window
// implements it for the running program; tests use a context of their own
// (tests/support/TestAppContext.h). Subsystems receive it when they register their windows
// and pass it on to the windows they create; no subsystem includes the main window.
//
// Everything returned by reference lives as long as the context. Pointers may be null where
// the comment says so (a module that is not built yet, a test that leaves it out).
class AppContext {
public:
    virtual ~AppContext() = default;

    // --- Data ---------------------------------------------------------------------------------
    // Shared state: edition (vVerband), business year (gjahr), current keys (pID_VE, pID_MG,
    // ...), folders, database names, the current user.
    virtual AppState& state() = 0;
    // The settings store (sections QEL, GRID, FIBU, SEPA, DTAUS).
    virtual TStorage& settings() = 0;
    // The main database (TDM.IB).
    virtual db::Database& mainDatabase() = 0;
    // The main data module with the user and objects databases and the bank and place lists;
    // null in tests that work on a bare database.
    virtual TDM* dataModule() = 0;
    // The temporary tables of this run.
    virtual TADBs& tempTables() = 0;
    // Per-user grid layouts and other per-user values.
    virtual GridLayoutStore& layouts() = 0;
    // The selection pickers; null until they exist.
    virtual TDM_QEL_SEL* pickers() = 0;
    // The bookkeeping data module; null where there is none.
    virtual TDMBu* bookkeeping() = 0;
    // Opens the bookkeeping database of the current client; false after its message.
    virtual bool connectBookkeeping() = 0;
    // The report module; null until it exists (print entries stay disabled then).
    virtual TQELR* reports() = 0;
    // The mail sender; null where there is none (a test that leaves it out).
    virtual MailService* mail() { return nullptr; }
    // The print service for windows below the report module: the rows of a dataset (in its
    // order and filter) copied into TEMP and shown with the named report over it. False when
    // there is no report module or nothing was shown (a failure was shown then).
    virtual bool printRows(RecordSet& rows, const QString& report);

    // --- Current club and year ----------------------------------------------------------------
    virtual TVEREIN& currentClub() = 0;
    virtual ContextSignals& events() = 0;
    // TfMain.Checkverein: true when a club is current; otherwise tells the user and is false.
    virtual bool checkClub() = 0;
    // TfMain.cbVereineSet: makes the club current (main window's club box, open followers).
    virtual void setCurrentClub(int idVe) = 0;
    // Message 35677 to the open windows of the given kinds (registry keys).
    virtual void syncClubFollowers(const QStringList& kinds, int idVe) = 0;
    int businessYear();

    // --- Interaction --------------------------------------------------------------------------
    virtual Prompter& prompter() = 0;
    // The owner of modal dialogs (the main window in the program).
    virtual QWidget* dialogParent() = 0;
    // Progress of long work on the main window's bar (total 0 hides it).
    virtual void setPercent(qint64 position, qint64 total) = 0;
    // Form scaling by the user's size factor and the page colours of the settings.
    virtual void formScale(QWidget& form) = 0;
    virtual void setPagePainter(QWidget* control) = 0;
    // Captions of the free fields per user (suffix "M" members, "V" clubs, "P" plots, ...).
    virtual void setFreeFieldCaption(QLabel& label, const QString& suffix) = 0;
    virtual void storeFreeFieldCaption(QLabel& label, const QString& suffix) = 0;
    // TfMain.InputDatum / InputVonBis: false when cancelled.
    virtual bool inputDate(const QString& title, QDate& date) = 0;
    virtual bool inputPeriod(QDate& from, QDate& to) = 0;
    // The member-status choice (Get_StatusList): the letters chosen, empty when cancelled.
    virtual QString chooseStatusList() = 0;

    // --- Windows and viewers ------------------------------------------------------------------
    // The child window of a registry key: an open one is brought to the front, otherwise it is
    // created. nullptr when the key has no window or it could not open.
    virtual QWidget* openWindow(const QString& key) = 0;
    // The open child window of a key, or nullptr.
    virtual QWidget* openedWindow(const QString& key) const = 0;
    // Takes a window made elsewhere into the work area as the child of that key.
    virtual void adoptWindow(const QString& key, QWidget* window) = 0;
    // A select shown in the table editor (ShowIBSQLUnitab).
    virtual void showTable(db::Database& database, const QString& table, const QString& sql) = 0;
    // A table of the temporary database in the universal table window (ShowUnitab7_ADBTab),
    // titled with what it shows (empty: "Tabelle: " and the table's name, for tables named
    // in words).
    virtual void showTempTable(const QString& table, const QString& title = QString()) = 0;
    // The same with print entries of the caller (caption, action) in the window's print menu
    // while it shows this table. The default shows the table without them.
    using TablePrint = std::pair<QString, std::function<void()>>;
    virtual void showTempTableWithPrints(const QString& table, const QList<TablePrint>& prints,
                                         const QString& title = QString());
    // A text in the text editor window (ShowText); `lines` given: shown instead of the file.
    virtual void showText(const QString& extension, const QString& fileName, const QString& folder,
                          const QString& title, const QStringList* lines = nullptr, bool plain = true) = 0;
    // A document with the desktop's viewer; false after its message.
    virtual bool showDocument(const QString& path) = 0;
    // The folder for exports (setting EXPORTDIR), created when missing.
    virtual QString exportDir() = 0;

    // Closes the open child window of a key (it writes its pending changes as on any close).
    virtual void closeWindow(const QString& key);
    // TfMain.CloseClientDatasets: writes the pending changes of the owner's datasets and grid
    // frames and closes them (a failure to write reaches the caller; the data stay open then).
    virtual void closeClientDatasets(QObject* owner);

    // --- Protocol file --------------------------------------------------------------------------
    virtual void writeProtocol(const QString& line) = 0;
    virtual void resetProtocol() = 0;
    virtual void showProtocol() = 0;

    // --- Program ------------------------------------------------------------------------------
    // The program's password dialog ("Paßwort-Dialog"): the text entered, std::nullopt when it
    // was cancelled. The default asks through the prompter with a hidden input.
    virtual std::optional<QString> askPassword();
    // The backup dialog of the main database (TfMain.ShowBackup), offered before runs that
    // write many invoices; returns when it was closed.
    virtual void showBackup();
    // Ends the program as closing the main window does (child windows write their changes,
    // settings are stored, databases disconnected), after the running command has returned.
    virtual void endProgram();
    // The structure check of one database (kind "S", "O", "U" or "F", its file, the structure
    // date this program expects): "A" when current, "ok" after an adaption attempt, empty when
    // the database is not connected or there is no check.
    virtual QString checkStructure(const QString& kind, const QString& file, const QString& expectedDate);
};

} // namespace qel
