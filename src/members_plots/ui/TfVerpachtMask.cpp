/*
 * Edits one lessor row of the list's dataset across three pages: general data, payment data with
 * bank details, and the lessor's parcels in a nested grid. Leaving a page or pressing OK saves the
 * lessor first, and leaving the parcels page also closes that grid. Entering the parcels page
 * opens the grid on this lessor's parcels. Parcels are added or opened in a parcel form, one at a
 * time. Buttons sum the parcel area into GFLAECHE, copy a payment date to the lessor's parcels in
 * the current club, and print the saved lessor's sheet.
 */
#include "members_plots/ui/TfVerpachtMask.h"

#include "members_plots/DeletionGuards.h"
#include "members_plots/LandParcels.h"
#include "members_plots/ui/MemberUiSupport.h"
#include "members_plots/ui/TfFlurstckMask.h"
#include "payments/transfers/LeaseTransfers.h"

#include "reports/MasterSheets.h"
#include "reports/TQELR.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/forms/FormFields.h"
#include "foundation/forms/PageSwitch.h"
#include "foundation/grid/ui/BoundGrid.h"
#include "foundation/grid/ui/FormRoundTrip.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"
#include "foundation/widgets/controls/MoneyEdit.h"
#include "foundation/widgets/controls/TSQLComboBox.h"
#include "foundation/widgets/controls/TfrPLZ_Ort1.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"
#include "payments/ui/TfrBLZBankG.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qel {

namespace {

const QString F_ID_VP = QStringLiteral("ID_VP");
const QString F_ID_FL = QStringLiteral("ID_FL");
const QString F_IBAN = QStringLiteral("IBAN");

// With autoDefault off, these buttons never become the dialog's default, so pressing Enter in a
// field does not trigger them.
QPushButton* smallButton(const QString& caption, const QString& hint)
{
    auto* button = new QPushButton(caption);
    button->setToolTip(hint);
    button->setAutoDefault(false);
    return button;
}

} // namespace

TfVerpachtMask::TfVerpachtMask(AppContext& context, TfrTabG& PFrame, qint64 aIDVP, QWidget* parent)
    : RecordForm(context, PFrame.CD(), QStringLiteral("Verpächter"), QStringLiteral("fVerpachtMask"), parent),
      m_frame(PFrame), m_idVp(aIDVP)
{
    AddPaymentDateChecks(*m_binding, QStringLiteral("Zahlungstermin"));
    buildUi();
}

// --- Layout ---------------------------------------------------------------------------------------

void TfVerpachtMask::buildUi()
{
    addPage(buildGeneralPage(), QStringLiteral("Allgemein"));
    addPage(buildPaymentPage(), QStringLiteral("Zahlungsdaten"));
    addPage(buildParcelsPage(), QStringLiteral("Flurstücke"));
    // The && short-circuits: when leaving Flurstücke and the parcel grid cannot close, SaveLessor
    // is not called. A false result from either step keeps the current page.
    m_pageSwitch = new PageSwitch(
        m_pages, [this](int from, int) { return (from != Flurstuecke || m_parcels->CloseDataset()) && SaveLessor(); },
        [this](int to) { enterPage(to); });

    // OK runs okSteps. The sheet button is disabled when no report module is present.
    okCancel()->setOkHandler([this] { return okSteps(); });
    m_okCancel->showAdditional(QStringLiteral("Stammblatt"));
    m_okCancel->AdditionalBtn()->setEnabled(m_context.reports() != nullptr);
    // The sheet reads the saved lessor; input not saved yet stays in the form.
    connect(m_okCancel->AdditionalBtn(), &QAbstractButton::clicked, this, [this] {
        if (TQELR* reports = m_context.reports())
            runGuarded([&] { Print_Stammblatt_VP(*reports, int(m_idVp)); }, m_context.prompter());
    });

    resize(860, 600);
    layOut();
}

QWidget* TfVerpachtMask::buildGeneralPage()
{
    FormBinding& b = *m_binding;
    const TwoColumnPage columns;
    FormFields l(b, FieldColumn(columns.left));
    // A plain label, so the internal ID is shown but cannot be edited.
    l.add(QStringLiteral("ID_VP (interne ID):"), new QLabel, F_ID_VP);
    l.text(QStringLiteral("VPNR:"), QStringLiteral("VPNR"))->setToolTip(QStringLiteral("Verpächternummer, frei wählbar"));
    l.text(QStringLiteral("Mieternummer:"), QStringLiteral("MIETERNR"));
    m_anrede = SalutationBox(m_context.mainDatabase());
    // FormActivate refreshes this box's entries each time the form is activated.
    l.add(QStringLiteral("Anrede:"), static_cast<QComboBox*>(m_anrede), QStringLiteral("ANREDE"));
    l.text(QStringLiteral("Name:"), QStringLiteral("NAME"));
    l.text(QStringLiteral("Vorname:"), QStringLiteral("VORNAME"));
    l.text(QStringLiteral("Zusatz:"), QStringLiteral("ZUSATZ"));
    l.text(QStringLiteral("Straße:"), QStringLiteral("STRASSE"));
    auto* place = l.frame(new TfrPLZ_Ort1);
    // setPlaces is only called when a data module exists.
    if (TDM* dm = m_context.dataModule())
        place->setPlaces(*dm, m_context.settings());

    FormFields r(b, FieldColumn(columns.right));
    r.text(QStringLiteral("Tel.:"), QStringLiteral("TEL"));
    r.text(QStringLiteral("Handy:"), QStringLiteral("TEL_FUNK"));
    r.text(QStringLiteral("Fax:"), QStringLiteral("FAX"));
    r.text(QStringLiteral("E_Mail:"), QStringLiteral("EMAIL"));
    r.memo(QStringLiteral("Text:"), QStringLiteral("TEXT"));
    for (int n = 1; n <= 4; ++n)
        r.text(QStringLiteral("F%1:").arg(n), QStringLiteral("F%1").arg(n));

    return columns.page;
}

