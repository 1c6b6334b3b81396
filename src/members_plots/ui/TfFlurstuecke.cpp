#include "members_plots/ui/TfFlurstuecke.h"

#include "members_plots/DeletionGuards.h"
#include "members_plots/LandParcels.h"
#include "members_plots/ui/TfFlurstckMask.h"

#include "reports/ParcelLists.h"
#include "reports/TQELR.h"
#include "foundation/app/AppContext.h"
#include "foundation/pickers/TDM_QEL_SEL.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/grid/ui/BoundGrid.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/tempdb/TempDatabase.h"

#include <QAction>
#include <QToolButton>

namespace qel {

namespace {

const QString FormKey = QStringLiteral("FLURSTUECKE_Z");
const QString F_ID_FL = QStringLiteral("ID_FL");

} // namespace

TfFlurstuecke::TfFlurstuecke(AppContext& context, QWidget* parent)
    : ClubListWindow(context, QStringLiteral("Flurstücke"), QStringLiteral("fFlurstuecke"), FormKey, parent)
{
    buildUi();
    OpenBoundGrid(*m_frame, m_context, [this] { return ParcelListQuery(m_context.state().pID_VE, m_all); },
                  QStringLiteral("T_FLURST"), QStringLiteral("FLURSTUECKE"));
    keepCurrentKey(F_ID_FL, &AppState::pID_FL);
    // A parcel that plots, lease periods or charges still point at is not deleted.
    GuardDeletions(m_frame->CD(), m_context.mainDatabase(), F_ID_FL, ParcelDeletionBlocker);
    placeAndScale();
}

void TfFlurstuecke::buildUi()
{
    QToolButton* all = m_frame->setupUB(1, QStringLiteral("Alle"), QStringLiteral("Flurstücke aller Vereine anzeigen"),
                                        [this] { UB1Click(); });
    all->setCheckable(true);

    m_frame->takeNavigatorAction(QStringLiteral("insert"), this, [this] { NewParcel(); });
    m_frame->setEditedByForm([this] { frTabGridDblClick(); });

    // The lists are prints of the report module; they are offered once it is there. The list
    // of parcels prints the grid's rows ("FLURSTUECKE" over TEMP).
    m_printActions << m_frame->AddPrintMenuItem(QStringLiteral("Liste der Flurstücke "), QString(), [this] {
        if (m_frame->CD().isOpen())
            m_context.printRows(m_frame->CD(), QStringLiteral("FLURSTUECKE"));
    });
    auto print = [this](const QString& caption, std::function<void(TQELR&)> list) {
        m_printActions << m_frame->AddPrintMenuItem(caption, QString(), [this, list] {
            if (TQELR* reports = m_context.reports())
                runGuarded([&] { list(*reports); }, m_context.prompter());
        });
    };
    // The classes of the class picker; a cancelled picker lists all classes.
    const ClassChooser classes = [this]() -> std::optional<QStringList> {
        TDM_QEL_SEL* pickers = m_context.pickers();
        QString chosen;
        if (!pickers || pickers->GET_KLASSEN(chosen) != 0)
            return std::nullopt;
        return chosen.split(u',', Qt::SkipEmptyParts);
    };
    print(QStringLiteral("Flurstücke pro Verein"), [](TQELR& r) { Print_Flurst_pro_Verein(r); });
    print(QStringLiteral("Flurstücke nach Klasse ... als Summe"),
          [classes](TQELR& r) { Print_Flurst_pro_Klasse(r, QStringLiteral("A"), classes); });
    print(QStringLiteral("Flurstücke nach Klasse ... einzelne Flurst."),
          [classes](TQELR& r) { Print_Flurst_pro_Klasse(r, QStringLiteral("1"), classes); });
    for (QAction* action : std::as_const(m_printActions))
        action->setEnabled(m_context.reports() != nullptr);
}

int TfFlurstuecke::ParcelListToTemp()
{
    try {
        if (!m_context.tempTables().CopyCDSToAbs(m_frame->CD(), QStringLiteral("TEMP")))
            return 0;
        return m_frame->CD().rowCount();
    } catch (const std::exception& e) {
        reportFailure(e, m_context.prompter());
        return 0;
    }
}

void TfFlurstuecke::UB1Click()
{
    m_all = m_frame->UB(1)->isChecked();
    ReloadList();
}

void TfFlurstuecke::NewParcel()
{
    RecordSet& set = m_frame->CD();
    if (m_mask || !set.isOpen())
        return;
    const qint64 id = AppendKeyedRow(
        set, m_context.prompter(), F_ID_FL, [this] { return NextParcelId(m_context.mainDatabase()); }, [&] {
            // A parcel made here belongs to the current club, when one is chosen.
            const int club = m_context.state().pID_VE;
            if (club >= 0)
                set.setValue(QStringLiteral("ID_VE"), club);
        });
    if (id != 0)
        openForm(id);
}

void TfFlurstuecke::frTabGridDblClick()
{
    RecordSet& set = m_frame->CD();
    if (m_mask || !set.isOpen() || set.currentId() == 0)
        return;
    openForm(set.value(F_ID_FL).toInt64());
}

void TfFlurstuecke::openForm(qint64 idFl)
{
    EditRowInForm(m_context, *m_frame, F_ID_FL, idFl, ParcelListRowQuery(idFl), this, m_mask, m_runner);
}

TfFlurstckMask* TfFlurstuecke::mask() const
{
    return m_mask;
}

} // namespace qel
