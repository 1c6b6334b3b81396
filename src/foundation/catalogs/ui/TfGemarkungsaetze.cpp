/*
 * Edits the yearly rates of one cadastral district, read from T_GEMARKUNG_SATZ, in a grid frame
 * placed below an OK/Cancel bar. The constructor builds the widgets, installs an insert hook that
 * stamps every new row with the district and the business year, and restores the saved window
 * position. The caller must set aGemarkung before the first show, because the first showEvent runs
 * FormActivate, which opens only that district's rows and adds an empty row when it finds none. OK
 * saves the window position and succeeds only when the frame's dataset has been written and
 * closed.
 */
#include "foundation/catalogs/ui/TfGemarkungsaetze.h"

#include "foundation/core/Error.h"
#include "foundation/data/UserValues.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/pickers/ui/BoundSelect.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include <QVBoxLayout>

namespace qel {

namespace {
const QString FormKey = QStringLiteral("GEMARKUNGSMASK");
}

TfGemarkungsaetze::TfGemarkungsaetze(db::Database& database, const QString& user, int businessYear,
                                     GridLayoutStore* layouts, QWidget* parent)
    : QDialog(parent), m_database(database), m_user(user), m_businessYear(businessYear)
{
    setObjectName(QStringLiteral("fGemarkungsaetze"));
    setWindowTitle(QStringLiteral("Standortsätze"));
    resize(720, 360);
    m_okCancel = new TfrmOkCancel(this);
    m_frTab = new TfrTabG(this);
    m_frTab->setObjectName(QStringLiteral("frTab"));
    m_frTab->setLayoutStore(layouts);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_okCancel);
    layout->addWidget(m_frTab, 1);
    // The handler's bool result is passed on as the OK outcome, so a refused write leaves the
    // dialog open.
    m_okCancel->setOkHandler([this] { return okClick(); });

    // The hook reads aGemarkung when the row is inserted, not when the hook is installed, so a
    // district set after construction still reaches every new row.
    m_frTab->CD().addHook(RecordSet::Event::AfterInsert, [this](RecordSet& set) {
        set.setValue(QStringLiteral("GEMARKUNG"), aGemarkung);
        set.setValue(QStringLiteral("JAHR"), m_businessYear);
    });
    RestoreFormKoord(m_database, FormKey, m_user, *this);
}

TfGemarkungsaetze::~TfGemarkungsaetze() = default;

void TfGemarkungsaetze::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // m_opened is set at the start of FormActivate, so only the first show opens the rates, even
    // when that open failed.
    if (m_opened)
        return;
    try {
        FormActivate();
    } catch (const Error& e) {
        // Errors are only reported here, so a failed open shows a message over an empty grid
        // instead of escaping the show event.
        prompter().error(e.message());
    }
}

void TfGemarkungsaetze::FormActivate()
{
    m_opened = true;
    OpenIBBound(*m_frTab, QStringLiteral("select * from T_GEMARKUNG_SATZ where Gemarkung=?"), {aGemarkung},
                QStringLiteral("T_GEMARKUNG_SATZ"), QStringLiteral("GEMSATZ"), m_user, m_database);
    // With no rates yet, the user starts on one new row, which the insert hook fills with district
    // and year.
    if (m_frTab->CD().isEmpty())
        m_frTab->CD().append();
}

bool TfGemarkungsaetze::okClick()
{
    // The position is saved before the close is tried, so it is kept even when the write is
    // refused.
    WriteFormKoord(m_database, FormKey, m_user, *this);
    // CloseDataset must succeed and the set must also be closed afterwards; if either fails, OK
    // returns false.
    return m_frTab->CloseDataset() && !m_frTab->CD().isOpen();
}

} // namespace qel
