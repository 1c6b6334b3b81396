/*
 * Shows a RecordSet in a GridView, with an editable search box, a navigator toolbar, up to ten
 * configurable buttons, function and print menus, and a row count. The record set's open and close
 * hooks drive the layout. After an open, fields outside the base table become read-only, display
 * formats and the sort state are set, and the stored or current column layout and the kept header
 * filters are applied. Before a close, pending updates must be written or the close is aborted;
 * then marks are cleared and the layout and filters are saved. OpenIB, OpenADBQuery and Refresh
 * all close first and reopen through these hooks. Errors from user actions are caught per action:
 * Abort is dropped silently and Error is shown through the prompter.
 */
#include "foundation/grid/ui/TfrTabG.h"

#include "foundation/app/UnitOfWork.h"

#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/dataset/Resolver.h"
#include "foundation/db/Database.h"
#include "foundation/db/Transaction.h"
#include "foundation/grid/ColumnTitles.h"
#include "foundation/grid/GridCatalogs.h"
#include "foundation/grid/GridLayoutStore.h"
#include "foundation/grid/RowFilter.h"
#include "foundation/grid/SearchList.h"
#include "foundation/grid/TableExport.h"
#include "foundation/grid/ui/CatalogDelegate.h"
#include "foundation/grid/ui/GridFilterDialog.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfGridProperties.h"
#include "foundation/grid/ui/TfmyExport2.h"
#include "foundation/tempdb/TempDatabase.h"
#include "foundation/tempdb/TempQueryProvider.h"
#include "foundation/interaction/Prompter.h"