QWidget* TfVerpachtMask::buildPaymentPage()
{
    FormBinding& b = *m_binding;
    const TwoColumnPage columns;
    FormFields l(b, FieldColumn(columns.left));
    m_area = smallButton(QStringLiteral("Summe aus Datenbestand"),
                         QStringLiteral("Ermittelt aus den hinterlegten Flurstücksdaten die Gesamtfläche"));
    connect(m_area, &QPushButton::clicked, this, &TfVerpachtMask::AreaClick);
    l.withButton(QStringLiteral("Gesamtfläche:"), new MoneyEdit, QStringLiteral("GFLAECHE"), m_area)->setMinimumWidth(110);

    auto* dates = new QGroupBox(QStringLiteral("(Vorgabe für die zugeordneten Flurstücke)"));
    FormFields d(b, FieldColumn(dates));
    // Builds one date row: the ZAHLTERMINn edit plus a button that copies that date to the
    // parcels. The button is stored in m_date1 or m_date2 through the reference.
    auto dateRow = [&](int which, QPushButton*& button) {
        button = smallButton(QStringLiteral("allen Flurstücken zuweisen"),
                             QStringLiteral("Zahlungstermin %1 allen Flurstücken des Verpächters zuweisen").arg(which));
        connect(button, &QPushButton::clicked, this, [this, which] { PaymentDateClick(which); });
        auto* edit = d.withButton(QStringLiteral("Zahlungstermin %1:").arg(which), new QLineEdit,
                                  QStringLiteral("ZAHLTERMIN%1").arg(which), button);
        // Only day and month are entered; PaymentDateClick checks the value with
        // PaymentDateProblem before using it.
        edit->setPlaceholderText(QStringLiteral("TT.MM."));
        edit->setMinimumWidth(70);
    };
    dateRow(1, m_date1);
    dateRow(2, m_date2);
    l.layout()->addRow(dates);
    l.text(QStringLiteral("Verwendungszweck:"), QStringLiteral("VERWENDUNG"));
    l.text(QStringLiteral("Bearbeitungsgebühr [%]:"), QStringLiteral("BGEBUEHR"))
        ->setToolTip(QStringLiteral("Bearbeitungsgebühr in Prozent, wird von der Pacht abgezogen"));

    FormFields r(b, FieldColumn(columns.right));
    m_bank = new TfrBLZBankG;
    m_bank->setIbanCompact(true);
    // With a data module, the bank frame takes its banks from it; otherwise the banks are read
    // from the main database.
    if (TDM* dm = m_context.dataModule())
        m_bank->setBanks(*dm);
    else
        m_bank->setBanks(m_context.mainDatabase(), ReadBankRows(m_context.mainDatabase()));
    r.frame(m_bank);

    return columns.page;
}

QWidget* TfVerpachtMask::buildParcelsPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    m_parcels = new TfrTabG(page);
    m_parcels->setObjectName(QStringLiteral("frTabFlurst"));
    layout->addWidget(m_parcels);
    m_parcels->takeNavigatorAction(QStringLiteral("insert"), this, [this] { NewParcel(); });
    m_parcels->setEditedByForm([this] { ParcelDblClick(); });
    // A parcel that plots, lease periods or charges still point at is not deleted.
    GuardDeletions(m_parcels->CD(), m_context.mainDatabase(), QStringLiteral("ID_FL"), ParcelDeletionBlocker);
    return page;
}

// --- Accessors ------------------------------------------------------------------------------------

QPushButton* TfVerpachtMask::sheetButton() const
{
    return m_okCancel->AdditionalBtn();
}

// --- Activation and pages -------------------------------------------------------------------------

void TfVerpachtMask::FormActivate()
{
    // A failed refresh of the salutations is only reported. The binding still goes into edit mode,
    // and the form still opens on Allgemein.
    try {
        WaitCursor wait;
        m_anrede->Refresh();
    } catch (const Error& e) {
        m_context.prompter().error(e.message());
    }
    m_binding->edit();
    m_binding->refresh();
    m_pageSwitch->showQuietly(Allgemein);
}

