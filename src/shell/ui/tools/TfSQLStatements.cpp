/*
 * Lists stored SQL statements in a grid, filtered by edition and database, and opens the statement
 * mask to edit them. The five filter buttons set m_edition or m_database, update their checked
 * state through updateButtons and reload the list through loadList; each action is passed to
 * runGuarded. A row added through the navigator gets its defaults in an AfterInsert hook, which
 * sets m_newPending so that the insert action's handler opens the mask. editStatement runs the
 * mask, closes the dataset so the row is written, reloads the list and finds the row again by its
 * ID.
 */
#include "shell/ui/tools/TfSQLStatements.h"

#include "shell/tools/MaintenanceCommands.h"
#include "shell/ui/tools/TfSQLMask.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include <QAction>
#include <QToolButton>
#include <QVBoxLayout>

namespace qel {

namespace {

const QString Table = QStringLiteral("T_SQL_STATEMENTS");
const QString Module = QStringLiteral("SQL_STATEMENTS");

} // namespace

TfSQLStatements::TfSQLStatements(const ToolsEnvironment& env, QWidget* parent) : QWidget(parent), m_env(env)
{
    setObjectName(QStringLiteral("fSQLStatements"));
    setWindowTitle(QStringLiteral("SQL-Statements"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 520);

    m_grid = new TfrTabG(this);
    m_grid->setLayoutStore(env.layouts);
    // The grid itself is not editable; rows change only through the mask.
    m_grid->model()->setEditable(false);
    // Without application state, the caption of button 4 names an empty file.
    const QString mainFile = env.state ? env.state->conn.DBFileName : QString();
    m_grid->setupUB(1, QStringLiteral("A"), QStringLiteral("Alle Statements anzeigen"),
                    [this] { runGuarded([this] { setEdition(StatementEdition::All); }); });
    m_grid->setupUB(2, QStringLiteral("VE"), QStringLiteral("Nur Statements für Vereinsversion anzeigen"),
                    [this] { runGuarded([this] { setEdition(StatementEdition::Club); }); });
    m_grid->setupUB(3, QStringLiteral("VB"), QStringLiteral("Nur Statements für Verbandsversion anzeigen"),
                    [this] { runGuarded([this] { setEdition(StatementEdition::Federation); }); });
    m_grid->setupUB(4, QStringLiteral("S"), QStringLiteral("Statements für die Datenbank %1").arg(mainFile),
                    [this] { runGuarded([this] { setDatabaseFilter(StatementDatabase::Main); }); });
    m_grid->setupUB(5, QStringLiteral("F"), QStringLiteral("Fibu-Datenbank"),
                    [this] { runGuarded([this] { setDatabaseFilter(StatementDatabase::Bookkeeping); }); });
    // Checkable buttons let updateButtons mark the active filters: one edition button and one
    // database button at a time.
    for (int i = 1; i <= 5; ++i)
        m_grid->UB(i)->setCheckable(true);

    m_okCancel = new TfrmOkCancel(this);
    m_okCancel->showAdditional(QStringLiteral("Vorgaben laden"));
    connect(m_okCancel, &TfrmOkCancel::additionalClicked, this, [this] { runGuarded([this] { loadTemplates(); }); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_okCancel);

    // A row the navigator adds gets its defaults; the dialog follows once the row stands.
    m_grid->CD().addHook(RecordSet::Event::AfterInsert, [this](RecordSet& set) {
        // The defaults depend on the federation flag, which is false when there is no state.
        SetNewStatementDefaults(set, m_env.dm->IB(), m_env.state && m_env.state->vVerband);
        m_newPending = true;
    });
    if (QAction* insert = m_grid->navigatorAction(QStringLiteral("insert")))
        connect(insert, &QAction::triggered, this, [this] {
            // The mask opens only when the AfterInsert hook has marked a new row.
            if (m_newPending)
                runGuarded([this] { editStatement(); });
        });
    m_grid->setEditedByForm([this] { runGuarded([this] { editStatement(); }); });

    // The buttons are checked before the first load, so they show the initial filter even if
    // loading fails.
    updateButtons();
    runGuarded([this] { loadList(); });
}

TfSQLStatements::~TfSQLStatements() = default;

QToolButton* TfSQLStatements::button(const QString& caption) const
{
    // Searches user buttons 1 to 10 by their text and returns the first match, or null if there is
    // none.
    for (int i = 1; i <= 10; ++i)
        if (m_grid->UB(i)->text() == caption)
            return m_grid->UB(i);
    return nullptr;
}

void TfSQLStatements::updateButtons()
{
    m_grid->UB(1)->setChecked(m_edition == StatementEdition::All);
    m_grid->UB(2)->setChecked(m_edition == StatementEdition::Club);
    m_grid->UB(3)->setChecked(m_edition == StatementEdition::Federation);
    m_grid->UB(4)->setChecked(m_database == StatementDatabase::Main);
    m_grid->UB(5)->setChecked(m_database == StatementDatabase::Bookkeeping);
}

void TfSQLStatements::loadList()
{
    const QString user = m_env.state ? m_env.state->CurrentUser : QString();
    m_grid->OpenIB(SqlStatementListSql(m_edition, m_database), Table, Module, user, m_env.dm->IB());
}

void TfSQLStatements::setEdition(StatementEdition edition)
{
    m_edition = edition;
    updateButtons();
    loadList();
}

bool TfSQLStatements::setDatabaseFilter(StatementDatabase database)
{
    // Example: pressing F without a bookkeeping connection leaves m_database at Main, and
    // updateButtons unchecks F again after the click toggled it.
    if (database == StatementDatabase::Bookkeeping && !m_env.bookkeeping.connected()) {
        updateButtons();
        return false;
    }
    m_database = database;
    updateButtons();
    loadList();
    return true;
}

int TfSQLStatements::runMask()
{
    TfSQLMask mask(m_grid->CD(), m_env, this);
    // A set runner replaces exec; both return the dialog result, which editStatement does not use.
    return m_runMask ? m_runMask(mask) : mask.exec();
}

void TfSQLStatements::newStatement()
{
    RecordSet& set = m_grid->CD();
    // A closed set gets no new row.
    if (!set.isOpen())
        return;
    set.append(); // the hook sets the defaults
    editStatement();
}

void TfSQLStatements::editStatement()
{
    // Clearing the flag first stops a later insert action from reopening the mask for this row.
    m_newPending = false;
    RecordSet& set = m_grid->CD();
    if (!set.isOpen() || set.currentRow() < 0)
        return;
    runMask();
    // The ID is read before the dataset closes, so the row can be found after the reload; a row
    // without an ID is not searched for.
    const Value id = set.value(QStringLiteral("ID"));
    // Closing writes the edited row; then the list shows it as stored.
    if (!m_grid->CloseDataset())
        return;
    loadList();
    if (!id.isEmpty())
        m_grid->CD().locate(QStringLiteral("ID"), id);
}

void TfSQLStatements::loadTemplates()
{
    // Templates are loaded only after the open dataset has closed; a failed close stops here.
    if (!m_grid->CloseDataset())
        return;
    try {
        FillFromTemplate(TemplateData::SqlStatements, m_env);
    } catch (...) {
        // On failure the list is reloaded before the error is passed on, so the grid is not left
        // closed.
        loadList();
        throw;
    }
    loadList();
}

} // namespace qel