#include <utility>

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QStringListModel>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qel {

namespace {

// The style reads its icons from their files whenever they are asked for, and every list frame
// asks for the same dozen: each is read once per style.
QIcon navigatorIcon(QStyle* style, QStyle::StandardPixmap which)
{
    // One static cache is shared by every frame in the process and never emptied. Its key joins
    // the style's name with the pixmap's number, so icons from two styles never share an entry.
    static QHash<QString, QIcon> icons;
    const QString key = style->name() + QLatin1Char('/') + QString::number(int(which));
    auto it = icons.constFind(key);
    if (it == icons.constEnd())
        it = icons.insert(key, style->standardIcon(which));
    return it.value();
}

// Builds a text-beside-icon, non-auto-raised tool button; the caller adds it to a layout and
// decides when it is shown.
QToolButton* makeButton(QWidget* parent, const QString& name, const QString& text, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(false);
    return b;
}

} // namespace

TfrTabG::TfrTabG(QWidget* parent) : QWidget(parent), m_cd(std::make_unique<RecordSet>())
{
    // A frame created before the settings are read still gets usable colours.
    m_colors = sharedGridColors();
    setSharedGridColors(m_colors);
    // buildUi reads m_colors for the font size and the mark colour, so the colours must be set
    // first. It also creates m_model and m_grid, which every line below uses.
    buildUi();

    // Each hook runs the installed callback when one is set and otherwise the frame's own handler.
    // AfterClose has no callback and always runs CDAfterClose.
    m_cd->addHook(RecordSet::Event::BeforeOpen, [this](RecordSet&) {
        m_beforeOpen ? m_beforeOpen(*this) : CDBeforeOpen();
    });
    m_cd->addHook(RecordSet::Event::AfterOpen, [this](RecordSet&) {
        m_afterOpen ? m_afterOpen(*this) : CDAfterOpen();
    });
    m_cd->addHook(RecordSet::Event::BeforeClose, [this](RecordSet&) {
        m_beforeClose ? m_beforeClose(*this) : CDBeforeClose();
    });
    m_cd->addHook(RecordSet::Event::AfterClose, [this](RecordSet&) { CDAfterClose(); });

    // The model reads its rows from the record set and its sort markers from m_sort. The
    // destructor clears both pointers again before these objects go.
    m_model->setRecordSet(m_cd.get());
    m_model->setColors(m_colors);
    m_model->setSortState(&m_sort);
    connect(m_cd.get(), &RecordSet::currentChanged, this, [this](int) { syncViewToCurrent(); });
    // Edited, added and removed rows change the search box's entries.
    for (auto signal : {&RecordSet::rowInserted, &RecordSet::rowRemoved, &RecordSet::rowChanged})
        connect(m_cd.get(), signal, this, [this](int) { m_sbStale = true; });
    // Lists read single rows again instead of reopening, so the count follows added and removed
    // rows itself; once per burst, as a bulk command may remove thousands. Filters leave it alone.
    for (auto signal : {&RecordSet::rowInserted, &RecordSet::rowRemoved})
        connect(m_cd.get(), signal, this, [this](int) {
            // std::exchange sets the flag and returns its old value. The first insert or remove of
            // a burst queues one call; later signals return early until that call runs and clears
            // the flag. For example, a command that removes 5000 rows queues exactly one
            // updateCount.
            if (std::exchange(m_countPending, true))
                return;
            QMetaObject::invokeMethod(this, [this] {
                m_countPending = false;
                updateCount();
            }, Qt::QueuedConnection);
        });
    // After a reset, the grid's current cell is put back on the set's current row.
    connect(m_cd.get(), &RecordSet::reset, this, [this] { syncViewToCurrent(); });
    connect(m_model, &GridTableModel::editFailed, this, &TfrTabG::showError);
}

TfrTabG::~TfrTabG()
{
    // The window goes: write what can be written; a refused change was reported.
    CloseDataset();
    // The sort state goes with this object before the grid is hidden and asks for its titles.
    m_model->setSortState(nullptr);
    // Both pointers are cleared in the destructor body, which runs before member destruction
    // releases m_cd.
    m_model->setRecordSet(nullptr);
}

// --- User interface ------------------------------------------------------------------------------

void TfrTabG::buildUi()
{
    // Stacks three strips: the search box with the navigator, the button row, and the grid, which
    // takes all remaining height.
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("pnTop"));
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(2, 2, 2, 2);
    auto* searchLabel = new QLabel(QStringLiteral("Suche:"), top);
    m_sb = new QComboBox(top);
    m_sb->setObjectName(QStringLiteral("SB"));
    m_sb->setEditable(true);
    // The box is editable but never stores what is typed; its entries come only from the record
    // set, through ensureSearchEntries.
    m_sb->setInsertPolicy(QComboBox::NoInsert);
    m_sb->setMaxVisibleItems(30);
    m_sb->setMinimumContentsLength(20);
    m_sb->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // FillSearchBox and ensureSearchEntries static_cast the model back to QStringListModel, so it
    // must not be replaced.
    m_sb->setModel(new QStringListModel(m_sb));
    // Picking an entry from the list moves the record set to the matching row.
    connect(m_sb, &QComboBox::activated, this, [this](int index) { SBClick(m_sb->itemText(index)); });
    // The entries are built when the user turns to the box.
    m_sb->installEventFilter(this);
    m_sb->lineEdit()->installEventFilter(this);
    topLayout->addWidget(searchLabel);
    topLayout->addWidget(m_sb, 1);
    buildNavigator();
    topLayout->addWidget(m_navigator);

    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("pnButtons"));
    auto* buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setContentsMargins(2, 0, 2, 2);
    // Ten hidden buttons, UB1 to UB10, are created here. setupUB(n) shows one and stores its
    // handler at index n - 1. A click on a button with no handler only pops up its menu.
    for (int i = 0; i < 10; ++i) {
        QToolButton* b = makeButton(buttons, QStringLiteral("UB%1").arg(i + 1), QString(), QString());
        b->hide();
        connect(b, &QToolButton::clicked, this, [this, b, i] {
            if (!m_ubHandlers[size_t(i)]) {
                UbtClick(b);
                return;
            }
            try {
                m_ubHandlers[size_t(i)]();
            } catch (const Abort&) {
            } catch (const Error& e) {
                showError(e.message());
            }
        });
        m_ub[size_t(i)] = b;
        buttonLayout->addWidget(b);
    }
    buttonLayout->addSpacing(40);
    m_lCountLabel = new QLabel(QStringLiteral("Anzahl Datensätze:"), buttons);
    m_lCount = new QLabel(QStringLiteral("0"), buttons);
    m_lCount->setObjectName(QStringLiteral("lCount"));
    buttonLayout->addWidget(m_lCountLabel);
    buttonLayout->addWidget(m_lCount);
    // The stretch pushes the four fixed buttons to the right edge.
    buttonLayout->addStretch(1);
    m_btFunc = makeButton(buttons, QStringLiteral("btFunc"), QStringLiteral("Funktionen"), QStringLiteral("Funktionen"));
    m_btSAll = makeButton(buttons, QStringLiteral("btSAll"), QStringLiteral("Alle markieren"),
                          QStringLiteral("Alle Zeilen markieren"));
    m_btClearAll = makeButton(buttons, QStringLiteral("btClearAll"), QStringLiteral("Markierung löschen"),
                              QStringLiteral("Alle Markierungen entfernen"));
    m_btPrint = makeButton(buttons, QStringLiteral("btPrint"), QStringLiteral("Drucken"), QStringLiteral("Drucken"));
    // These two stay hidden until addMenuItem adds an entry; clearMenu hides them again.
    m_btFunc->hide();
    m_btPrint->hide();
    m_fMenu = new QMenu(this);
    m_prntMenu = new QMenu(this);
    m_btFunc->setMenu(m_fMenu);
    m_btPrint->setMenu(m_prntMenu);
    // A click on the button body pops the menu too, not only a click on its arrow.
    connect(m_btFunc, &QToolButton::clicked, this, [this] { UbtClick(m_btFunc); });
    connect(m_btPrint, &QToolButton::clicked, this, [this] { UbtClick(m_btPrint); });
    connect(m_btSAll, &QToolButton::clicked, this, &TfrTabG::btSAllClick);
    connect(m_btClearAll, &QToolButton::clicked, this, &TfrTabG::btClearAllClick);
    for (QToolButton* b : {m_btFunc, m_btSAll, m_btClearAll, m_btPrint})
        buttonLayout->addWidget(b);

    m_model = new GridTableModel(this);
    m_grid = new GridView(this);
    m_grid->setObjectName(QStringLiteral("Grid"));
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new CatalogDelegate(m_grid));
    QFont font = m_grid->font();
    font.setPointSize(m_colors.fontSize);
    m_grid->setFont(font);
    m_grid->horizontalHeader()->setFont(font);
    QPalette palette = m_grid->palette();
    // The mark colour becomes the selection highlight, and the highlighted text colour is derived
    // from it so that it stays readable.
    palette.setColor(QPalette::Highlight, toQColor(m_colors.markColor));
    palette.setColor(QPalette::HighlightedText, highlightedTextOn(toQColor(m_colors.markColor)));
    palette.setColor(QPalette::Base, Qt::white);
    m_grid->setPalette(palette);
    // The view's cell cursor drives the record set's current row; syncViewToCurrent handles the
    // opposite direction.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfrTabG::onViewCurrentChanged);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // Whether Shift was held at the click is passed to GridTitleClick, which hands it on to
        // the sort state.
        GridTitleClick(column, QApplication::keyboardModifiers() & Qt::ShiftModifier);
    });
    connect(m_grid->filterHeader(), &FilterHeader::filterChanged, this, &TfrTabG::GridFilterApply);
    connect(m_grid, &GridView::markToggleRequested, this, &TfrTabG::toggleMark);
    connect(m_grid, &GridView::markRangeRequested, this, &TfrTabG::markRange);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &TfrTabG::openForm);

    // With ActionsContextMenu, the three actions below form the grid's right-click menu.
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* setup = new QAction(QStringLiteral("Gittereigenschaften..."), m_grid);
    connect(setup, &QAction::triggered, this, &TfrTabG::GridSetupGrid);
    auto* rebuild = new QAction(QStringLiteral("Standardspalten wiederherstellen"), m_grid);
    connect(rebuild, &QAction::triggered, this, &TfrTabG::Rebuildgrid1Click);
    auto* clearFilter = new QAction(QStringLiteral("Filter löschen"), m_grid);
    connect(clearFilter, &QAction::triggered, this, &TfrTabG::Clear_GridFilter);
    m_grid->addActions({setup, rebuild, clearFilter});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(buttons);
    layout->addWidget(m_grid, 1);
}

