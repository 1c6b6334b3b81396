/*
 * A modal dialog with one tab per database: main, bookkeeping, objects and user. Choosing a tab
 * lists that database's accessible tables, and a double click opens one in the TfrTabG grid for
 * editing. The grid's three user buttons write the data, run the index procedure on the main
 * database and open TfSkriptEngine on the chosen database. m_database holds the current tab's
 * database or null. Switching tabs, writing, running a script and closing each call CloseDataset
 * first and stop when it returns false.
 */
#include "shell/ui/tools/TfTabAccess.h"

#include "shell/tools/TableAccess.h"
#include "shell/ui/tools/TfSkriptEngine.h"
#include "shell/ui/tools/TfTextEditor.h"

#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace qel {

TfTabAccess::TfTabAccess(const ToolsEnvironment& env, QWidget* parent) : QDialog(parent), m_env(env)
{
    setObjectName(QStringLiteral("fTabAccess"));
    setWindowTitle(QStringLiteral("Service: Direkter Tabellenzugriff"));
    resize(1000, 640);
    // The tab order has to match the Target values 0 to 3, because chooseDatabase casts the tab
    // index to Target.
    m_tabs = new QTabBar(this);
    for (const QString& caption : {QStringLiteral("Stammdatenbank"), QStringLiteral("FIBU-Datenbank"),
                                   QStringLiteral("Objekt-Datenbank"), QStringLiteral("User-Datenbank")})
        m_tabs->addTab(caption);
    m_tables = new QListWidget(this);
    m_grid = new TfrTabG(this);
    m_grid->setLayoutStore(env.layouts);
    // The user buttons are numbered 1 to 3, and each one calls back into this dialog.
    m_grid->setupUB(1, QStringLiteral("Daten in Datenbank schreiben"), QStringLiteral("Daten in Datenbank schreiben"),
                    [this] { writeData(); });
    m_grid->setupUB(2, QStringLiteral("Indexdateien aktivieren"), QStringLiteral("Indexdateien aktivieren"),
                    [this] { activateIndices(); });
    m_grid->setupUB(3, QStringLiteral("Skript ausführen"), QStringLiteral("Skript ausführen"), [this] { runScript(); });

    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel(QStringLiteral("Tabellen"), left));
    leftLayout->addWidget(m_tables, 1);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(left);
    split->addWidget(m_grid);
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(split, 1);

    connect(m_tabs, &QTabBar::currentChanged, this, &TfTabAccess::chooseDatabase);
    connect(m_tables, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        try {
            // An Abort ends the open silently, while an Error is shown as a message.
            openTable(item->text());
        } catch (const Abort&) {
        } catch (const Error& e) {
            prompter().error(e.message());
        }
    });
    // The tabs were added before the connection was made, so this call loads the first tab's
    // tables.
    chooseDatabase(0);
}

TfTabAccess::~TfTabAccess() = default;

void TfTabAccess::chooseDatabase(int tab)
{
    // When the grid will not close, the tab bar has already moved, but the list and m_database
    // stay those of the previous tab.
    if (!m_grid->CloseDataset())
        return;
    m_tables->clear();
    // The database is cleared first, so a tab index outside Target leaves it null.
    m_database = nullptr;
    switch (Target(tab)) {
    case Target::Main: m_database = &m_env.dm->IB(); break;
    case Target::Bookkeeping: m_database = m_env.bookkeeping.connected(); break;
    case Target::Objects: m_database = &m_env.dm->ODB(); break;
    case Target::User: m_database = &m_env.dm->UDB(); break;
    }
    // For an unavailable or closed database the list stays empty, and double clicks do nothing.
    if (!m_database || !m_database->isConnected())
        return;
    try {
        // If listing fails, the error is shown and the width is still computed from whatever the
        // list holds.
        m_tables->addItems(AccessibleTables(*m_database));
    } catch (const Error& e) {
        prompter().error(e.message());
    }
    // The names must be readable in full: the grid beside the list keeps the rest of the width.
    const int names = m_tables->sizeHintForColumn(0) + 2 * m_tables->frameWidth()
                      + m_tables->verticalScrollBar()->sizeHint().width();
    // Taking the maximum lets the list only grow across tab switches, so it never narrows.
    m_tables->setMinimumWidth(std::max(m_tables->minimumWidth(), names));
}

void TfTabAccess::openTable(const QString& table)
{
    if (!m_database)
        return;
    // Without an application state the grid opens with an empty user name.
    const QString user = m_env.state ? m_env.state->CurrentUser : QString();
    m_grid->OpenIB(TableAccessSql(*m_database, table), table, TableAccessModule(table), user, *m_database);
}

bool TfTabAccess::writeData()
{
    if (!m_grid->CloseDataset())
        return false;
    // After closing, the grid is given no columns, so it shows nothing until a table is opened
    // again.
    m_grid->model()->setColumns({});
    return true;
}

void TfTabAccess::activateIndices()
{
    WaitCursor wait;
    // The indices are always those of the main database, whatever tab is chosen.
    ExecuteIBSQL(m_env.dm->IB(), QStringLiteral("execute Procedure P_SET_ALL_INDICES"));
}

void TfTabAccess::runScript()
{
    // The script may change the table shown: the grid is emptied whole, as after writing.
    if (!writeData())
        return;
    // The engine gets the current tab's database, which may be null, and is destroyed when exec
    // returns.
    TfSkriptEngine engine(m_database, SqlScriptFolder(m_env), this);
    engine.exec();
}

void TfTabAccess::reject()
{
    // Closing is refused while the grid's data will not close.
    if (!m_grid->CloseDataset())
        return;
    QDialog::reject();
}

void ShowTableAccess(const ToolsEnvironment& env, QWidget* parent)
{
    TfTabAccess dialog(env, parent);
    dialog.exec();
}

} // namespace qel
