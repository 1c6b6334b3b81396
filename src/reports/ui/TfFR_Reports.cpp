/*
 * A list window over the table T_FR_REPORTS, with buttons and menu items to edit, insert and copy
 * reports, import and export marked definitions as files, refill the table from a template
 * database and renumber the keys. The edit, insert, copy and last-report paths all end in
 * runDialog. runDialog opens TfFR_ReportMask on the grid's current row, applies pending updates
 * when the dialog is accepted, and afterwards returns the cursor to the row by its ID_REP key.
 * Operations on the whole table close the dataset first and reopen the list afterwards, while
 * operations on rows apply pending updates first. leaving() stores the current key as the user's
 * LAST_REP_ID, which gotoLastReport reads back.
 */
#include "reports/ui/TfFR_Reports.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/data/UserValues.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/maintenance/TemplateCopy.h"
#include "foundation/sql/SqlHelpers.h"
#include "reports/ReportStore.h"
#include "reports/TQELR.h"
#include "reports/ui/TfFR_ReportMask.h"

#include <QFileInfo>
#include <QToolButton>

namespace qel {

namespace {
const QString FormKey = QStringLiteral("FREPORTSK");
const QString ListSql = QStringLiteral("select * from T_FR_REPORTS");
// Every lookup, relocation and marked-row query goes by this key column.
const QString Key = QStringLiteral("ID_REP");
} // namespace

TfFR_Reports::TfFR_Reports(AppContext& context, QWidget* parent)
    : ListWindow(context, QStringLiteral("QEL Reportdefinitionen"), QString(), FormKey, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_frame->setLayoutStore(&context.layouts());
    m_frame->setupUB(1, QStringLiteral("Letzter"), QStringLiteral("Geht zum zuletzt gewähltem Report"), [this] { gotoLastReport(); });
    m_frame->setupUB(2, QStringLiteral("Bearbeiten"), QStringLiteral("Reportdefinition bearbeiten"), [this] { editCurrent(); });
    m_frame->setupUB(3, QStringLiteral("Kopieren"), QStringLiteral("Report als neue Variante kopieren"), [this] { copyCurrent(); });
    m_frame->AddFMenuItem(QStringLiteral("Neuer Report"), QString(), [this] { insertReport(); });
    m_frame->AddFMenuItem(QStringLiteral("Report kopieren"), QString(), [this] { copyCurrent(); });
    m_frame->AddFMenuItem(QStringLiteral("DB-Tabelle mit vordefinierten Reports füllen"), QString(), [this] { fillFromTemplate(); });
    m_frame->AddFMenuItem(QStringLiteral("Bei markierten Reports XML-Def. in DB einlesen"), QString(), [this] { readMarkedFromFiles(); });
    m_frame->AddFMenuItem(QStringLiteral("Markierte Reports in Dateien schreiben"), QString(), [this] { writeMarkedToFiles(); });
    m_frame->AddFMenuItem(QStringLiteral("Report_ID neu nummerieren"), QString(), [this] { renumberKeys(); });
    if (QAction* insert = m_frame->navigatorAction(QStringLiteral("insert")))
        insert->setVisible(false); // new rows go through "Neuer Report" (key, defaults, dialog)
    connect(m_frame->Grid(), &QAbstractItemView::doubleClicked, this, [this] { editCurrent(); });
    openList();
    placeAndScale();
}

void TfFR_Reports::openList()
{
    try {
        // An Abort is swallowed without a message; any other Error is shown.
        m_frame->OpenIB(ListSql, QStringLiteral("T_FR_REPORTS"), QStringLiteral("FREPORTS"), m_context.state().CurrentUser,
                        m_context.mainDatabase());
    } catch (const Abort&) {
    } catch (const Error& e) {
        m_context.prompter().error(e.message());
    }
}

bool TfFR_Reports::locate(int id)
{
    RecordSet& set = m_frame->CD();
    // A closed set never locates; the result tells whether a row with that key was found.
    return set.isOpen() && set.locate(Key, id);
}

bool TfFR_Reports::runDialog()
{
    RecordSet& set = m_frame->CD();
    // The key is read before the dialog opens, so locate(id) can bring the cursor back to this row
    // after a cancel or a failed apply.
    const int id = set.value(Key).toInt();
    TQELR* module = m_context.reports();
    // Without a report module, file mode follows the connection's embedded mode.
    const bool fileMode = module ? module->fileMode() : m_context.state().conn.embedmode;
    TfFR_ReportMask dialog(set, module, m_context.prompter(), m_context.state().paths.F_ReportPath, fileMode,
                           m_context.dialogParent());
    const bool saved = dialog.exec() == QDialog::Accepted;
    // There are three outcomes. A rejected dialog cancels the row's edits. An accepted dialog
    // whose updates fail to apply cancels those updates and returns false. An accepted dialog
    // whose updates apply returns true.
    if (!saved) {
        set.cancel();
    } else if (!m_frame->ApplyPendingUpdates()) {
        set.cancelUpdates();
        locate(id);
        return false;
    }
    locate(id);
    return saved;
}

bool TfFR_Reports::editCurrent()
{
    RecordSet& set = m_frame->CD();
    // currentRow below 0 means no row is current, as in an empty list, so there is nothing to
    // edit.
    if (!set.isOpen() || set.currentRow() < 0)
        return false;
    return runDialog();
}

bool TfFR_Reports::insertReport()
{
    RecordSet& set = m_frame->CD();
    if (!set.isOpen())
        return false;
    try {
        // The key is fetched before the row is appended, so a failing key query appends nothing.
        // The new row starts with AKTIV 0 and LFD 1.
        const Value id = GetIBSQLResult(m_context.mainDatabase(), QStringLiteral("ID"),
                                        QStringLiteral("select ID from P_GETNEXT_ID_REP"));
        set.append();
        set.setValue(Key, id);
        set.setValue(QStringLiteral("AKTIV"), 0);
        set.setValue(QStringLiteral("LFD"), 1);
    } catch (const Error& e) {
        set.cancel();
        m_context.prompter().error(e.message());
        return false;
    }
    return runDialog();
}

bool TfFR_Reports::copyCurrent()
{
    RecordSet& set = m_frame->CD();
    if (!set.isOpen() || set.currentRow() < 0)
        return false;
    // Pending edits are applied first, so the copy made in the database starts from the row as it
    // is shown.
    if (!m_frame->ApplyPendingUpdates())
        return false;
    const int source = set.value(Key).toInt();
    int copy = 0;
    // The copy runs in its own transaction and returns the new row's key in `copy`. After a
    // refresh the list moves to that row, so the dialog edits the copy, not the source.
    if (!UnitOfWork::runReported(m_context.mainDatabase(), [&](db::Transaction& t) { copy = reports::copyReportRow(t, source); },
                                 m_context.prompter()))
        return false;
    m_frame->Refresh();
    if (!locate(copy))
        return false;
    return runDialog();
}

void TfFR_Reports::gotoLastReport()
{
    bool ok = false;
    // A missing parameter falls back to "0". A value that is not a number, or a key the list
    // cannot locate, opens nothing.
    const int id = ReadUsrParam(m_context.mainDatabase(), m_context.state().CurrentUser, QStringLiteral("LAST_REP_ID"),
                                QStringLiteral("0")).toInt(&ok);
    if (ok && locate(id))
        runDialog();
}

void TfFR_Reports::fillFromTemplate()
{
    // The dataset must close before the table is refilled; if it refuses to close, nothing
    // happens.
    if (!m_frame->CloseDataset())
        return;
    runGuarded([this] {
        db::ConnectParams templ;
        // The template connection uses the template database's name with the main connection's
        // password.
        templ.database = m_context.state().names.SDB_T_DATABASE_NAME;
        templ.password = m_context.state().conn.DBPassword;
        Copy_Template_FReports(m_context.mainDatabase(), templ, m_context.state().paths.F_ReportPath);
    }, m_context.prompter());
    // The list is reopened whether or not the copy succeeded.
    openList();
}

QList<int> TfFR_Reports::markedIds() const
{
    QList<int> ids;
    // Marked keys arrive as 64-bit values and are narrowed to int, matching how ID_REP is read
    // elsewhere.
    for (qint64 id : m_frame->markedKeys(Key))
        ids << int(id);
    return ids;
}

void TfFR_Reports::readMarkedFromFiles()
{
    const QList<int> ids = markedIds();
    if (ids.isEmpty()) {
        m_context.prompter().information(QStringLiteral("Nichts ausgewählt!"));
        return;
    }
    if (!m_frame->ApplyPendingUpdates())
        return;
    QStringList missing;
    QStringList refused;
    // Files that were not found and definitions that were not read in are collected during the run
    // and shown afterwards in two separate warnings.
    runGuarded([&] {
        reports::readDefinitionsFromFiles(m_context.mainDatabase(), ids, m_context.state().paths.F_ReportPath, &missing,
                                          &refused);
    }, m_context.prompter());
    if (!missing.isEmpty())
        m_context.prompter().warning(QStringLiteral("Nicht gefunden:\n") + missing.join(u'\n'));
    if (!refused.isEmpty())
        m_context.prompter().warning(QStringLiteral("Nicht eingelesen:\n") + refused.join(u'\n'));
    // The current key is read before Refresh, so the cursor returns to the same row afterwards.
    const int current = m_frame->CD().value(Key).toInt();
    m_frame->Refresh();
    locate(current);
}

void TfFR_Reports::writeMarkedToFiles()
{
    const QList<int> ids = markedIds();
    if (ids.isEmpty()) {
        m_context.prompter().information(QStringLiteral("Nichts ausgewählt!"));
        return;
    }
    if (!m_frame->ApplyPendingUpdates())
        return;
    QString first;
    // The first marked report's name proposes the file in the chooser. Only the folder of the
    // chosen path is passed on, together with all the marked ids.
    if (auto row = reports::readStoredReport(m_context.mainDatabase(), ids.front()))
        first = row->repName.trimmed();
    const auto file = m_context.prompter().chooseSaveFile(
        QStringLiteral("Reportdateien schreiben"),
        m_context.state().paths.F_ReportPath + reports::reportFileName(first),
        QStringLiteral("Reportdateien (*.fr3);;Alle Dateien (*)"));
    if (!file)
        return;
    const QString folder = QFileInfo(*file).absolutePath();
    runGuarded([&] { reports::writeDefinitionsToFiles(m_context.mainDatabase(), ids, folder); }, m_context.prompter());
}

void TfFR_Reports::renumberKeys()
{
    if (!m_frame->CloseDataset())
        return;
    // Renumbering runs with the dataset closed, and the list is reopened afterwards whether or not
    // it succeeded.
    runGuarded([this] { reports::renumberReportKeys(m_context.mainDatabase()); }, m_context.prompter());
    openList();
}

void TfFR_Reports::leaving()
{
    // An Error while saving the last key is swallowed, so it does not reach the caller.
    try {
        RecordSet& set = m_frame->CD();
        if (set.isOpen() && set.currentRow() >= 0)
            WriteUsrParam(m_context.mainDatabase(), m_context.state().CurrentUser, QStringLiteral("LAST_REP_ID"),
                          set.value(Key).toString());
    } catch (const Error&) {
    }
}

} // namespace qel