void TfrTabG::buildNavigator()
{
    // Each action gets an object name from "first" to "refresh", which navigatorAction and
    // takeNavigatorAction search for.
    m_navigator = new QToolBar(this);
    m_navigator->setObjectName(QStringLiteral("Navigator"));
    m_navigator->setIconSize(QSize(16, 16));
    QStyle* s = style();
    // Every navigator step runs under the same catch: Abort is dropped and Error is shown.
    auto add = [&](const char* name, QStyle::StandardPixmap icon, const QString& hint, std::function<void()> run) {
        QAction* a = m_navigator->addAction(navigatorIcon(s, icon), hint);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this, [this, run = std::move(run)] {
            try {
                run();
            } catch (const Abort&) {
            } catch (const Error& e) {
                showError(e.message());
            }
        });
    };
    add("first", QStyle::SP_MediaSkipBackward, QStringLiteral("Erster Datensatz"), [this] { m_cd->first(); });
    add("prior", QStyle::SP_MediaSeekBackward, QStringLiteral("Vorheriger Datensatz"), [this] { m_cd->prior(); });
    add("next", QStyle::SP_MediaSeekForward, QStringLiteral("Nächster Datensatz"), [this] { m_cd->next(); });
    add("last", QStyle::SP_MediaSkipForward, QStringLiteral("Letzter Datensatz"), [this] { m_cd->last(); });
    add("insert", QStyle::SP_FileDialogNewFolder, QStringLiteral("Datensatz einfügen"), [this] {
        // After the append, the grid gets the focus so that typing goes straight into the new row.
        m_cd->append();
        m_grid->setFocus();
    });
    add("delete", QStyle::SP_TrashIcon, QStringLiteral("Datensatz löschen"), [this] { NavigatorDeleteRecord(); });
    // When a form is installed, "edit" opens the form instead of the inline editor; any error it
    // throws reaches the catch in add.
    add("edit", QStyle::SP_FileDialogDetailedView, QStringLiteral("Datensatz bearbeiten"), [this] {
        if (m_openForm) {
            m_openForm();  // errors are shown by the navigator
            return;
        }
        m_cd->edit();
        m_grid->edit(m_grid->currentIndex());
    });
    add("filter", QStyle::SP_FileDialogContentsView, QStringLiteral("Filter"), [this] { NavFilterClick(); });
    add("export", QStyle::SP_DialogSaveButton, QStringLiteral("Export"), [this] { NavExportClick(); });
    add("post", QStyle::SP_DialogApplyButton, QStringLiteral("Speichern"), [this] {
        // The open editor is committed first so that its text is in the row before the post.
        commitOpenEditor();
        m_cd->post();
    });
    add("cancel", QStyle::SP_DialogCancelButton, QStringLiteral("Abbrechen"), [this] { m_cd->cancel(); });
    add("refresh", QStyle::SP_BrowserReload, QStringLiteral("Aktualisieren"), [this] { Refresh(); });
}

// While a form callback is set, the model refuses inline edits and editing goes through the form.
// An empty function makes the grid editable again.
void TfrTabG::setEditedByForm(std::function<void()> openForm)
{
    m_openForm = std::move(openForm);
    m_model->setEditable(!m_openForm);
}

// Double-click target; it does nothing when no form is set.
void TfrTabG::openForm()
{
    if (!m_openForm)
        return;
    try {
        m_openForm();
    } catch (const Abort&) {
    } catch (const Error& e) {
        showError(e.message());
    }
}

QAction* TfrTabG::navigatorAction(const QString& name) const
{
    return m_navigator->findChild<QAction*>(name);
}

// Disconnecting with this frame as the receiver removes only the frame's own handler from
// buildNavigator. The step then runs in the receiver's context, without the frame's error catch.
// An unknown name changes nothing.
void TfrTabG::takeNavigatorAction(const QString& name, QObject* receiver, std::function<void()> step)
{
    QAction* action = navigatorAction(name);
    if (!action)
        return;
    QObject::disconnect(action, &QAction::triggered, this, nullptr);
    QObject::connect(action, &QAction::triggered, receiver, [step = std::move(step)] { step(); });
}

void TfrTabG::showError(const QString& message)
{
    prompter().error(message);
}

// --- Opening and closing -------------------------------------------------------------------------

void TfrTabG::resetDefinitions()
{
    // Drops everything tied to the previous select: the sort, columns, header filter fields, kept
    // layout, editable field names, catalogs and sort markers. The open hooks rebuild them, and
    // the cleared m_colDefs makes CDAfterOpen take the stored or freshly built layout.
    m_cd->setSort({});
    m_model->setColumns({});
    m_grid->filterHeader()->setFilterCount(0);
    m_colDefs.clear();
    m_editFields.clear();
    m_model->clearCatalogs();
    m_sort.clear();
}

void TfrTabG::OpenIB(const QString& SQLcmd, const QString& Tabname, const QString& Moduln, const QString& username,
                     db::Database& DataBase)
{
    // Convenience overload that uses an SqlProvider without parameters.
    OpenIB(SQLcmd, Tabname, Moduln, username, DataBase, std::make_unique<SqlProvider>(DataBase, SQLcmd, db::Params{}, Tabname));
}

void TfrTabG::OpenIB(const QString& SQLcmd, const QString& Tabname, const QString& Moduln, const QString& username,
                     db::Database& DataBase, std::unique_ptr<SqlProvider> provider)
{
    // If the old set refuses to close because its changes could not be written, the new open is
    // aborted and the old set stays open.
    if (!CloseDataset())
        throw Abort();
    // These members are set before open() because the open hooks read the type, the select, the
    // table name and the editable fields.
    m_dbTyp = TDBTyp::tpIBx;
    m_database = &DataBase;
    m_tempDatabase = nullptr;
    m_modulname = Moduln;
    m_tablename = Tabname;
    m_username = username;
    resetDefinitions();
    m_sqlCmd = SQLcmd;

    QList<std::pair<QString, QStringList>> catalogs;
    QList<std::pair<CatalogColumn, QHash<QString, QStringList>>> keyedCatalogs;
    // An empty table name means a read-only list, with no editable fields and no catalogs.
    if (!Tabname.isEmpty()) {
        // The base table's columns, and the values of those bound to a catalog, in one read.
        const TableInfo info = UnitOfWork::read(DataBase, [&](db::Transaction& transaction) {
            TableInfo read = readTableInfo(transaction, Tabname);
            // The lists are emptied at the start of the lambda, so any repeated run starts from
            // nothing.
            catalogs.clear();
            keyedCatalogs.clear();
            for (const TableInfo::Column& c : read.columns) {
                const std::optional<CatalogColumn> bound = CatalogOfColumn(Tabname, c.name);
                if (!bound)
                    continue;
                // A catalog without a key field gives a plain value list for the column; one with
                // a key field gives values grouped by key.
                if (bound->keyField.isEmpty())
                    catalogs.append({c.name, ReadCatalogValues(transaction, *bound)});
                else
                    keyedCatalogs.append({*bound, ReadKeyedCatalogValues(transaction, *bound)});
            }
            return read;
        });
        for (const TableInfo::Column& c : info.columns)
            m_editFields << c.name;
    }
    // The catalogs reach the model after the read has finished and before the open.
    for (auto& [field, values] : catalogs)
        m_model->setCatalog(field, std::move(values));
    for (auto& [column, values] : keyedCatalogs)
        m_model->setKeyedCatalog(column.field, column.keyField, std::move(values));
    // The caller's provider gets this select and keeps its own parameters.
    provider->setSql(SQLcmd, provider->params());
    m_cd->setProvider(std::move(provider));
    m_cd->setReadOnly(Tabname.isEmpty());
    m_cd->open();
    // The order is chosen after open() has laid out the columns through the AfterOpen hook.
    applyInitialOrder();
    emit opened();
}

