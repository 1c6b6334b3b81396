/*
 * The plot list window: a grid of the plots of the current club, or of all clubs, whose data, plot
 * form and bulk commands all go through one PlotGridTools object built in the constructor.
 * Double-click or the navigator's insert opens the plot form, at most one at a time. The function
 * menu runs bulk commands on the shown club, and the print menu runs the report module's lists,
 * each guarded so errors reach the prompter. On close the current plot id is stored as the user
 * value LASTID_PZ, which the back button reads to jump to that plot again.
 */
#include "members_plots/ui/TfParzellen.h"

#include "members_plots/PlotCommands.h"
#include "members_plots/PlotGridData.h"
#include "members_plots/PlotMessages.h"
#include "members_plots/PlotProvider.h"
#include "members_plots/PlotQueries.h"
#include "members_plots/ui/MemberUiSupport.h"
#include "members_plots/ui/PlotGridSupport.h"
#include "members_plots/ui/PlotGridTools.h"
#include "members_plots/ui/TfParzMask.h"

#include "reports/PlotLists.h"
#include "reports/TQELR.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/data/UserValues.h"
#include "foundation/db/Database.h"
#include "foundation/grid/GridLayoutStore.h"
#include "foundation/grid/ui/FormRoundTrip.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/settings/Storage.h"
#include "foundation/tempdb/TempDatabase.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace qel {

namespace {

const QString FormKey = QStringLiteral("PARZELLEN");
const QString F_ID_PZ = QStringLiteral("ID_PZ");
// Used both for the legend entry and for painting the plot numbers, so the two colours match.
const QColor FreeColour(62, 211, 24);
const QColor VirtualColour(128, 128, 255);

// Reads a boolean from the "QEL" section of the settings; any Error from the read gives false.
bool readFlag(TStorage& settings, const char* key)
{
    try {
        return settings.readBool(QStringLiteral("QEL"), QString::fromLatin1(key));
    } catch (const Error&) {
        return false;  // a setting the program has not registered counts as off
    }
}

} // namespace

// buildUi must run before PlotGridTools is made, and buildMenus after it, because buildMenus calls
// m_plots->addFreePlotPrints.
TfParzellen::TfParzellen(AppContext& context, QWidget* parent)
    : ClubListWindow(context, QStringLiteral("Parzellen"), QStringLiteral("fParzellen"), FormKey, parent)
{
    buildUi();
    m_frame->setLayoutStore(&context.layouts());
    PlotGridData::Options options;
    // Read once: the journal setting holds for the life of the window.
    options.journal = readFlag(context.settings(), "MPJOURNALE");
    // Both lambdas read the state on each call, so a club chosen later is used. They capture the
    // context by reference, so it must outlive the grid tools.
    options.club = [&context] { return context.state().pID_VE; };
    options.checkClub = [&context] { return context.checkClub(); };
    m_plots = std::make_unique<PlotGridTools>(context, *m_frame, std::move(options));
    m_plots->open([this] { return PlotListQuery(m_context.state().pID_VE, showsAll()); }, FormKey,
                  {QStringLiteral("GARTEN"), QStringLiteral("ATT"), QStringLiteral("BEREICH"), QStringLiteral("NAME"),
                   QStringLiteral("VORNAME"), QStringLiteral("VEREIN"), QStringLiteral("FLAECHE"),
                   QStringLiteral("FLURSTUECK"), QStringLiteral("VPNAME")});
    buildMenus();
    placeAndScale();
}

TfParzellen::~TfParzellen() = default;

void TfParzellen::buildUi()
{
    m_okCancel = new TfrmOkCancel(this);
    // The list only has an OK button; cancel is hidden.
    m_okCancel->CancelBtn()->hide();

    auto* legend = new QWidget(this);
    auto* legendLayout = new QHBoxLayout(legend);
    legendLayout->addWidget(LegendEntry(FreeColour, QStringLiteral("Freie Parzellen"), legend));
    legendLayout->addStretch(1);
    legendLayout->addWidget(m_okCancel);

    windowLayout()->addWidget(legend);

    addShowAll(QStringLiteral("Parzellen aller Vereine anzeigen"));
    // Button slot 4 jumps to the plot saved as LASTID_PZ (see UB4Click).
    QToolButton* last = m_frame->setupUB(4, QString(), QStringLiteral("Gehe zur zuletzt bearbeiteten Parzelle"),
                                         [this] { UB4Click(); });
    last->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));

    // The navigator's insert goes through NewPlot, so a new row always opens in the form.
    m_frame->takeNavigatorAction(QStringLiteral("insert"), this, [this] { NewPlot(); });
    m_frame->setEditedByForm([this] { frTabGridDblClick(); });
    PaintPlotNumbers(*m_frame, FreeColour, VirtualColour);
}

