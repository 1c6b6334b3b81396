#pragma once

#include "foundation/dataset/RecordSet.h"
#include "foundation/grid/GridColors.h"
#include "foundation/grid/GridLayout.h"
#include "foundation/grid/GridTableModel.h"
#include "foundation/grid/RowFilter.h"
#include "foundation/grid/SortState.h"

#include <QHash>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <utility>

class QComboBox;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class QAction;

namespace qel {

namespace db { class Database; class Transaction; }
class SqlProvider;
class TADBs;
class GridLayoutStore;
class GridView;

// The data-grid frame every list window is built on: a grid over a RecordSet filled from a
// select, with the search box, the navigator, the host buttons UB1..UB10, the record count,
// mark buttons, print and function menus, a column filter bar, title-click sorting and the
// per-user column layout.
//
// Data: the grid edits the RecordSet `CD()` in memory; changes reach the base table only in
// ApplyPendingUpdates (called by every close and refresh). Only the base table's own columns
// (`EditFields`) are written; a frame without a base table is view-only. Reading uses short
// read-only transactions; nothing is held open while the window waits.
//
// Marks are row keys of the RecordSet (marks()), in the order they were marked; they
// survive sorting and filtering and are cleared by closing and Refresh.
class TfrTabG : public QWidget {
    Q_OBJECT
public:
    enum class TDBTyp { tpADO, tpIBx, tpADB, tpBDE, tpMEM };
    // A host's own handler for a dataset event of CD; it calls the frame's handler itself.
    using DatasetHandler = std::function<void(TfrTabG&)>;
    using CellParamsHandler = GridTableModel::CellHandler;

    explicit TfrTabG(QWidget* parent = nullptr);
    ~TfrTabG() override;

    // Where the per-user layouts are kept (not owned). Without a store the layout lives only
    // while the frame does.
    void setLayoutStore(GridLayoutStore* store) { m_store = store; }

    // --- Opening and closing ------------------------------------------------------------------
    // Opens a select on a Firebird database. `Tabname` is the base table changes go to (empty:
    // view only), `Moduln` the key of the user's layout. Errors (bad select, unknown table)
    // reach the caller; qel::Abort when the data open before had changes that could not be
    // written (the error was shown, those data stay).
    void OpenIB(const QString& SQLcmd, const QString& Tabname, const QString& Moduln, const QString& username,
                db::Database& DataBase);
    // The same with the host's own provider for the select (one that writes journal lines
    // with the rows, say): the list installs its query once and reads its rows once.
    void OpenIB(const QString& SQLcmd, const QString& Tabname, const QString& Moduln, const QString& username,
                db::Database& DataBase, std::unique_ptr<SqlProvider> provider);
    // The field the rows are ordered by when the frame opens (as after a title click on it);
    // empty (the default): the first visible column. Set it before OpenIB.
    void setOpenOrder(const QString& field) { m_openOrder = field; }
    // The display format a numeric field gets instead of the default one (a meter reading
    // shows its four decimals: ",0.00##"); a stored layout still wins. Set it before OpenIB.
    void setFieldFormat(const QString& field, const QString& format) { m_fieldFormats[field.toUpper()] = format; }
    // Opens a select on the temporary database; `DataBase` is remembered only.
    void OpenADBQuery(const QString& SQLcmd, const QString& Tabname, const QString& Moduln,
                      const QString& username, TADBs& Databasename, db::Database* DataBase = nullptr);
    // Writes pending changes, stores layout and filter, closes. False (and the data stay open
    // with their changes) when the changes could not be written; the error was shown.
    bool CloseDataset();
    // Closes and reopens (rerunning SQLCmd), keeping order and filter; unmarks all rows.
    // False when pending changes could not be written (nothing is reread then).
    bool Refresh();
    // One column per field in dataset order; that becomes the current layout.
    void DefaultColumns();
    // A new read-write transaction on the grid's database, for statements a host runs together
    // with ApplyPendingUpdates(transaction); nullptr when the grid is not on a Firebird database.
    std::unique_ptr<db::Transaction> GetTransaction();
    // Posts a pending edit and writes the cached changes to the base table. A view-only grid
    // discards them. False (error shown, changes kept) when the database refuses them.
    bool ApplyPendingUpdates();
    // The last ApplyPendingUpdates (a close's or refresh's too) wrote nothing, or not all,
    // because the user chose in the refusal dialog to keep the changes (cancel or skip).
    bool changesKeptByUser() const { return m_changesKeptByUser; }
    // The same into the caller's transaction; the caller commits and then calls
    // CD().mergeChangeLog(). Errors propagate.
    void ApplyPendingUpdates(db::Transaction& transaction);
    // What is typed into a cell editor still open goes to the row (a value the row refuses is
    // reported): a click on a host or navigator button takes no focus from the editor. Closing,
    // refreshing, sorting and writing do this first.
    void commitOpenEditor();