// Opens a query on the temporary database. The editable fields come from the table's definition
// there, with no catalogs and no initial order. DataBase may be null; GetTransaction returns null
// for this type anyway.
void TfrTabG::OpenADBQuery(const QString& SQLcmd, const QString& Tabname, const QString& Moduln,
                           const QString& username, TADBs& Databasename, db::Database* DataBase)
{
    if (!CloseDataset())
        throw Abort();
    m_dbTyp = TDBTyp::tpADB;
    m_database = DataBase;
    m_tempDatabase = &Databasename;
    m_modulname = Moduln;
    m_tablename = Tabname;
    m_username = username;
    resetDefinitions();
    m_sqlCmd = SQLcmd;
    if (!Tabname.isEmpty())
        for (const FieldDef& f : Databasename.tableFields(Tabname))
            m_editFields << f.name;
    m_cd->setProvider(std::make_unique<TempQueryProvider>(Databasename, SQLcmd, VarArray{}, Tabname));
    m_cd->setReadOnly(Tabname.isEmpty());
    m_cd->open();
    // Any row filter the set still carries is removed after the open.
    m_cd->setFilter(nullptr);
    emit opened();
}

// A select with its own ORDER BY (matched case-insensitively anywhere in the text) keeps that
// order, and the search box is disabled until a title is clicked. Otherwise the order is, in turn,
// m_openOrder when it is a shown field, then the first visible column, then the last column. For
// example, with [ID hidden, NAME, CITY] the list sorts by NAME and searches on NAME.
void TfrTabG::applyInitialOrder()
{
    if (m_sqlCmd.toUpper().contains(QLatin1String("ORDER BY"))) {
        m_sb->setEnabled(false);
        return;
    }
    m_sb->setEnabled(true);
    if (!m_openOrder.isEmpty() && m_cd->fieldIndex(m_openOrder) >= 0) {
        const int column = ColumnByName(m_openOrder);
        if (column >= 0) {
            GridTitleClick(column, false);
            return;
        }
    }
    const std::vector<GridColumnDef> columns = currentColumns();
    QString field;
    for (const GridColumnDef& c : columns)
        if (c.visible) {
            field = c.fieldName;
            break;
        }
    if (field.isEmpty() && !columns.empty())
        field = columns.back().fieldName;
    if (field.isEmpty())
        return;
    m_cd->setSort({RecordSortKey{field, false}});
    FillSearchBox({field});
}

// Returns true when the set was closed or was not open. It returns false only when the close
// itself aborted, which happens when the BeforeClose hook cannot write the pending updates.
bool TfrTabG::CloseDataset()
{
    if (!m_cd->isOpen())
        return true;
    commitOpenEditor();
    // A database let go of on purpose (detached, not lost: the program ends after a restore)
    // takes nothing any more: what was not written goes with the list, without a message; the
    // restored database is not its own.
    if (m_dbTyp == TDBTyp::tpIBx && m_database && !m_database->isConnected() && !m_database->isLost()) {
        m_cd->cancel();
        m_cd->cancelUpdates();
    }
    // An open edit row is posted. Abort or Error cancels that row (an Error is also shown), and
    // the close goes ahead either way.
    try {
        m_cd->post();
    } catch (const Abort&) {
        m_cd->cancel();
    } catch (const Error& e) {
        showError(e.message());
        m_cd->cancel();
    }
    // The layout is captured while the set is still open, since GetGridColumnDefs returns nothing
    // for a closed set.
    m_colDefs = GetGridColumnDefs();
    try {
        m_cd->close();
    } catch (const Abort&) {
        return false;
    }
    return true;
}

// Never refreshes a tpADO list. The reopen runs the hooks, so the layout, sort state and kept
// filters come back.
bool TfrTabG::Refresh()
{
    if (m_dbTyp == TDBTyp::tpADO)
        return false;
    if (!CloseDataset())
        return false;
    m_cd->open();
    m_grid->viewport()->update();
    return true;
}

// Only the SQL provider of a tpIBx list is touched here.
void TfrTabG::CDBeforeOpen()
{
    if (m_dbTyp == TDBTyp::tpIBx)
        if (auto* provider = dynamic_cast<SqlProvider*>(m_cd->provider()))
            // The same select keeps the values bound to it; another one starts without.
            if (provider->sql() != m_sqlCmd)
                provider->setSql(m_sqlCmd);
}

// An empty result also drops the kept filters, so they are not reapplied below.
void TfrTabG::CDAfterOpen()
{
    if (m_cd->rowCount() == 0) {
        m_isFiltered = false;
        m_filters.clear();
    }
    // Only the base table's own columns are written; joined and computed ones never. Titles
    // are the captions the forms show for the fields.
    for (int i = 0; i < m_cd->fieldCount(); ++i) {
        FieldDef def = m_cd->field(i);
        bool changed = false;
        // This applies only when a base table is named. A field not among its columns (compared
        // case-insensitively), such as a value joined from another table, becomes read-only.
        if (!m_tablename.isEmpty() && !m_editFields.contains(def.name, Qt::CaseInsensitive) && !def.readOnly) {
            def.readOnly = true;
            changed = true;
        }
        // A caption fills only an empty label; a label the field already has is kept.
        if (const QString title = ColumnTitleOf(m_tablename, def); def.displayLabel.isEmpty() && !title.isEmpty()) {
            def.displayLabel = title;
            changed = true;
        }
        if (changed)
            m_cd->setField(i, def);
    }
    setDefaultFormats();
    initSortState();
    // With a module name and a store, the user's stored layout for that module wins, and the
    // grid's current layout is used when none is stored. Without them, the layout kept from before
    // a Refresh is reused, or one is built.
    if (!m_modulname.isEmpty() && m_store) {
        const QString stored = m_store->read(m_username, m_modulname);
        m_colDefs = stored.isEmpty() ? GetGridColumnDefs() : stored;
    } else if (m_colDefs.isEmpty()) {
        m_colDefs = GetGridColumnDefs();
    }
    // A layout that cannot be applied has already been replaced by the default columns inside
    // SetGridColumnDefs; that replacement is what gets recorded.
    if (!SetGridColumnDefs(m_colDefs))
        m_colDefs = GetGridColumnDefs();
    updateCount();
    // The filters come back after the columns are in place, because they are found by field name.
    if (m_isFiltered)
        reapplyFilters();
}