void TfParzellen::buildMenus()
{
    auto* menu = new QMenu(this);
    QAction* many = menu->addAction(QStringLiteral("Automatisches Anlagen von n Parzellen"));
    many->setToolTip(QStringLiteral("Dient zur Erstbefüllung von leeren Parzellentabellen"));
    connect(many, &QAction::triggered, this, &TfParzellen::CreateManyClick);
    connect(menu->addAction(QStringLiteral("Letzten Pächterwechsel bei allen Parzellen aktualisieren")), &QAction::triggered,
            this, &TfParzellen::LastTenantChangeClick);
    QMenu* meters = menu->addMenu(QStringLiteral("Erzeuge csv-Exportdatei zur Erfassung neuer Zähler ..."));
    connect(meters->addAction(QStringLiteral("Wasserzähler")), &QAction::triggered, this, [this] { MeterSheetClick(u'W'); });
    connect(meters->addAction(QStringLiteral("Stromzähler")), &QAction::triggered, this, [this] { MeterSheetClick(u'E'); });
    connect(menu->addAction(QStringLiteral("Alle Parzellen auf \"frei\" setzen")), &QAction::triggered, this,
            &TfParzellen::FreeAllClick);
    QAction* order = menu->addAction(QStringLiteral("Reihenfolge Z-Ablesungen entspr. Gartennr. "));
    order->setToolTip(QStringLiteral("Setzt bei allen Parzellen die Reihenfolge der Z-Ablesungen auf die Gartennr."));
    connect(order, &QAction::triggered, this, &TfParzellen::ReadingOrderClick);
    menu->setToolTipsVisible(true);
    m_frame->setupUB(2, QStringLiteral("Funktionen"), QStringLiteral("Funktionen"), {}, menu);

    // The plot lists of the report module; "(Tabellendaten)" lists the plots the grid shows.
    m_frame->PrintMenuClear();
    // Checked once, when the menu is built. The print lambda still checks for the report module on
    // every run.
    const bool canPrint = m_context.reports() != nullptr;
    auto print = [this](std::function<void(TQELR&)> list) {
        if (TQELR* reports = m_context.reports())
            runGuarded([&] { list(*reports); }, m_context.prompter());
    };
    m_frame->AddPrintMenuItem(QStringLiteral("Parzellen-Liste (schmal) (Tabellendaten)"), {}, [this, print] {
        if (!m_frame->CD().isOpen())
            return;
        print([this](TQELR& r) {
            // The list reads the rows the grid shows through the temp table TEMP_FI. The table is
            // dropped afterwards in a separate guarded call, so it also runs when printing failed.
            m_context.tempTables().CopyCDSToAbs(m_frame->CD(), QStringLiteral("TEMP_FI"));
            Print_ParzellenListe(r, {}, QStringLiteral("TEMP_FI"));
        });
        runGuarded([this] { m_context.tempTables().dropTable(QStringLiteral("TEMP_FI")); });
    })->setEnabled(canPrint);
    QMenu* narrow = m_frame->prntMenu()->addMenu(QStringLiteral("Parzellen-Liste (schmal)"));
    connect(narrow->addAction(QStringLiteral("Sortiert nach &Parzelle")), &QAction::triggered, this,
            [print] { print([](TQELR& r) { Print_ParzellenListe(r, QStringLiteral("GARTEN,ATT"), {}); }); });
    connect(narrow->addAction(QStringLiteral("Sortiert nach &Name")), &QAction::triggered, this,
            [print] { print([](TQELR& r) { Print_ParzellenListe(r, QStringLiteral("NAME,VORNAME"), {}); }); });
    for (QAction* action : narrow->actions())
        action->setEnabled(canPrint);
    m_plots->addFreePlotPrints();
    m_frame->AddPrintMenuItem(QStringLiteral("Freie Parzellen nach Datum sortiert"), {}, [print] {
        print([](TQELR& r) { Print_FreieParzellen_List(r, QStringLiteral("D")); });
    })->setEnabled(canPrint);
}

