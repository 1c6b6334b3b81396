/*
 * Lists the rows of T_VERBAND in the list window's frame and sends opening, inserting, emptying
 * and importing through the federation form and database transactions. The constructor sets up the
 * frame's buttons and function menu and routes the navigator's insert to NewFederation. It then
 * opens the list and ties the current ID_VB to the application state. Every action that writes
 * first applies the grid's pending updates and stops when that fails. Afterwards it reads again
 * either the affected row or the whole list, keeping the key current.
 */
#include "federation_clubs/ui/TfVerbandTab.h"

#include "federation_clubs/FederationImport.h"
#include "federation_clubs/ui/FederationWindows.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/data/InsuranceDatabase.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"

#include <QAction>
#include <QMenu>

namespace qel {

namespace {

const QString kIdVb = QStringLiteral("ID_VB");

} // namespace

TfVerbandTab::TfVerbandTab(AppContext& context, QWidget* parent)
    : ListWindow(context, QStringLiteral("Verbände"), QStringLiteral("TfVerbandTab"), FormKey, parent)
{
    m_frame->setLayoutStore(&context.layouts());
    m_frame->setupUB(1, QStringLiteral("Alle"), QStringLiteral("Alle Verbände"), [this] { Reload(); });
    m_functions = new QMenu(this);
    QMenu* import = m_functions->addMenu(QStringLiteral("Import ..."));
    import->addAction(QStringLiteral("Leeren"), this, &TfVerbandTab::Clear);
    import->addAction(QStringLiteral("Verbände"), this, &TfVerbandTab::Import);
    m_frame->setupUB(3, QStringLiteral("Funktionen"), QStringLiteral("Funktionen"), {}, m_functions);

    // The frame's edit request, such as a double click, opens the federation form for the current
    // row instead of editing cells.
    m_frame->setEditedByForm([this] { OpenFederation(); });
    // The navigator's insert: the row is written with its key first, then the form fills it.
    connect(m_frame->navigatorAction(QStringLiteral("insert")), &QAction::triggered, this, [this] {
        RecordSet& set = m_frame->CD();
        // A row the grid left in insert state is discarded, because NewFederation writes the new
        // row itself and then reloads the list.
        if (set.state() == RecordSet::State::Insert)
            set.cancel();
        NewFederation();
    });
    openList();
    keepCurrentKey(kIdVb, &AppState::pID_VB);
    placeAndScale();
}

TfVerbandTab::~TfVerbandTab() = default;

void TfVerbandTab::openList()
{
    // An Abort ends the attempt without a message, and any other Error is shown.
    try {
        m_frame->OpenIB(QStringLiteral("select * from T_VERBAND"), QStringLiteral("T_VERBAND"), FormKey,
                        m_context.state().CurrentUser, m_context.mainDatabase());
    } catch (const Abort&) {
    } catch (const Error& e) {
        m_context.prompter().error(e.message());
    }
}

int TfVerbandTab::currentKey() const
{
    const RecordSet& set = m_frame->CD();
    // 0 stands for "no row", either a closed set or no current row. Callers such as OpenFederation
    // treat keys of 0 or below as nothing to open.
    if (!set.isOpen() || set.currentRow() < 0)
        return 0;
    return set.value(kIdVb).toInt();
}

void TfVerbandTab::clubSynchro(int)
{
    Reload();
}

void TfVerbandTab::Reload()
{
    // Before the list is open there is nothing to reload, so a club synchronisation does nothing
    // then.
    if (!m_frame->CD().isOpen())
        return;
    WaitCursor wait;
    m_frame->RefreshKeeping(kIdVb, currentKey());
}

void TfVerbandTab::OpenFederation()
{
    const int idVb = currentKey();
    if (idVb <= 0)
        return;
    // Edits still pending in the grid are written before the form reads the row; if writing them
    // fails, no form opens.
    if (!m_frame->ApplyPendingUpdates())
        return;
    OpenFederationForm(m_context, idVb, formRunner);
    // After the form closes, whatever its result, only this row is read again.
    m_frame->RefreshRow(kIdVb, idVb);
}

void TfVerbandTab::NewFederation()
{
    if (!m_frame->ApplyPendingUpdates())
        return;
    int idVb = 0;
    const bool written = UnitOfWork::runReported(m_context.mainDatabase(), [&](db::Transaction& t) {
        // Key 1 is the federation in use; it is made by the federation form itself.
        db::Statement draw(t, QStringLiteral("select ID from P_GETNEXT_ID_VB"));
        // Keys are drawn until one is not 1. For example, drawing 1 and then 7 inserts row 7.
        do {
            db::ResultSet rows = draw.open();
            // A procedure that returns no row fails the whole unit of work, and runReported shows
            // the message.
            if (!rows.next())
                throw Error(QStringLiteral("Es konnte kein neuer Schlüssel für einen Verband gezogen werden."));
            idVb = rows.value(0).toInt();
        } while (idVb == 1);
        // Only the key and STPFLICHT = 'N' are written here; the form fills in the rest.
        db::Statement insert(t, QStringLiteral("insert into T_VERBAND (ID_VB, STPFLICHT) values (?, 'N')"));
        insert.execute({Value(idVb)});
    }, m_context.prompter());
    if (!written)
        return;
    // The list is reread with the new key current, so that the form and the later row refresh find
    // it.
    m_frame->RefreshKeeping(kIdVb, idVb);
    OpenFederationForm(m_context, idVb, formRunner);
    m_frame->RefreshRow(kIdVb, idVb);
}

void TfVerbandTab::Clear()
{
    if (!m_context.prompter().confirm(QStringLiteral("Alle Verbände außer dem eigenen Verband (ID_VB 1) löschen?"),
                                      QString(), true))
        return;
    if (!m_frame->ApplyPendingUpdates())
        return;
    // All rows are deleted in one transaction, and the list is refreshed only when it succeeded.
    if (UnitOfWork::runReported(m_context.mainDatabase(), [](db::Transaction& t) { ClearFederations(t); },
                                m_context.prompter()))
        m_frame->Refresh();
}

void TfVerbandTab::Import()
{
    if (!m_frame->ApplyPendingUpdates())
        return;
    const AppState& state = m_context.state();
    // The source file is derived from the settings, the configured paths and the
    // embedded-connection mode.
    const QString file = InsuranceDbFile(m_context.settings(), state.paths, state.conn.embedmode);
    std::vector<FederationRow> rows;
    // The whole source is read before anything is written: a source that cannot be read
    // leaves the table as it was.
    const bool read = runGuarded([&] {
        WaitCursor wait;
        rows = FederationRowsFromSource(ReadMdbTable(file, kFederationSourceTable, mdbExport));
    }, m_context.prompter());
    if (!read)
        return;
    FederationImportResult result;
    const bool written = UnitOfWork::runReported(m_context.mainDatabase(), [&](db::Transaction& t) {
        // The result counts the added rows and tells whether the own federation's address was
        // taken over.
        result = ImportFederations(t, rows);
    }, m_context.prompter());
    if (!written)
        return;
    m_frame->Refresh();
    // For example, 12 added rows show "12 Verbände wurden importiert.", and the note on key 1 is
    // appended when ownUpdated is set.
    QString text = QStringLiteral("%1 Verbände wurden importiert.").arg(result.added);
    if (result.ownUpdated)
        text += QStringLiteral("\nDie Anschrift des eigenen Verbandes (ID_VB 1) wurde aus der Quelle übernommen.");
    m_context.prompter().information(text);
}

} // namespace qel