// An Abort here keeps the set open. Afterwards the layout is read from the still-open grid and
// stored, and the header filters are kept for the next open.
void TfrTabG::CDBeforeClose()
{
    if (!ApplyPendingUpdates())
        throw Abort();  // the changes stay, with the data, until they can be written or are dropped
    if (m_cd->markCount() > 0)
        m_cd->clearMarks();
    m_colDefs = GetGridColumnDefs();
    storeLayout();
    keepFilters();
}

// Only fields that carry a filter are reset, so an unfiltered set sees no filter changes.
void TfrTabG::CDAfterClose()
{
    // The kept filters come back after the next open; the closed set forgets them until then.
    for (int i = 0; i < m_cd->fieldCount(); ++i)
        if (!m_cd->columnFilter(m_cd->field(i).name).isEmpty())
            m_cd->setColumnFilter(m_cd->field(i).name, QString());
}

// Writes nothing without a store, a module name or a layout; the layout is stored per user and
// module.
void TfrTabG::storeLayout()
{
    if (m_store && !m_modulname.isEmpty() && !m_colDefs.isEmpty())
        m_store->write(m_username, m_modulname, m_colDefs);
}

// Only a tpIBx list with a database gets a transaction, which the caller owns. Otherwise the
// result is null.
std::unique_ptr<db::Transaction> TfrTabG::GetTransaction()
{
    if (m_dbTyp != TDBTyp::tpIBx || !m_database)
        return nullptr;
    return std::make_unique<db::Transaction>(*m_database);
}

// Returns true when nothing was pending or everything was written. A read-only set only drops its
// edit row. m_changesKeptByUser is reset on each call, and its address goes to ApplyCDSUpdates.
bool TfrTabG::ApplyPendingUpdates()
{
    m_changesKeptByUser = false;
    if (!m_cd->isOpen())
        return true;
    commitOpenEditor();
    if (m_cd->isReadOnly()) {
        m_cd->cancel();
        return true;
    }
    if (!m_cd->isEditing() && !m_cd->hasChanges())
        return true;
    return ApplyCDSUpdates(m_cd.get(), &m_changesKeptByUser);
}

// Writes inside the caller's transaction: the edit row is posted, then the Resolver writes the
// cached changes to the base table. Nothing is written without a table name or changes, and errors
// propagate to the caller.
void TfrTabG::ApplyPendingUpdates(db::Transaction& transaction)
{
    if (!m_cd->isOpen() || m_cd->isReadOnly())
        return;
    commitOpenEditor();
    m_cd->post();
    if (m_tablename.isEmpty() || !m_cd->hasChanges())
        return;
    Resolver::applyUpdates(transaction, m_tablename, *m_cd);
}

void TfrTabG::commitOpenEditor()
{
    m_grid->commitOpenEditor();
}

// --- After a detail form --------------------------------------------------------------------------

bool TfrTabG::ApplyAndRefreshRow(const QString& keyField, const Value& key)
{
    // When the pending changes cannot be written, the row is not read again and the result is
    // false.
    if (!ApplyPendingUpdates())
        return false;
    return RefreshRow(keyField, key);
}

// The fast path needs a provider that can fetch one row and a set without unwritten changes.
// Otherwise, or when the one-row read fails, the whole list is read again while the marks and the
// position are kept.
bool TfrTabG::RefreshRow(const QString& keyField, const Value& key)
{
    if (!m_cd->isOpen())
        return false;
    const RecordProvider* provider = m_cd->provider();
    if (provider && provider->canFetchRow() && !m_cd->hasChanges()) {
        // Mostly the row a form just edited is the current one: no search through the list.
        const int field = m_cd->fieldIndex(keyField);
        // coerceValue converts the key to the field's type before comparing, so the current-row
        // check does not depend on the type the caller passed.
        const bool current = field >= 0 && m_cd->currentId() != 0
                          && m_cd->value(field) == coerceValue(key, m_cd->field(field).type);
        int row = current ? m_cd->currentRow() : -1;
        if (row < 0)
            row = m_cd->find({keyField}, {key});
        if (row < 0)
            return true;  // not in this list: nothing shown has changed
        m_cd->setCurrentRow(row);
        try {
            m_cd->reloadRowByKey(m_cd->currentId(), keyField);
            return true;
        } catch (const Error&) {
            // A select the database cannot wrap for one row: read everything below.
        }
    }
    return RefreshKeeping(keyField, key);
}

// The marks are carried over by key value, compared as text. For example, marks made on keys 7 and
// then 3 give order {"7":0, "3":1}. After the reload the matching rows are sorted by that position
// and marked 7 first, then 3. With no marked rows the scan loop does not run.
bool TfrTabG::RefreshKeeping(const QString& keyField, const Value& key)
{
    const int field = m_cd->fieldIndex(keyField);
    VarArray marked;
    if (field >= 0)
        for (RecordSet::RowId id : m_cd->marks())
            marked.push_back(m_cd->valueOf(id, field));
    if (!Refresh())
        return false;
    if (field < 0)
        return true;
    // One pass over the rows; the marks come back in the order they were made.
    QHash<QString, int> order;
    for (int i = 0; i < int(marked.size()); ++i)
        order.insert(marked[size_t(i)].toString(), i);
    std::vector<std::pair<int, RecordSet::RowId>> found;
    for (int row = 0; row < m_cd->rowCount() && !order.isEmpty(); ++row) {
        const auto it = order.constFind(m_cd->value(row, field).toString());
        if (it != order.constEnd())
            found.emplace_back(it.value(), m_cd->idAt(row));
    }
    std::sort(found.begin(), found.end());
    for (const auto& [position, id] : found)
        m_cd->setMarked(id, true);
    // The current row is then put back on the row that has the given key.
    m_cd->locate(keyField, key);
    return true;
}

// --- Layout ---------------------------------------------------------------------------------------

void TfrTabG::setDefaultFormats()
{
    // Only numeric fields get a format. A name in m_fieldFormats (stored in upper case) overrides
    // defaultDisplayFormat, and a field is rewritten only when its format changes.
    for (int i = 0; i < m_cd->fieldCount(); ++i) {
        FieldDef def = m_cd->field(i);
        const QString format =
            isNumericField(def) ? m_fieldFormats.value(def.name.toUpper(), defaultDisplayFormat(def)) : QString();
        if (!format.isEmpty() && def.displayFormat != format) {
            def.displayFormat = format;
            m_cd->setField(i, def);
        }
    }
}