TfParzMask* TfParzellen::mask() const
{
    return m_plots->mask();
}

PlotGridData& TfParzellen::data() const
{
    return m_plots->data();
}

void TfParzellen::setMaskRunner(MaskRunner runner)
{
    m_plots->setMaskRunner(std::move(runner));
}

int TfParzellen::shownClub() const
{
    // 0 stands for all clubs. For example, with showsAll false and pID_VE 5 the result is 5; with
    // pID_VE 0 or -1 it is 0.
    const int club = m_context.state().pID_VE;
    return showsAll() || club <= 0 ? 0 : club;
}

// --- Reading ---------------------------------------------------------------------------------------

void TfParzellen::UB4Click()
{
    // An empty or non-numeric value gives 0 and so returns early. locate fails when that plot is
    // not in the grid, for example because it belongs to a club the grid does not show.
    const qint64 last =
        ReadUsrParam(m_context.mainDatabase(), m_context.state().CurrentUser, QStringLiteral("LASTID_PZ"), QString())
            .trimmed()
            .toLongLong();
    if (last <= 0 || !m_frame->CD().locate(F_ID_PZ, last))
        return;
    frTabGridDblClick();
}

// --- New plot and the form ---------------------------------------------------------------------------

void TfParzellen::NewPlot()
{
    // Nothing happens while a form is open, or when newPlot fails. Otherwise the new row is opened
    // in the form.
    if (mask() || !data().newPlot())
        return;
    frTabGridDblClick();
}

void TfParzellen::frTabGridDblClick()
{
    const qint64 idPz = m_plots->currentPlot();
    // 0 means there is no current plot.
    if (mask() || idPz == 0)
        return;
    // The club is taken from the row, not from the state, so this also works when all clubs are
    // listed.
    const int idVe = m_frame->CD().value(QStringLiteral("ID_VE")).toInt();
    whileRowFormOpen([&] { m_plots->edit(idPz, idVe, this); });
}

// --- Function menu -----------------------------------------------------------------------------------

void TfParzellen::CreateManyClick()
{
    // createMany needs a chosen club; checkClub decides that.
    if (m_context.checkClub())
        m_plots->createMany(m_context.state().pID_VE);
}

void TfParzellen::LastTenantChangeClick()
{
    m_plots->updateLastTenantChange(shownClub());
}

void TfParzellen::MeterSheetClick(QChar kind)
{
    if (!m_context.checkClub())
        return;
    // Only the marked rows, by their ID_PZ, go into the meter sheet.
    m_plots->commands().exportNewMeterSheet(kind, m_frame->markedKeys(F_ID_PZ));
}

void TfParzellen::FreeAllClick()
{
    // The grid is refreshed, keeping the current plot, only when freeAll reports a change.
    if (m_plots->commands().freeAll(shownClub()))
        RefreshPlotsKeeping(*m_frame, m_plots->currentPlot());
}

void TfParzellen::ReadingOrderClick()
{
    const int club = m_context.state().pID_VE;
    // A club of 0 or less becomes 0.
    m_plots->setReadingOrder(club > 0 ? club : 0);
}

// --- Closing -----------------------------------------------------------------------------------------

void TfParzellen::closeEvent(QCloseEvent* event)
{
    // A second close only runs QWidget's handler, so LASTID_PZ is written at most once.
    if (m_closed) {
        QWidget::closeEvent(event);
        return;
    }
    // Read before the base close runs, so it is the plot that was current when the user closed the
    // window.
    const qint64 last = m_plots->currentPlot();
    ListWindow::closeEvent(event);
    // After the databases were let go of on purpose (detached, not lost: the program ends after
    // a restore) nothing is written.
    const db::Database& database = m_context.mainDatabase();
    // A lost connection still gets the attempt, and its error goes to the prompter.
    if (last > 0 && (database.isConnected() || database.isLost()))
        runGuarded(
            [&] {
                WriteUsrParam(m_context.mainDatabase(), m_context.state().CurrentUser, QStringLiteral("LASTID_PZ"),
                              QString::number(last));
            },
            m_context.prompter());
    m_closed = true;
}

void TfParzellen::dropUnwritten()
{
    // Drops the grid data's changes that were not yet written.
    data().dropUnwritten();
}

} // namespace qel
