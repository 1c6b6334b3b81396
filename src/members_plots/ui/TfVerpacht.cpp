/*
 * Shows the lessors in a bound grid whose query depends on the current club and the "Alle" toggle,
 * and routes grid commands to lessor work. Insert appends a keyed row and opens the lessor form;
 * double click opens the form on the current row; delete goes to DeleteLessorRow. Insert and
 * delete do nothing while a form is open. Host button 2 runs the lease transfers, the function
 * menu builds lessee lists for each lessor, and the print menu hands grid rows or lessor ids to
 * the report module. The month for payment prints and transfers comes from m_chooseMonth, which
 * setMonthChooser can replace.
 */
#include "members_plots/ui/TfVerpacht.h"

#include "members_plots/LandParcels.h"
#include "members_plots/LeaseLists.h"
#include "members_plots/LeasePrints.h"
#include "members_plots/ui/TfVerpachtMask.h"
#include "reports/TQELR.h"
#include "reports/ui/TfMonatsdlg.h"

#include "reports/MasterSheets.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/grid/ui/BoundGrid.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"
#include "foundation/tempdb/TempDatabase.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

namespace qel {

namespace {

const QString FormKey = QStringLiteral("VERPAECHTER_Z");
const QString F_ID_VP = QStringLiteral("ID_VP");

} // namespace

TfVerpacht::TfVerpacht(AppContext& context, QWidget* parent)
    : ClubRowFormList(context, QStringLiteral("Verpächter"), QStringLiteral("fVerpacht"), FormKey, parent)
{
    // Default month chooser; setMonthChooser swaps it so that prints and transfers can run without
    // this dialog.
    m_chooseMonth = [this] { return ChooseMonth(this); };
    buildUi();
    // The query is passed as a lambda, so the club and the "Alle" state are read when the grid
    // loads rather than fixed here.
    OpenBoundGrid(*m_frame, m_context,
                  [this] { return LessorListQuery(m_context.mainDatabase(), m_context.state().pID_VE, showsAll()); },
                  QStringLiteral("T_VERPACHT"), QStringLiteral("VERPACHT"));
    keepCurrentKey(F_ID_VP, &AppState::pID_VP);
    placeAndScale();
}

void TfVerpacht::buildUi()
{
    addShowAll(QStringLiteral("Alle Verpächter oder nur VP mit Flurst. im Verein"));
    m_frame->setupUB(2, QStringLiteral("Überweisungen"),
                     QStringLiteral("Überweisungen analog zu Pachtzahlungs-Liste erzeugen"), [this] { UB2Click(); });
    auto* functions = new QMenu(this);
    connect(functions->addAction(QStringLiteral("Pächter v. Bodeneigentümer als Tabelle ")), &QAction::triggered, this,
            [this] { G_Paecht_f_BE(QStringLiteral("T")); });
    // Kept in a variable because the "L" mode prints through the report module, so this action is
    // disabled with the prints below.
    QAction* asList = functions->addAction(QStringLiteral("Pächterliste v. Bodeneigentümer als Liste"));
    connect(asList, &QAction::triggered, this, [this] { G_Paecht_f_BE(QStringLiteral("L")); });
    m_frame->setupUB(3, QStringLiteral("Funktionen"), QStringLiteral("Funktionen"), {}, functions);

    m_frame->takeNavigatorAction(QStringLiteral("insert"), this, [this] { NewLessor(); });
    m_frame->takeNavigatorAction(QStringLiteral("delete"), this, [this] { DeleteLessor(); });
    m_frame->setEditedByForm([this] { frTabGridDblClick(); });

    // The lists are prints of the report module. The narrow lessor list prints the grid's rows
    // ("VERPAECHTER_SCHMAL" over TEMP), the lessee list those of the marked lessors.
    const bool canPrint = m_context.reports() != nullptr;
    m_printActions << m_frame->AddPrintMenuItem(QStringLiteral("Verpächterliste (schmal)"), QString(),
                                                [this] { PrintLessorList(); });
    m_printActions << m_frame->AddPrintMenuItem(QStringLiteral("Verpächterblatt von markierten Verpächtern"), QString(),
                                                [this] { PrintLessorSheets(); });
    // Only the first two print actions exist at this point, so this loop sets just those two.
    for (QAction* action : m_printActions)
        action->setEnabled(canPrint);
    // The lease payments of a month: of the current club's lessors, of all while "Alle" is down.
    m_printActions << m_frame->AddPrintMenuItem(QStringLiteral("Pachtzahlungen"), QString(), [this] {
        // The first argument is empty while "Alle" is down and "V" otherwise, which matches the
        // list's own filter.
        if (TQELR* reports = m_context.reports())
            runGuarded([&] {
                Print_Pachtzinsueberweisung_Monat(*reports, showsAll() ? QString() : QStringLiteral("V"), QStringLiteral("V"),
                                                  m_chooseMonth);
            }, m_context.prompter());
    });
    m_printActions << m_frame->AddPrintMenuItem(QStringLiteral("Alle Pacht-Überweisungen monatsbezogen"), QString(), [this] {
        if (TQELR* reports = m_context.reports())
            runGuarded([&] { Print_Pacht_UW_Liste(*reports, {}, m_chooseMonth); }, m_context.prompter());
    });
    // mid(2) skips the two actions already set above, so only the two payment prints are set here.
    for (QAction* action : m_printActions.mid(2))
        action->setEnabled(canPrint);
    asList->setEnabled(canPrint);
    m_printActions << asList;
}

void TfVerpacht::UB2Click()
{
    RunLeaseTransfers(m_context, showsAll(), m_chooseMonth);
}

// --- New, delete, form ----------------------------------------------------------------------------

void TfVerpacht::NewLessor()
{
    if (mask() || !m_frame->CD().isOpen())
        return;
    // A new lessor has no parcel yet: with "Alle" down it stays in the list.
    if (!showsAll()) {
        // Checking button 1 turns "Alle" on, and ReloadList requeries, so the new lessor, which
        // has no parcel yet, stays visible in the list.
        m_frame->UB(1)->setChecked(true);
        ReloadList();
    }
    RecordSet& set = m_frame->CD();
    const qint64 id =
        AppendKeyedRow(set, m_context.prompter(), F_ID_VP, [this] { return NextLessorId(m_context.mainDatabase()); });
    // An id of 0 means no row was appended, and then no form opens.
    if (id != 0)
        openForm(id);
}

void TfVerpacht::DeleteLessor()
{
    if (!mask())
        DeleteLessorRow(*m_frame, m_context);
}

void TfVerpacht::frTabGridDblClick()
{
    // rowToEdit gives 0 when there is no row to edit, which skips the form.
    if (const qint64 id = rowToEdit(F_ID_VP))
        openForm(id);
}

void TfVerpacht::openForm(qint64 idVp)
{
    ClubRowFormList::openForm(F_ID_VP, idVp, LessorRowQuery(idVp));
}

// --- Lists ---------------------------------------------------------------------------------------

int TfVerpacht::LessorListToTemp()
{
    return GridRowsToTemp(m_context, m_frame->CD());
}

void TfVerpacht::PrintLessorSheets()
{
    TQELR* reports = m_context.reports();
    RecordSet& set = m_frame->CD();
    // Without a report module, an open dataset or a current row, there is nothing to print.
    if (!reports || !set.isOpen() || set.currentId() == 0)
        return;
    // Marked rows take precedence; when none are marked, only the current row's ID_VP is used.
    QList<qint64> lessors = m_frame->markedKeys(F_ID_VP);
    if (lessors.isEmpty())
        lessors << set.value(F_ID_VP).toInt64();
    WaitCursor wait;
    // The loop stops at the first print for which runGuarded returns false, so one failure is not
    // repeated for every marked lessor.
    for (qint64 id : std::as_const(lessors))
        if (!runGuarded([&] { Print_Stammblatt_VP(*reports, int(id)); }, m_context.prompter()))
            break;
}

void TfVerpacht::PrintLessorList()
{
    TQELR* reports = m_context.reports();
    if (!reports || !m_frame->CD().isOpen())
        return;
    runGuarded(
        [&] {
            // If copying the grid into TEMP fails, the report is not started, because
            // VERPAECHTER_SCHMAL reads TEMP.
            if (!m_context.tempTables().CopyCDSToAbs(m_frame->CD(), QStringLiteral("TEMP")))
                return;
            reports->Print_Report_from_ATAB(QStringLiteral("VERPAECHTER_SCHMAL"));
        },
        m_context.prompter());
}

void TfVerpacht::G_Paecht_f_BE(const QString& mode)
{
    RecordSet& set = m_frame->CD();
    if (!set.isOpen() || set.currentId() == 0)
        return;
    QList<qint64> lessors = m_frame->markedKeys(F_ID_VP);
    if (lessors.isEmpty())
        lessors << set.value(F_ID_VP).toInt64();
    // The grid stays disabled during the loop so that the marks and the current row cannot change
    // between lessors; every break leaves the loop before it is enabled again.
    m_frame->setEnabled(false);
    for (qint64 id : std::as_const(lessors)) {
        // A failure while filling or building is reported once and ends the loop. The WaitCursor
        // ends with the try block, before the table is shown or the report runs.
        try {
            WaitCursor wait;
            FillLesseeList(m_context.tempTables(), m_context.mainDatabase(), id);
            if (mode == QLatin1String("T"))
                BuildLesseeTable(m_context.tempTables());
        } catch (const std::exception& e) {
            reportFailure(e, m_context.prompter());
            break;
        }
        // In "T" mode the table in TEMP1 is shown for each lessor in turn. Any other mode prints,
        // and prints nothing when no report module is present.
        if (mode == QLatin1String("T")) {
            m_context.showTempTable(QStringLiteral("TEMP1"), QStringLiteral("Pächter des Verpächters"));
        } else if (TQELR* reports = m_context.reports()) {
            const bool shown = runGuarded(
                [&] { reports->Print_Report_from_ATAB(QStringLiteral("PAECHTER_BODENEIGENT")); }, m_context.prompter());
            // A failed print ends the loop; showing a table has no such stop.
            if (!shown)
                break;
        }
    }
    m_frame->setEnabled(true);
}

} // namespace qel