// When the field names match the known ones in the same order and the set is sorted, the sort
// state and its markers stay. Any other field list starts a fresh state.
void TfrTabG::initSortState()
{
    QStringList names;
    for (int i = 0; i < m_cd->fieldCount(); ++i)
        names << m_cd->field(i).name;
    // Over a refresh the order stays, and so do its markers.
    QStringList known;
    for (const FieldSortEntry& f : m_sort.fields())
        known << f.name;
    if (known == names && !m_cd->sort().empty())
        return;
    m_sort.init(names);
}

int TfrTabG::ColumnByName(const QString& fieldName) const
{
    return m_model->columnOf(fieldName);
}

// Returns the columns in display order. A hidden column keeps its stored width, because the width
// is only read from visible sections; an out-of-range logical index is skipped.
std::vector<GridColumnDef> TfrTabG::currentColumns() const
{
    const QHeaderView* header = m_grid->horizontalHeader();
    const std::vector<GridColumnDef>& columns = m_model->columns();
    std::vector<GridColumnDef> result;
    result.reserve(columns.size());
    for (int visual = 0; visual < int(columns.size()); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical < 0 || logical >= int(columns.size()))
            continue;
        GridColumnDef c = columns[size_t(logical)];
        c.visible = !header->isSectionHidden(logical);
        if (c.visible)
            c.width = header->sectionSize(logical);
        result.push_back(std::move(c));
    }
    return result;
}

// Empty for a closed set. Columns whose field no longer exists are left out, and the row count is
// stored plus one.
QString TfrTabG::GetGridColumnDefs() const
{
    if (!m_cd->isOpen())
        return {};
    GridLayout layout;
    layout.rowCount = m_cd->rowCount() + 1;
    layout.fixedColumns = m_fixedColumns;
    for (const GridColumnDef& c : currentColumns())
        if (m_cd->fieldIndex(c.fieldName) >= 0)
            layout.columns.push_back(c);
    return encodeGridLayout(layout);
}

// The fixed column count is clamped to 0..6, so a stored 9 becomes 6. A layout that cannot be
// decoded falls back to default formats and columns and returns false.
bool TfrTabG::SetGridColumnDefs(const QString& coldefs)
{
    if (!m_cd->isOpen() || coldefs.isEmpty())
        return false;
    try {
        const GridLayout layout = decodeGridLayout(coldefs);
        m_fixedColumns = std::clamp(layout.fixedColumns, 0, 6);
        applyColumns(resolveColumns(layout, m_cd->fields()));
        return true;
    } catch (const Error&) {
        setDefaultFormats();
        DefaultColumns();
        return false;
    }
}

void TfrTabG::applyColumns(const std::vector<GridColumnDef>& columns)
{
    // Freezing is turned off while sections are moved and resized, and turned back on at the end.
    m_grid->setFrozenColumnCount(0);  // follows once, when the columns stand
    m_model->setColumns(columns);
    QHeaderView* header = m_grid->horizontalHeader();
    for (int i = 0; i < int(columns.size()); ++i) {
        // The sections are moved so that visual position i shows model column i, which makes the
        // list's order the display order.
        const int visual = header->visualIndex(i);
        if (visual != i)
            header->moveSection(visual, i);
    }
    for (int i = 0; i < int(columns.size()); ++i) {
        const GridColumnDef& c = columns[size_t(i)];
        header->setSectionHidden(i, !c.visible);
        // Every width is at least 8 pixels.
        header->resizeSection(i, std::max(c.width, 8));
    }
    FilterHeader* filters = m_grid->filterHeader();
    // The header filters are rebuilt from the filters the record set already holds for each field.
    filters->setFilterCount(int(columns.size()));
    for (int i = 0; i < int(columns.size()); ++i)
        filters->setFilterText(i, m_cd->columnFilter(columns[size_t(i)].fieldName));
    m_grid->setFrozenColumnCount(m_fixedColumns);
    syncViewToCurrent();
}

// Clamped to 0..6, as in SetGridColumnDefs.
void TfrTabG::setFixedColumns(int n)
{
    m_fixedColumns = std::clamp(n, 0, 6);
    m_grid->setFrozenColumnCount(m_fixedColumns);
}

// Builds the columns straight from the fields and records the resulting layout. Nothing happens
// for a closed set.
void TfrTabG::DefaultColumns()
{
    if (!m_cd->isOpen())
        return;
    applyColumns(listColumns(m_cd->fields()));
    m_colDefs = GetGridColumnDefs();
}

void TfrTabG::Rebuildgrid1Click()
{
    DefaultColumns();
}

// --- Filters ----------------------------------------------------------------------------------------

void TfrTabG::keepFilters()
{
    // Kept by field: the reopen lays the columns out as the user moved them.
    m_filters.clear();
    // Reads the header text of each model column through its field name.
    for (const GridColumnDef& c : m_model->columns()) {
        const QString text = m_grid->filterHeader()->filterText(m_model->columnOf(c.fieldName));
        if (!text.isEmpty())
            m_filters.append({c.fieldName, text});
    }
    m_isFiltered = !m_filters.isEmpty();
}

// All header texts are cleared first. A kept filter whose field is no longer a column is skipped;
// the others go to both the header and the record set.
void TfrTabG::reapplyFilters()
{
    for (int i = 0; i < m_grid->filterHeader()->filterCount(); ++i)
        m_grid->filterHeader()->setFilterText(i, QString());
    for (const auto& [field, text] : std::as_const(m_filters)) {
        const int column = ColumnByName(field);
        if (column < 0)
            continue;
        m_grid->filterHeader()->setFilterText(column, text);
        m_cd->setColumnFilter(field, text);
    }
}

// The record set takes the filter first. The header text is set only when that succeeds, and an
// Error is shown instead.
void TfrTabG::GridFilterApply(int column, const QString& text)
{
    const int field = m_model->fieldOf(column);
    if (field < 0 || !m_cd->isOpen())
        return;
    try {
        m_cd->setColumnFilter(m_cd->field(field).name, text);
    } catch (const Error& e) {
        showError(e.message());
        return;
    }
    m_grid->filterHeader()->setFilterText(column, text);
}

// Header texts and kept filters are cleared even for a closed set. The dialog conditions of
// NavFilterClick are a separate filter and stay.
void TfrTabG::Clear_GridFilter()
{
    for (int i = 0; i < m_grid->filterHeader()->filterCount(); ++i)
        m_grid->filterHeader()->setFilterText(i, QString());
    m_filters.clear();
    m_isFiltered = false;
    if (!m_cd->isOpen())
        return;
    for (int i = 0; i < m_cd->fieldCount(); ++i)
        if (!m_cd->columnFilter(m_cd->field(i).name).isEmpty())
            m_cd->setColumnFilter(m_cd->field(i).name, QString());
}

