/*
 * A modal dialog edits the sort template of invoice positions for one invoice level. Grid buttons
 * 1 to 6 start the slots, and each slot passes its template work to change(). change() asks the
 * question if there is one, writes pending grid edits, remembers the current template id, runs the
 * work in one reported transaction, then refreshes the grid and finds that row again. The window
 * coordinates are restored before the grid opens and are written only when done() can close the
 * grid's dataset; otherwise the dialog stays open.
 */
#include "billing/ui/TfReposVorgabe.h"

#include "billing/PositionTemplates.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Error.h"
#include "foundation/data/UserValues.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qel {

namespace {

// This key stores the window coordinates, and the grid opens under it as well.
const QString FormKey = QStringLiteral("REPOSTEMPLATE");
const QString F_ID_TPL = QStringLiteral("ID_TPL");

} // namespace

TfReposVorgabe::TfReposVorgabe(AppContext& context, InvoiceLevel level, QWidget* parent)
    : QDialog(parent), m_context(context), m_level(level)
{
    setWindowTitle(QStringLiteral("Rechnungspositionen sortieren"));
    setObjectName(QStringLiteral("fReposVorgabe"));
    resize(760, 520);
    auto* layout = new QVBoxLayout(this);
    m_grid = new TfrTabG(this);
    m_grid->setObjectName(QStringLiteral("frTab"));
    layout->addWidget(m_grid, 1);
    // Each numbered user button is bound to its slot; numbers 2 and 3 both call Move, with -1 for
    // up and +1 for down.
    m_grid->setupUB(1, QStringLiteral("Vorhandene Positionen einlesen"), QStringLiteral("Vorhandene Positionen einlesen"),
                    [this] { ReadPositions(); });
    m_grid->setupUB(2, QStringLiteral("Auf"), QStringLiteral("Position nach oben"), [this] { Move(-1); });
    m_grid->setupUB(3, QStringLiteral("Ab"), QStringLiteral("Position nach unten"), [this] { Move(1); });
    m_grid->setupUB(4, QStringLiteral("Neu Nummerieren"), QStringLiteral("Neu Nummerieren"), [this] { Renumber(); });
    m_grid->setupUB(5, QStringLiteral("Aktive Kostenarten einlesen"),
                    QStringLiteral("Vorgabe-Positionen durch die aktivierten Kostenarten ersetzen"), [this] { ReadCostTypes(); });
    m_grid->setupUB(6, QStringLiteral("Ergänzen um  neu verwendeter Positionen"),
                    QStringLiteral("Ergänzen um  neu verwendeter Positionen"), [this] { AppendPositions(); });

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // The coordinates are restored per user, before the grid opens.
    RestoreFormKoord(m_context.mainDatabase(), FormKey, m_context.state().CurrentUser, *this);
    m_grid->setLayoutStore(&m_context.layouts());
    try {
        m_grid->OpenIB(PositionTemplates::select(m_level), PositionTemplates::table(m_level), FormKey,
                       m_context.state().CurrentUser, m_context.mainDatabase());
    } catch (const Error& e) {
        m_context.prompter().error(e.message());
    }
}

TfReposVorgabe::~TfReposVorgabe()
{
    m_grid->CloseDataset();
}

void TfReposVorgabe::done(int result)
{
    // If the dataset cannot be closed, the dialog stays open and its coordinates are not written.
    if (!m_grid->CloseDataset())
        return;
    WriteFormKoord(m_context.mainDatabase(), FormKey, m_context.state().CurrentUser, *this);
    QDialog::done(result);
}

void TfReposVorgabe::reopenOn(qint64 idTpl)
{
    // A failed refresh is reported, and the row is still looked for in the grid as it now stands.
    try {
        m_grid->Refresh();
    } catch (const Error& e) {
        m_context.prompter().error(e.message());
    }
    if (idTpl > 0)
        m_grid->CD().locate(F_ID_TPL, Value(idTpl));
}

void TfReposVorgabe::change(const QString& question, const std::function<void(db::Transaction&)>& work)
{
    if (!question.isEmpty() && m_context.prompter().askYesNo(question) != Prompter::Answer::Yes)
        return;
    if (!m_grid->ApplyPendingUpdates())
        return;
    // The current template id is taken before the work runs, so the same row can be found again
    // afterwards; an empty grid gives 0, and then nothing is looked for.
    const qint64 current = m_grid->CD().rowCount() > 0 ? m_grid->CD().value(F_ID_TPL).toInt64() : 0;
    WaitCursor wait;
    // A failed transaction is reported by runReported, and the grid is refreshed in either case.
    UnitOfWork::runReported(m_context.mainDatabase(), work, m_context.prompter());
    reopenOn(current);
}

void TfReposVorgabe::ReadPositions()
{
    change(QStringLiteral("Damit werden alle vorhandenen Vorgabe-Positionen gelöscht und neu eingelesen\nWeiter?"),
           [this](db::Transaction& t) { PositionTemplates::fillFromPositions(t, m_level); });
}

void TfReposVorgabe::ReadCostTypes()
{
    change(QStringLiteral("Damit werden alle vorhandenen Vorgabe-Positionen gelöscht\n und durch die aktivierten "
                          "Kostenarten ersetzt!\nWeiter?"),
           [this](db::Transaction& t) { PositionTemplates::fillFromCostTypes(t, m_level); });
}

void TfReposVorgabe::AppendPositions()
{
    change(QStringLiteral("Damit werden die vorhandenen Vorgabe-Positionen um in Rechnungen benutzte,\n aber noch nicht "
                          "als Vorgabe-Positionen enthaltene Positionen ergänzt\nWeiter?"),
           [this](db::Transaction& t) { PositionTemplates::appendUsed(t, m_level); });
}

void TfReposVorgabe::Renumber()
{
    change(QStringLiteral("Es werden aufsteigend neue Positionsnummern vergeben!\nWeiter?"),
           [this](db::Transaction& t) { PositionTemplates::renumber(t, m_level); });
}

void TfReposVorgabe::Move(int direction)
{
    RecordSet& set = m_grid->CD();
    if (!set.isOpen() || set.rowCount() == 0)
        return;
    const qint64 id = set.value(F_ID_TPL).toInt64();
    if (id <= 0) // a new row not written yet
        return;
    // The empty question makes a move run without asking; change calls the work at once, so
    // capturing id by reference holds.
    change({}, [&](db::Transaction& t) { PositionTemplates::shift(t, m_level, id, direction); });
}

void openPositionTemplates(AppContext& context, QWidget* parent)
{
    // The level follows the state's vVerband flag: club level when it is set, member level
    // otherwise.
    TfReposVorgabe window(context, context.state().vVerband ? InvoiceLevel::Club : InvoiceLevel::Member, parent);
    window.exec();
}

} // namespace qel