    // --- After a detail form (the pattern every list follows) ---------------------------------
    // A list does not read all its rows again when a form that edited its current row closes:
    //     if (result == QDialog::Accepted) frame.ApplyAndRefreshRow("ID_XY", id);
    // writes the changes, reads that one row again by its key (values joined from other
    // tables, a parent's name say, may have changed), locates it and keeps marks, order and
    // filter. A row the select no longer delivers (moved to another club, archived) leaves
    // the list, as a reread would show. A source that cannot read single rows is read again
    // whole instead (RefreshKeeping). False when the changes could not be written (the error
    // was shown, nothing is read).
    bool ApplyAndRefreshRow(const QString& keyField, const Value& key);
    // The same without writing first: the host changed that row by a statement of its own.
    bool RefreshRow(const QString& keyField, const Value& key);
    // For changes by SQL to many rows: reads everything again, marks again the rows whose key
    // was marked and locates `key`. False when pending changes could not be written.
    bool RefreshKeeping(const QString& keyField, const Value& key);
    // The model column showing the field (case-insensitive), -1 when none.
    int ColumnByName(const QString& fieldName) const;
    // The current layout text, and applying one (false when it cannot be read: the default
    // columns are shown then).
    QString GetGridColumnDefs() const;
    bool SetGridColumnDefs(const QString& coldefs);

    // The frame's dataset-event handlers; a host that set its own calls these from it.
    void CDBeforeOpen();
    void CDAfterOpen();
    void CDBeforeClose();
    void CDAfterClose();
    void setBeforeOpenHandler(DatasetHandler h) { m_beforeOpen = std::move(h); }
    void setAfterOpenHandler(DatasetHandler h) { m_afterOpen = std::move(h); }
    void setBeforeCloseHandler(DatasetHandler h) { m_beforeClose = std::move(h); }

    // --- State ------------------------------------------------------------------------------
    RecordSet& CD() { return *m_cd; }
    const RecordSet& CD() const { return *m_cd; }
    GridView* Grid() const { return m_grid; }
    GridTableModel* model() const { return m_model; }
    TDBTyp DBTyp() const { return m_dbTyp; }
    const QString& SQLCmd() const { return m_sqlCmd; }
    void setSQLCmd(const QString& sql) { m_sqlCmd = sql; }
    const QString& Tablename_i() const { return m_tablename; }
    const QString& Modulname() const { return m_modulname; }
    const QStringList& EditFields() const { return m_editFields; }
    const QString& COL_DEFS() const { return m_colDefs; }
    const SortState& Felder() const { return m_sort; }
    const QString& SBFeldliste() const { return m_sbFeldliste; }
    // The column filters kept over a close: field name and text.
    const QList<std::pair<QString, QString>>& Filters() const { return m_filters; }
    bool is_filtered() const { return m_isFiltered; }
    // The leading visible columns that stay in sight while the others scroll (0..6).
    int fixedColumns() const { return m_fixedColumns; }
    void setFixedColumns(int n);
    db::Database* database() const { return m_database; }

    // --- Editing ------------------------------------------------------------------------------
    // The rows of this list are edited through a form: the grid itself takes no typing (a
    // stray character is never written into a row), and a double click or the navigator's
    // edit button open the form. Grids without a form edit in place, starting on F2, on a
    // typed character or on the navigator's edit button.
    void setEditedByForm(std::function<void()> openForm);
    bool editedByForm() const { return bool(m_openForm); }

    // --- Buttons and menus --------------------------------------------------------------------
    QToolButton* UB(int n) const { return m_ub.at(size_t(n - 1)); }
    // Sets up and shows host button n (1..10): with a click handler it runs that; without one
    // a click drops the button's menu (when it has one).
    QToolButton* setupUB(int n, const QString& caption, const QString& hint, std::function<void()> click = {},
                         QMenu* menu = nullptr);
    QToolButton* btFunc() const { return m_btFunc; }
    QToolButton* btSAll() const { return m_btSAll; }
    QToolButton* btClearAll() const { return m_btClearAll; }
    QToolButton* btPrint() const { return m_btPrint; }
    // The search box, with its entries as the rows and search fields are now: they are built
    // when the box is used (or asked for here), not at every open, sort and edit.
    QComboBox* SB() const;
    QLabel* lCount() const { return m_lCount; }
    QToolBar* Navigator() const { return m_navigator; }
    QMenu* prntMenu() const { return m_prntMenu; }
    QMenu* fMenu() const { return m_fMenu; }
    // The navigator's buttons: "first", "prior", "next", "last", "insert", "delete", "edit",
    // "filter", "export", "post", "cancel", "refresh" (a host may hide some).
    QAction* navigatorAction(const QString& name) const;
    // The navigator's button `name` runs the host's `step` instead of the frame's own (a new
    // row that draws its key and opens a form, a delete that follows the host's rules); the
    // connection ends with `receiver`.
    void takeNavigatorAction(const QString& name, QObject* receiver, std::function<void()> step);

    QAction* AddPrintMenuItem(const QString& MenuText, const QString& MenuHint, std::function<void()> ClickEvent,
                              int tag = 0);
    void PrintMenuClear();
    QAction* AddFMenuItem(const QString& MenuText, const QString& MenuHint, std::function<void()> ClickEvent,
                          int tag = 0);
    void FMenuClear();
    // A button without its own handler: its menu drops down below it; without a menu nothing.
    // Returns whether a menu was shown.
    bool UbtClick(QToolButton* button);