// After the dialog, the header colour shows whether dialog conditions are active: yellow when
// there are any.
void TfrTabG::NavFilterClick()
{
    if (!m_cd->isOpen())
        return;
    m_grid->filterHeader()->setFilterColor(toQColor(0xBBFFFC));
    GridFilterDialog dialog(currentColumns(), m_conditions, this);
    if (dialog.exec() == QDialog::Accepted)
        setFilterConditions(dialog.conditions());
    m_grid->filterHeader()->setFilterColor(m_conditions.empty() ? toQColor(0xBBFFFC) : QColor(Qt::yellow));
}

// The conditions are kept for the next dialog and replace the set's row filter with a wildcard
// filter.
void TfrTabG::setFilterConditions(const FilterConditions& conditions)
{
    m_conditions = conditions;
    m_cd->setFilter(makeWildcardFilter(*m_cd, conditions));
}

// --- Sorting and searching ------------------------------------------------------------------------

void TfrTabG::GridTitleClick(int column, bool shift)
{
    // The open editor is committed before the sort changes. Blob and byte fields are not sortable.
    // Repaints are held back during the re-sort, and an Error restores them and shows the message.
    if (!m_cd->isOpen())
        return;
    commitOpenEditor();
    if (m_sort.isEmpty())
        initSortState();
    m_sb->setEnabled(true);
    const int field = m_model->fieldOf(column);
    if (field < 0)
        return;
    const FieldDef& def = m_cd->field(field);
    if (def.isBlob() || def.type == Value::Type::Bytes)
        return;
    m_grid->setUpdatesEnabled(false);
    try {
        m_sort.click(def.name, shift);
        m_cd->setSort(m_sort.keys());
    } catch (const Error& e) {
        m_grid->setUpdatesEnabled(true);
        showError(e.message());
        return;
    }
    // The search box is refilled for the sorted fields, and the model is given the sort state
    // again so that the title markers follow.
    FillSearchBox(splitFieldList(m_sort.indexFields()));
    m_model->setSortState(&m_sort);
    m_grid->setUpdatesEnabled(true);
}

// The field list is kept joined with ';'. The entries are emptied and built only on the next
// focus, click or key; an empty list leaves the box without entries.
void TfrTabG::FillSearchBox(const QStringList& fields)
{
    m_sbFeldliste = fields.join(QLatin1Char(';'));
    auto* list = static_cast<QStringListModel*>(m_sb->model());
    list->setStringList({});
    m_sb->setCurrentIndex(-1);
    m_sb->clearEditText();
    m_sbStale = !fields.isEmpty();
}

// A const method that rebuilds the entries when they are stale, keeping the text the user has
// already typed.
void TfrTabG::ensureSearchEntries() const
{
    if (!m_sbStale)
        return;
    m_sbStale = false;
    const QString typed = m_sb->currentText();
    auto* list = static_cast<QStringListModel*>(m_sb->model());
    list->setStringList(buildSearchEntries(*m_cd, splitFieldList(m_sbFeldliste)));
    m_sb->setCurrentIndex(-1);
    m_sb->setEditText(typed);
}

// Callers get the box with up-to-date entries.
QComboBox* TfrTabG::SB() const
{
    ensureSearchEntries();
    return m_sb;
}

// Events are never consumed. Focus, mouse, key and input-method events on the box or its line edit
// build the entries first.
bool TfrTabG::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_sb || watched == m_sb->lineEdit()) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::InputMethod:
            ensureSearchEntries();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Locates the row for the entry over the current search fields. An Error is shown and gives false.
bool TfrTabG::SBClick(const QString& entry)
{
    try {
        return locateSearchEntry(*m_cd, splitFieldList(m_sbFeldliste), entry);
    } catch (const Error& e) {
        showError(e.message());
        return false;
    }
}

// --- Current row ------------------------------------------------------------------------------------

void TfrTabG::syncViewToCurrent()
{
    // m_syncing stops the view's currentChanged from moving the record set back. The column is
    // kept, moving right past hidden ones but no further than the last column: with column 2
    // hidden and 3 visible, column 3 is chosen.
    if (m_syncing)
        return;
    const int row = m_cd->isOpen() ? m_cd->currentRow() : -1;
    const QModelIndex now = m_grid->currentIndex();
    if (row < 0 || m_model->columnCount() == 0 || (now.isValid() && now.row() == row))
        return;
    int column = now.isValid() ? now.column() : 0;
    while (column < m_model->columnCount() - 1 && m_grid->isColumnHidden(column))
        ++column;
    m_syncing = true;
    m_grid->setCurrentIndex(m_model->index(row, column));
    m_syncing = false;
}

void TfrTabG::onViewCurrentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // When the record set refuses the move, through an Abort or an Error, the view's cell goes
    // back to the previous one under the same guard.
    if (m_syncing || !current.isValid() || !m_cd->isOpen() || m_cd->idAt(current.row()) == m_cd->currentId())
        return;
    try {
        m_cd->setCurrentRow(current.row());
    } catch (const Abort&) {
    } catch (const Error& e) {
        showError(e.message());
    }
    if (m_cd->idAt(current.row()) != m_cd->currentId()) {
        m_syncing = true;
        m_grid->setCurrentIndex(previous);
        m_syncing = false;
    }
}

// German grouping, so 12345 shows as "12.345". heldRowCount counts the rows held, not the filtered
// rows.
void TfrTabG::updateCount()
{
    m_lCount->setText(QLocale(QLocale::German, QLocale::Germany).toString(m_cd->heldRowCount()));
}

// --- Buttons and menus ------------------------------------------------------------------------------

QToolButton* TfrTabG::setupUB(int n, const QString& caption, const QString& hint, std::function<void()> click,
                              QMenu* menu)
{
    // n runs from 1 to 10. at() checks the index of the handler slot. With DelayedPopup, a click
    // runs the handler and a held press opens the menu.
    QToolButton* b = UB(n);
    b->setText(caption);
    b->setToolTip(hint);
    b->setMenu(menu);
    b->setPopupMode(QToolButton::DelayedPopup);
    m_ubHandlers.at(size_t(n - 1)) = std::move(click);
    b->show();
    return b;
}

// Pops the menu just below the button. It returns false when the button has no menu.
bool TfrTabG::UbtClick(QToolButton* button)
{
    if (!button || !button->menu())
        return false;
    button->menu()->popup(button->mapToGlobal(QPoint(0, button->height())));
    return true;
}

