#include "members_plots/ui/TfParzellen.h"

#include "members_plots/PlotCommands.h"
#include "members_plots/PlotGridData.h"
#include "members_plots/PlotMessages.h"
#include "members_plots/PlotProvider.h"
#include "members_plots/PlotQueries.h"
#include "members_plots/ui/MemberUiSupport.h"
#include "members_plots/ui/PlotGridSupport.h"
#include "members_plots/ui/TfParzMask.h"

#include "reports/PlotLists.h"
#include "reports/TQELR.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/data/UserValues.h"
#include "foundation/grid/GridLayoutStore.h"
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
const QColor FreeColour(62, 211, 24);
const QColor VirtualColour(128, 128, 255);

bool readFlag(TStorage& settings, const char* key)
{
    try {
        return settings.readBool(QStringLiteral("QEL"), QString::fromLatin1(key));
    } catch (const Error&) {
        return false;  // a setting the program has not registered counts as off
    }
}

QString yesNo(bool on)
{
    return on ? QStringLiteral("J") : QStringLiteral("N");
}

} // namespace

TfParzellen::TfParzellen(AppContext& context, QWidget* parent)
    : ClubListWindow(context, QStringLiteral("Parzellen"), QStringLiteral("fParzellen"), FormKey, parent),
      m_commands(std::make_unique<PlotCommands>(context))
{
    buildUi();
    m_frame->setLayoutStore(&context.layouts());

    PlotGridData::Options options;
    // Read once: the journal setting holds for the life of the window.
    options.journal = readFlag(context.settings(), "MPJOURNALE");
    options.club = [&context] { return context.state().pID_VE; };
    options.checkClub = [&context] { return context.checkClub(); };
    options.wasser = yesNo(readFlag(context.settings(), "WASSER_JA"));
    options.elt = yesNo(readFlag(context.settings(), "STROM_JA"));
    db::Database& db = context.mainDatabase();
    const bool ownLayout = !context.layouts().read(context.state().CurrentUser, FormKey).isEmpty();
    m_data = std::make_unique<PlotGridData>(db, m_frame->CD(), [this] { return m_frame->ApplyPendingUpdates(); },
                                            std::move(options), context.prompter());
    m_data->setDropRow([this] { CancelGridRow(*m_frame); });
    PlotProvider& provider = OpenPlotGrid(
        *m_frame, [this] { return PlotListQuery(m_context.state().pID_VE, m_alle); }, FormKey,
        context.state().CurrentUser, db);
    m_data->attach(provider);
    if (!ownLayout)
        LeadWithColumns(*m_frame, {QStringLiteral("GARTEN"), QStringLiteral("ATT"), QStringLiteral("BEREICH"),
                                   QStringLiteral("NAME"), QStringLiteral("VORNAME"), QStringLiteral("VEREIN"),
                                   QStringLiteral("FLAECHE"), QStringLiteral("FLURSTUECK"), QStringLiteral("VPNAME")});
    buildMenus();
    placeAndScale();
}

TfParzellen::~TfParzellen()
{
    m_frame->setBeforeOpenHandler({});
    if (auto* provider = dynamic_cast<PlotProvider*>(m_frame->CD().provider()))
        provider->setJournal(nullptr);
    m_data.reset();
}

