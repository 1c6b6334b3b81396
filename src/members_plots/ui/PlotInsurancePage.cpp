/*
 * Shows a year's garden-house insurance rows in a grid, for one plot or for all plots of a club,
 * as Scope decides. The year spin box and enter() open the grid through open(), which picks the
 * query and the layout key by scope; leave() closes it and may refuse. The grid's cells are not
 * editable: rows are made and changed through TfLVMaske, which runDialog shows so that tests can
 * replace the modal exec. copyToYear writes the grid's pending edits first and then clones the
 * plot's rows into another year inside one database transaction.
 */
#include "members_plots/ui/PlotInsurancePage.h"

#include "billing/YearCopies.h"
#include "members_plots/ui/TfLVMaske.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/db/Transaction.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/pickers/ui/BoundSelect.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/widgets/dialogs/TfJahrDlg.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qel {

namespace {

// Wraps a Latin-1 column name as a QString for the RecordSet and SQL helpers.
QString field(const char* name)
{
    return QString::fromLatin1(name);
}

} // namespace

PlotInsurancePage::PlotInsurancePage(Scope scope, AppContext& context, std::function<qint64()> owner,
                                     std::function<int()> club, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_context(context), m_owner(std::move(owner)), m_club(std::move(club))
{
    // The scope decides the object name, whether the copy button exists and whether the grid may
    // insert rows.
    const bool plot = m_scope == Scope::Plot;
    setObjectName(plot ? QStringLiteral("TabLaubenversicherung") : QStringLiteral("TabLaubenversicherungen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(QStringLiteral("Jahr:")));
    m_year = new QSpinBox;
    m_year->setRange(1900, 2999);
    // Uses the context's business year when it is set (above zero), else the calendar year; 1900
    // to 2999 bounds what can be typed.
    m_year->setValue(m_context.businessYear() > 0 ? m_context.businessYear() : QDate::currentDate().year());
    // Without keyboard tracking, valueChanged fires once a typed year is committed, not on every
    // digit, so the grid is not reopened for a partial year such as 20.
    m_year->setKeyboardTracking(false);
    connect(m_year, &QSpinBox::valueChanged, this, [this] {
        // Reopens only after the page has been entered and only if the open grid agrees to close.
        if (m_entered && m_grid->CloseDataset())
            open();
    });
    header->addWidget(m_year);
    if (plot) {
        m_copy = new QPushButton(QStringLiteral("Daten neues Jahr kopieren"));
        m_copy->setToolTip(QStringLiteral("Daten ins neue Jahr kopieren"));
        m_copy->setAutoDefault(false);
        connect(m_copy, &QPushButton::clicked, this, &PlotInsurancePage::copyToYear);
        header->addWidget(m_copy);
    }
    header->addStretch(1);
    layout->addLayout(header);

    m_grid = new TfrTabG;
    m_grid->setObjectName(QStringLiteral("frTabLV"));
    m_grid->setLayoutStore(&m_context.layouts());
    // Cells are read only; rows change only through the insurance dialog of newRow and editRow.
    m_grid->Grid()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The navigator's insert action is routed to newRow.
    m_grid->takeNavigatorAction(QStringLiteral("insert"), this, [this] { newRow(); });
    if (!plot) // rows belong to a plot: they are made on the plot form
        m_grid->navigatorAction(QStringLiteral("insert"))->setEnabled(false);
    connect(m_grid->Grid(), &QAbstractItemView::doubleClicked, this, [this] { editRow(); });
    layout->addWidget(m_grid, 1);
}

PlotInsurancePage::~PlotInsurancePage() = default;

int PlotInsurancePage::runDialog(QDialog& dialog)
{
    // Tests set dialogRunner to answer a dialog without showing it; otherwise the dialog runs
    // modally and its exec result is returned.
    return dialogRunner ? dialogRunner(dialog) : dialog.exec();
}

void PlotInsurancePage::enter()
{
    m_entered = true;
    open();
}

bool PlotInsurancePage::leave()
{
    // When the grid refuses to close, the page stays entered and the caller is told to stay on it.
    if (!m_grid->CloseDataset())
        return false;
    m_entered = false;
    return true;
}

void PlotInsurancePage::open()
{
    // The plot query binds the year twice: the first ? is the year of the club's insurance
    // positions joined for the NAME_ZV columns, the second is the plot key and the third the rows'
    // year. The club query binds the club key and then the year, and sorts by P.GARTEN and P.ATT.
    const int year = m_year->value();
    if (m_scope == Scope::Plot)
        OpenIBBound(*m_grid,
                    QStringLiteral("select L.*,P.NAME_ZV1,P.NAME_ZV2,P.NAME_ZV3,P.NAME_ZV4 from t_parz_LAUBENVERS L "
                                   "left join T_PARZ P1 on P1.ID_PZ=L.ID_PZ left join T_LAUBENVER_POS P on "
                                   "P.ID_VE=P1.ID_VE and P.JAHR=? and L.id_ver=P.id_ver where L.ID_PZ=? and  L.Jahr=? "
                                   "order by L.JAHR"),
                    {year, m_owner(), year}, QStringLiteral("T_PARZ_LAUBENVERS"), QStringLiteral("PARZ_LAUBENVERS"),
                    m_context.state().CurrentUser, m_context.mainDatabase());
    else
        OpenIBBound(*m_grid,
                    QStringLiteral("select L.*, P.GARTEN, P.ATT from T_PARZ_LAUBENVERS L join T_PARZ P on "
                                   "P.ID_PZ = L.ID_PZ where P.ID_VE = ? and L.JAHR = ? order by P.GARTEN, P.ATT"),
                    {m_owner(), year}, QStringLiteral("T_PARZ_LAUBENVERS"), QStringLiteral("VE_LAUBENVERS"),
                    m_context.state().CurrentUser, m_context.mainDatabase());
}

void PlotInsurancePage::newRow()
{
    RecordSet& set = m_grid->CD();
    // Acts only in plot scope, on an open grid, and when no dialog is already up.
    if (m_dialogOpen || !set.isOpen() || m_scope != Scope::Plot)
        return;
    // The key and the count are read before append(), so a failing query adds no half-filled row;
    // the dialog opens only when the whole guarded block has run.
    const bool added = runGuarded(
        [&] {
            const Value key = GetIBSQLResult(m_context.mainDatabase(), field("ID"), QStringLiteral("select id from P_GETNEXT_ID_LV"));
            const int insurances = GetIBSQLResult(m_context.mainDatabase(), field("ANZ"),
                                                  QStringLiteral("select count(*) as ANZ from T_LAUBENVER where ID_VE = ?"),
                                                  {m_club()})
                                       .toInt();
            set.append();
            set.setValue(field("ID_LV"), key);
            set.setValue(field("ID_PZ"), m_owner());
            set.setValue(field("JAHR"), m_year->value());
            // With exactly one insurance for the club, the row gets ID_VER 1; with none or
            // several, ID_VER stays unset.
            if (insurances == 1)
                set.setValue(field("ID_VER"), 1);
            // New rows start with both AKTIVIERT and LV set to the flag value J.
            set.setValue(field("AKTIVIERT"), QStringLiteral("J"));
            set.setValue(field("LV"), QStringLiteral("J"));
        },
        m_context.prompter());
    if (added)
        editRow();
}

void PlotInsurancePage::editRow()
{
    RecordSet& set = m_grid->CD();
    if (m_dialogOpen || !set.isOpen() || set.currentRow() < 0)
        return;
    // Key and plot are taken before the dialog runs, from the row as it was when it was chosen.
    const Value key = set.value(field("ID_LV"));
    const qint64 plot = set.value(field("ID_PZ")).toInt64();
    // When runRowDialog returns false, the grid row is neither written nor read again.
    if (!runRowDialog(set, m_dialogOpen, m_context.prompter(), [&] {
            // The dialog edits the grid's own RecordSet row for that row's plot and year, with the
            // club from m_club.
            TfLVMaske dialog(m_context, set, m_club(), plot, set.value(field("JAHR")).toInt(), this);
            dialog.FormActivate();
            return runDialog(dialog);
        }))
        return;
    // The row is written and read again by its key (the conditions' names are joined).
    m_grid->ApplyAndRefreshRow(field("ID_LV"), key);
}

void PlotInsurancePage::copyToYear()
{
    RecordSet& set = m_grid->CD();
    // The source year is the current row's JAHR, else the spin box's year. The dialog proposes the
    // next one (from 2023 it offers 2024). A cancel, a zero year or the source year itself stops
    // here.
    const int from = set.isOpen() && set.currentRow() >= 0 ? set.value(field("JAHR")).toInt() : m_year->value();
    TfJahrDlg dialog(this);
    dialog.setTitel(QStringLiteral("Kopiere nach Jahr:"));
    dialog.EJahr()->setValue(from + 1);
    if (runDialog(dialog) != QDialog::Accepted || dialog.jahr() == 0 || dialog.jahr() == from)
        return;
    // The grid's pending edits are written first; if that fails, nothing is copied.
    if (!m_grid->ApplyPendingUpdates())
        return;
    const qint64 plot = m_owner();
    const int to = dialog.jahr();
    // The clone runs in one transaction, and its failures go to the prompter; the grid is
    // refreshed only on success.
    if (UnitOfWork::runReported(
            m_context.mainDatabase(), [&](db::Transaction& t) { ClonePlotInsurance(t, int(plot), from, to); },
            m_context.prompter()))
        m_grid->Refresh();
}

} // namespace qel