// Items are checkable and carry the tag as data. An item without a click handler gets no
// connection here. Adding any item shows the button.
QAction* TfrTabG::addMenuItem(QMenu* menu, QToolButton* button, const QString& text, const QString& hint,
                              std::function<void()> click, int tag)
{
    QAction* a = menu->addAction(text);
    a->setToolTip(hint);
    a->setStatusTip(hint);
    a->setData(tag);
    a->setCheckable(true);
    if (click)
        connect(a, &QAction::triggered, this, [this, click = std::move(click)] {
            try {
                click();
            } catch (const Abort&) {
            } catch (const Error& e) {
                showError(e.message());
            }
        });
    button->show();
    return a;
}

// deleteLater hands the deletion to the event loop, so clearing from inside an item's own handler
// does not delete the action while it runs.
void TfrTabG::clearMenu(QMenu* menu, QToolButton* button)
{
    for (QAction* a : menu->actions()) {
        a->disconnect();
        menu->removeAction(a);
        a->deleteLater();
    }
    button->hide();
}

QAction* TfrTabG::AddPrintMenuItem(const QString& MenuText, const QString& MenuHint, std::function<void()> ClickEvent,
                                   int tag)
{
    return addMenuItem(m_prntMenu, m_btPrint, MenuText, MenuHint, std::move(ClickEvent), tag);
}

void TfrTabG::PrintMenuClear()
{
    clearMenu(m_prntMenu, m_btPrint);
}

QAction* TfrTabG::AddFMenuItem(const QString& MenuText, const QString& MenuHint, std::function<void()> ClickEvent,
                               int tag)
{
    return addMenuItem(m_fMenu, m_btFunc, MenuText, MenuHint, std::move(ClickEvent), tag);
}

void TfrTabG::FMenuClear()
{
    clearMenu(m_fMenu, m_btFunc);
}

// --- Marks --------------------------------------------------------------------------------------------

void TfrTabG::btSAllClick()
{
    m_cd->markAll();
}

// An anchor of 0 matches no row, so markRange starts from the current row after this.
void TfrTabG::btClearAllClick()
{
    m_cd->clearMarks();
    m_markAnchor = 0;
}

// Id 0 means no row. The toggled row becomes the anchor for markRange.
void TfrTabG::toggleMark(int row)
{
    const RecordSet::RowId id = m_cd->idAt(row);
    if (id == 0)
        return;
    m_cd->setMarked(id, !m_cd->isMarked(id));
    m_markAnchor = id;
}

// Marks every row from the anchor (or the current row, or row 0) to the clicked row, both ends
// included: anchor row 3 and a click on row 7 mark rows 3 to 7. It never unmarks.
void TfrTabG::markRange(int row)
{
    int from = m_cd->rowOf(m_markAnchor);
    if (from < 0)
        from = std::max(m_cd->currentRow(), 0);
    const int lo = std::min(from, row);
    const int hi = std::max(from, row);
    for (int r = lo; r <= hi; ++r)
        m_cd->setMarked(m_cd->idAt(r), true);
}

std::vector<RecordSet::RowId> TfrTabG::markedRows() const
{
    return m_cd->marks();
}

// Empty when the field is unknown; otherwise the keys come in the order of the marks.
QList<qint64> TfrTabG::markedKeys(const QString& keyField) const
{
    QList<qint64> keys;
    const int field = m_cd->fieldIndex(keyField);
    if (field < 0)
        return keys;
    for (RecordSet::RowId id : m_cd->marks())
        keys << m_cd->valueOf(id, field).toInt64();
    return keys;
}

// m_deleteCheck sees the marked ids, or the current id when nothing is marked, and can veto the
// delete. Without marks the current row is deleted after a confirm. With marks, each marked row
// still present is visited and deleted, and the marks are then cleared.
void TfrTabG::NavigatorDeleteRecord()
{
    if (!m_cd->isOpen() || m_cd->isReadOnly())
        return;
    try {
        const std::vector<RecordSet::RowId> marks = m_cd->marks();
        if (m_deleteCheck && (!marks.empty() || m_cd->currentRow() >= 0)
            && !m_deleteCheck(marks.empty() ? std::vector<RecordSet::RowId>{m_cd->currentId()} : marks))
            return;
        if (marks.empty()) {
            if (m_cd->currentRow() >= 0 && prompter().confirm(QStringLiteral("Datensatz löschen?"), {}, true))
                m_cd->deleteRow();
            return;
        }
        // "Nein" deletes nothing: a user who declines a delete question expects no row gone.
        if (prompter().confirm(QStringLiteral("Alle markierten Zeilen löschen ?"), {}, true)) {
            for (RecordSet::RowId id : marks)
                if (m_cd->gotoId(id))
                    m_cd->deleteRow();
            m_cd->clearMarks();
        }
    } catch (const Abort&) {
    } catch (const Error& e) {
        showError(e.message());
    }
}

// --- Colours ------------------------------------------------------------------------------------------

void TfrTabG::setCellParamsHandler(CellParamsHandler handler)
{
    // The viewport is repainted so that the new cell colours show at once.
    m_model->setCellHandler(std::move(handler));
    m_grid->viewport()->update();
}

CellColors TfrTabG::GridGetCellParams(int row, int column) const
{
    return m_model->cellColors(row, column);
}

void TfrTabG::setColors(const GridColors& colors)
{
    // completed() fills in missing values before the model, palette and fonts take them.
    m_colors = colors.completed();
    m_model->setColors(m_colors);
    QPalette palette = m_grid->palette();
    palette.setColor(QPalette::Highlight, toQColor(m_colors.markColor));
    palette.setColor(QPalette::HighlightedText, highlightedTextOn(toQColor(m_colors.markColor)));
    m_grid->setPalette(palette);
    QFont font = m_grid->font();
    font.setPointSize(m_colors.fontSize);
    m_grid->setFont(font);
    m_grid->horizontalHeader()->setFont(font);
}

// --- Dialogs -----------------------------------------------------------------------------------------

void TfrTabG::GridSetupGrid()
{
    // The properties dialog works on the frame itself; only an accepted dialog records the new
    // layout.
    if (!m_cd->isOpen())
        return;
    TfGridProperties dialog(*this, this);
    if (dialog.exec() == QDialog::Accepted)
        m_colDefs = GetGridColumnDefs();
}

void TfrTabG::NavExportClick()
{
    if (!m_cd->isOpen())
        return;
    // The dialog proposes a file name from the base table name.
    TfmyExport2 dialog(*this, this);
    dialog.setFilename(m_tablename);
    dialog.exec();
}

} // namespace qel