    // --- Marks --------------------------------------------------------------------------------
    void btSAllClick();
    void btClearAllClick();
    void toggleMark(int row);
    // Marks the rows between the last toggled row and this one.
    void markRange(int row);
    // The marked rows' keys in marking order, and the values of a field of theirs.
    std::vector<RecordSet::RowId> markedRows() const;
    QList<qint64> markedKeys(const QString& keyField) const;

    // --- Grid events hosts may call -----------------------------------------------------------
    // The delete rule of the navigator (questions about marked rows).
    void NavigatorDeleteRecord();
    // A host's rule on what may be deleted: called with the rows the delete would take (the
    // marked ones, else the current one) before any question; false stops it (the check tells
    // the user why).
    void setDeleteCheck(std::function<bool(const std::vector<RecordSet::RowId>& rows)> check)
    {
        m_deleteCheck = std::move(check);
    }
    // Title click on a model column; `shift` adds the column to the sort.
    void GridTitleClick(int column, bool shift);
    // The grid properties dialog; after OK its columns become the layout.
    void GridSetupGrid();
    // The filter bar's value for a column changed.
    void GridFilterApply(int column, const QString& text);
    // Empties every column filter.
    void Clear_GridFilter();
    // A host's cell colours; the frame's row, mark and odd/even colours are applied after it.
    void setCellParamsHandler(CellParamsHandler handler);
    // The frame's colour rule for a cell (as painted).
    CellColors GridGetCellParams(int row, int column) const;
    void setColors(const GridColors& colors);
    const GridColors& colors() const { return m_colors; }
    // Default columns; the next close stores them as the layout.
    void Rebuildgrid1Click();
    // The search box: fill for fields (the entries follow when the box is next used), and
    // choose an entry.
    void FillSearchBox(const QStringList& fields);
    bool SBClick(const QString& entry);
    // The navigator's filter and export buttons.
    void NavFilterClick();
    // What the filter dialog sets: rows must match every pattern ("%" any text).
    void setFilterConditions(const FilterConditions& conditions);
    const FilterConditions& filterConditions() const { return m_conditions; }
    void NavExportClick();

    // Applies columns to the grid (properties dialog).
    void applyColumns(const std::vector<GridColumnDef>& columns);
    // The grid's columns as shown now (display order, widths, visibility).
    std::vector<GridColumnDef> currentColumns() const;

signals:
    void opened();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ensureSearchEntries() const;
    void buildUi();
    void buildNavigator();
    void resetDefinitions();
    void setDefaultFormats();
    void initSortState();
    void keepFilters();
    void reapplyFilters();
    void updateCount();
    void syncViewToCurrent();
    void onViewCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void storeLayout();
    void openForm();
    void showError(const QString& message);
    void applyInitialOrder();
    QAction* addMenuItem(QMenu* menu, QToolButton* button, const QString& text, const QString& hint,
                         std::function<void()> click, int tag);
    void clearMenu(QMenu* menu, QToolButton* button);

    std::unique_ptr<RecordSet> m_cd;
    GridTableModel* m_model = nullptr;
    GridView* m_grid = nullptr;
    GridLayoutStore* m_store = nullptr;
    db::Database* m_database = nullptr;
    TADBs* m_tempDatabase = nullptr;

    TDBTyp m_dbTyp = TDBTyp::tpADO;
    QString m_sqlCmd;
    QString m_tablename;
    QString m_modulname;
    QString m_username;
    QStringList m_editFields;
    QString m_colDefs;
    SortState m_sort;
    QString m_sbFeldliste;
    mutable bool m_sbStale = false;
    bool m_countPending = false;
    QList<std::pair<QString, QString>> m_filters;
    bool m_isFiltered = false;
    int m_fixedColumns = 0;
    GridColors m_colors;
    RecordSet::RowId m_markAnchor = 0;
    bool m_syncing = false;
    bool m_applyFailed = false;
    bool m_changesKeptByUser = false;

    QString m_openOrder;
    QHash<QString, QString> m_fieldFormats;
    DatasetHandler m_beforeOpen;
    DatasetHandler m_afterOpen;
    DatasetHandler m_beforeClose;
    std::function<void()> m_openForm;
    std::function<bool(const std::vector<RecordSet::RowId>&)> m_deleteCheck;

    std::array<QToolButton*, 10> m_ub{};
    std::array<std::function<void()>, 10> m_ubHandlers;
    FilterConditions m_conditions;
    QToolButton* m_btFunc = nullptr;
    QToolButton* m_btSAll = nullptr;
    QToolButton* m_btClearAll = nullptr;
    QToolButton* m_btPrint = nullptr;
    QLabel* m_lCountLabel = nullptr;
    QLabel* m_lCount = nullptr;
    QComboBox* m_sb = nullptr;
    QToolBar* m_navigator = nullptr;
    QMenu* m_prntMenu = nullptr;
    QMenu* m_fMenu = nullptr;
};

} // namespace qel