void TfParzellen::buildUi()
{
    m_okCancel = new TfrmOkCancel(this);
    m_okCancel->CancelBtn()->hide();

    auto* legend = new QWidget(this);
    auto* legendLayout = new QHBoxLayout(legend);
    legendLayout->addWidget(LegendEntry(FreeColour, QStringLiteral("Freie Parzellen"), legend));
    legendLayout->addStretch(1);
    legendLayout->addWidget(m_okCancel);

    windowLayout()->addWidget(legend);

    QToolButton* all = m_frame->setupUB(1, QStringLiteral("Alle"), QStringLiteral("Parzellen aller Vereine anzeigen"),
                                        [this] { UB1Click(); });
    all->setCheckable(true);
    QToolButton* last = m_frame->setupUB(4, QString(), QStringLiteral("Gehe zur zuletzt bearbeiteten Parzelle"),
                                         [this] { UB4Click(); });
    last->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));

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
    const bool canPrint = m_context.reports() != nullptr;
    auto print = [this](std::function<void(TQELR&)> list) {
        if (TQELR* reports = m_context.reports())
            runGuarded([&] { list(*reports); }, m_context.prompter());
    };
    m_frame->AddPrintMenuItem(QStringLiteral("Parzellen-Liste (schmal) (Tabellendaten)"), {}, [this, print] {
        if (!m_frame->CD().isOpen())
            return;
        print([this](TQELR& r) {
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
    m_frame->AddPrintMenuItem(QStringLiteral("Freie Parzellen (Detail)"), {},
                              [print] { print([](TQELR& r) { Print_FreieParzellen(r); }); })->setEnabled(canPrint);
    m_frame->AddPrintMenuItem(QStringLiteral("Freie Parzellen"), {},
                              [print] { print([](TQELR& r) { Print_FreieParzellen_List(r, {}); }); })->setEnabled(canPrint);
    m_frame->AddPrintMenuItem(QStringLiteral("Freie Parzellen nach Datum sortiert"), {}, [print] {
        print([](TQELR& r) { Print_FreieParzellen_List(r, QStringLiteral("D")); });
    })->setEnabled(canPrint);
}

TfParzMask* TfParzellen::mask() const
{
    return m_mask;
}

int TfParzellen::shownClub() const
{
    const int club = m_context.state().pID_VE;
    return m_alle || club <= 0 ? 0 : club;
}

qint64 TfParzellen::currentPlot() const
{
    const RecordSet& set = m_frame->CD();
    return set.isOpen() && set.currentId() != 0 ? set.value(F_ID_PZ).toInt64() : 0;
}

// --- Reading ---------------------------------------------------------------------------------------

void TfParzellen::clubSynchro(int)
{
    if (m_mask)
        return;  // the form's row stays; the list follows when the form is closed
    followClub();
}

void TfParzellen::UB1Click()
{
    m_alle = m_frame->UB(1)->isChecked();
    ReloadList();
}

void TfParzellen::UB4Click()
{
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
    if (m_mask || !m_data->newPlot())
        return;
    frTabGridDblClick();
}

void TfParzellen::frTabGridDblClick()
{
    RecordSet& set = m_frame->CD();
    if (m_mask || !set.isOpen() || set.currentId() == 0)
        return;
    const qint64 idPz = set.value(F_ID_PZ).toInt64();
    const int idVe = set.value(QStringLiteral("ID_VE")).toInt();
    EditPlotInForm(m_context, *m_frame, *m_data, idPz, idVe, this, m_mask, m_runner);
}

// --- Function menu -----------------------------------------------------------------------------------

void TfParzellen::CreateManyClick()
{
    if (!m_context.checkClub())
        return;
    NewPlotDefaults defaults;
    defaults.idVe = m_context.state().pID_VE;
    defaults.wasser = m_data->options().wasser;
    defaults.elt = m_data->options().elt;
    const QList<qint64> keys = m_commands->createMany(defaults, m_data->options().journal);
    // Also after a failure: the list shows what the database holds.
    RefreshPlotsKeeping(*m_frame, keys.isEmpty() ? currentPlot() : keys.first());
}

void TfParzellen::LastTenantChangeClick()
{
    if (m_commands->updateLastTenantChange(shownClub()))
        RefreshPlotsKeeping(*m_frame, currentPlot());
}

void TfParzellen::MeterSheetClick(QChar kind)
{
    if (!m_context.checkClub())
        return;
    m_commands->exportNewMeterSheet(kind, m_frame->markedKeys(F_ID_PZ));
}

void TfParzellen::FreeAllClick()
{
    if (m_commands->freeAll(shownClub()))
        RefreshPlotsKeeping(*m_frame, currentPlot());
}

void TfParzellen::ReadingOrderClick()
{
    const int club = m_context.state().pID_VE;
    if (m_commands->setReadingOrder(club > 0 ? club : 0))
        RefreshPlotsKeeping(*m_frame, currentPlot());
}

// --- Closing -----------------------------------------------------------------------------------------

void TfParzellen::closeEvent(QCloseEvent* event)
{
    if (m_closed) {
        QWidget::closeEvent(event);
        return;
    }
    const qint64 last = currentPlot();
    ListWindow::closeEvent(event);
    if (last > 0)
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
    m_data->dropUnwritten();
}

} // namespace qel