bool TfVerpachtMask::SaveLessor()
{
    // When the row cannot be saved, the caller refuses the page change or the OK.
    if (!SaveFormRow(*m_binding, m_frame, F_ID_VP, m_idVp))
        return false;
    // The IBAN is kept without blanks.
    const QString iban = m_binding->value(F_IBAN).toString();
    if (iban.contains(u' '))
        m_binding->setValue(F_IBAN, QString(iban).remove(u' '));
    return true;
}

void TfVerpachtMask::enterPage(int index)
{
    // Only the parcels page needs loading, and its grid is opened again on each entry.
    if (index != Flurstuecke)
        return;
    // An Abort ends the loading silently and any other Error is shown; in both cases the page
    // change is not undone.
    try {
        // The id is copied so that the query lambda captures a value instead of this.
        const qint64 id = m_idVp;
        OpenBoundGrid(*m_parcels, m_context, [id] { return LessorParcelsQuery(id); }, QStringLiteral("T_FLURST"),
                      QStringLiteral("VP_FLURST"));
    } catch (const Abort&) {
    } catch (const Error& e) {
        m_context.prompter().error(e.message());
    }
}

// --- Parcels --------------------------------------------------------------------------------------

void TfVerpachtMask::NewParcel()
{
    RecordSet& set = m_parcels->CD();
    // Only one parcel form may be open at a time; a second insert or double click just shows
    // ParcelMessages::FormOpen.
    if (m_parcelForm) {
        m_context.prompter().information(ParcelMessages::FormOpen);
        return;
    }
    if (!set.isOpen())
        return;
    // The extra step sets ID_VP on the appended row so that the new parcel belongs to this lessor.
    // NextParcelId supplies ID_FL, and 0 means no row was added.
    const qint64 id =
        AppendKeyedRow(set, m_context.prompter(), F_ID_FL, [this] { return NextParcelId(m_context.mainDatabase()); },
                       [&] { set.setValue(F_ID_VP, m_idVp); });
    if (id != 0)
        openParcelForm(id);
}

void TfVerpachtMask::ParcelDblClick()
{
    RecordSet& set = m_parcels->CD();
    if (m_parcelForm) {
        m_context.prompter().information(ParcelMessages::FormOpen);
        return;
    }
    if (!set.isOpen() || set.currentId() == 0)
        return;
    openParcelForm(set.value(F_ID_FL).toInt64());
}

void TfVerpachtMask::openParcelForm(qint64 idFl)
{
    // m_parcelForm is the pointer that NewParcel and ParcelDblClick check to allow one parcel form
    // at a time.
    EditRowInForm(m_context, *m_parcels, F_ID_FL, idFl, ParcelWithLessorRowQuery(idFl), this, m_parcelForm, m_runner);
}

// --- Buttons --------------------------------------------------------------------------------------

void TfVerpachtMask::AreaClick()
{
    Money area;
    try {
        // On a read error, GFLAECHE is left unchanged.
        area = LessorParcelArea(m_context.mainDatabase(), m_idVp);
    } catch (const Error& e) {
        m_context.prompter().error(e.message());
        return;
    }
    // The sum is shown with two decimals, and only a Yes answer writes it into GFLAECHE.
    if (m_context.prompter().askYesNo(QStringLiteral("Fläche Flurstücke : ") + area.toDisplayString(2) + u'\n'
                                      + ParcelMessages::TakeArea)
        == Prompter::Answer::Yes)
        m_binding->setValue(QStringLiteral("GFLAECHE"), area);
}

void TfVerpachtMask::PaymentDateClick(int which)
{
    // A club must be chosen, because its id is passed to SetLessorPaymentDate.
    if (!m_context.checkClub())
        return;
    const int club = m_context.state().pID_VE;
    // This is the form's current input, which may not be saved yet, and it is checked before
    // anything is written.
    const QString date = m_binding->value(QStringLiteral("ZAHLTERMIN%1").arg(which)).toString().trimmed();
    const QString problem = PaymentDateProblem(QStringLiteral("Zahlungstermin %1").arg(which), date);
    if (!problem.isEmpty()) {
        m_context.prompter().error(problem);
        return;
    }
    // The update runs in one transaction, and runReported shows any failure.
    UnitOfWork::runReported(
        m_context.mainDatabase(), [&](db::Transaction& t) { SetLessorPaymentDate(t, m_idVp, club, which, date); },
        m_context.prompter());
    // An open parcel grid is refreshed so the copied dates appear; a closed grid loads fresh when
    // its page is entered.
    if (m_parcels->CD().isOpen())
        m_parcels->Refresh();
}

// --- OK, cancel -----------------------------------------------------------------------------------

bool TfVerpachtMask::okSteps()
{
    // On the parcels page, the parcel grid must close before the lessor is saved. The binding is
    // cancelled only after the save succeeds.
    if (activePage() == Flurstuecke && !m_parcels->CloseDataset())
        return false;
    if (!SaveLessor())
        return false;
    m_binding->cancel();
    return true;
}

void TfVerpachtMask::dropInput()
{
    // The parcel grid is closed before the lessor input is dropped.
    CloseDroppingRefused(*m_parcels);
    m_binding->cancel();
}

TfFlurstckMask* TfVerpachtMask::parcelForm() const
{
    return m_parcelForm;
}

} // namespace qel
