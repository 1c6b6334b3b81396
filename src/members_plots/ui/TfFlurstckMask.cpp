/*
 * Implements the parcel form. The first page holds fields bound to the host grid's current row;
 * three more pages hold grids (lease history, plots, lessors), each opened only when its page is
 * entered. Before a page change the PageSwitch calls leavePage, which saves the parcel or closes
 * the grid being left, and refuses the switch on failure. enterPage then opens the new page's grid
 * for the key m_idFl. The lessor box and the read-only details in m_details are kept in step by
 * ShowLessorDetails. "Speichern" runs okSteps (save, close the grids, end the edit); dropInput
 * cancels the edit and closes the grids.
 */
#include "members_plots/ui/TfFlurstckMask.h"

#include "members_plots/LandParcels.h"
#include "members_plots/ui/MemberUiSupport.h"
#include "members_plots/ui/TfVerpachtMask.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/forms/FormFields.h"
#include "foundation/forms/PageSwitch.h"
#include "foundation/grid/ui/BoundGrid.h"
#include "foundation/grid/ui/FormRoundTrip.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"
#include "foundation/widgets/controls/TDBJNCheckBox.h"
#include "foundation/widgets/controls/TNSQLComboBox.h"
#include "foundation/widgets/controls/TSQLComboBox.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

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

const QString F_ID_FL = QStringLiteral("ID_FL");
const QString F_ID_VP = QStringLiteral("ID_VP");
const QString F_GEMARKUNG = QStringLiteral("GEMARKUNG");

} // namespace

// The binding works on the host frame's dataset (PFrame.CD()), so edits land in the host's current
// row; m_frame is kept because SaveFormRow saves through it.
TfFlurstckMask::TfFlurstckMask(AppContext& context, TfrTabG& PFrame, qint64 aIDFL, QWidget* parent)
    : RecordForm(context, PFrame.CD(), QStringLiteral("Flurstück"), QStringLiteral("fFlurstckMask"), parent),
      m_frame(PFrame), m_idFl(aIDFL)
{
    // Nothing of a parcel is saved without its number.
    m_binding->addCheck(QStringLiteral("FLURSTUECK"), notEmpty(ParcelMessages::NumberMissing));
    AddPaymentDateChecks(*m_binding, QStringLiteral("Zahltermin"));
    buildUi();
}

// --- Layout ---------------------------------------------------------------------------------------

void TfFlurstckMask::buildUi()
{
    auto* header = new QWidget(this);
    auto* headerLayout = new QHBoxLayout(header);
    m_headerClub = new QLabel(header);
    QFont bold = m_headerClub->font();
    bold.setBold(true);
    m_headerClub->setFont(bold);
    headerLayout->addWidget(new QLabel(QStringLiteral("Verein:"), header));
    headerLayout->addWidget(m_headerClub, 1);

    addPage(buildParcelPage(), QStringLiteral("Flurstück"));
    // The grid pointer is written through the reference, so m_leases, m_plots and m_lessors are
    // set before the hooks and actions below use them.
    auto gridPage = [this](TfrTabG*& grid, const char* name) {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        grid = new TfrTabG(page);
        grid->setObjectName(QString::fromLatin1(name));
        layout->addWidget(grid);
        return page;
    };
    addPage(gridPage(m_leases, "frTabPacht"), QStringLiteral("Pachtzinsverlauf"));
    addPage(gridPage(m_plots, "frTabParz"), QStringLiteral("Parzellen"));
    addPage(gridPage(m_lessors, "frTabVerpacht"), QStringLiteral("Verpächter"));
    // A page that cannot be left (the parcel could not be saved) keeps the user with the input.
    m_pageSwitch = new PageSwitch(m_pages, [this](int from, int) { return leavePage(from); },
                                  [this](int to) { enterPage(to); });

    // A new lease period belongs to this parcel and starts with the year.
    m_leases->CD().addHook(RecordSet::Event::AfterInsert, [this](RecordSet& set) {
        // The hook runs after each insert into the leases grid's dataset; QDate(year, 1, 1) is the
        // first day of the current year, whatever the day of the insert.
        set.setValue(F_ID_FL, m_idFl);
        set.setValue(QStringLiteral("BEGINN"), QDate(QDate::currentDate().year(), 1, 1));
    });
    // A new lessor gets its key and the lessor form.
    m_lessors->takeNavigatorAction(QStringLiteral("insert"), this, [this] { NewLessor(); });
    // A lessor is deleted as in the lessor list: never while parcels are still his.
    m_lessors->takeNavigatorAction(QStringLiteral("delete"), this, [this] {
        // While a lessor form is open, the delete action does nothing, so the row that form edits
        // is not removed under it.
        if (!m_lessorForm)
            DeleteLessorRow(*m_lessors, m_context);
    });
    // The plots are kept in the plot form.
    for (const char* name : {"insert", "delete", "edit", "post"})
        m_plots->navigatorAction(QString::fromLatin1(name))->setVisible(false);

    okCancel()->OKBtn()->setText(QStringLiteral("Speichern"));
    // okSteps replaces the plain accept: when it returns false, the form stays open with the
    // input.
    m_okCancel->setOkHandler([this] { return okSteps(); });

    resize(900, 620);
    layOut(header);
}

QWidget* TfFlurstckMask::buildParcelPage()
{
    FormBinding& b = *m_binding;
    db::Database& db = m_context.mainDatabase();
    auto* page = new QWidget;
    auto* columns = new QHBoxLayout(page);

    auto* left = new QWidget(page);
    FormFields l(b, FieldColumn(left));
    // The key is shown in a label, so it is displayed but not edited here.
    l.add(QStringLiteral("ID_FL (interne ID):"), new QLabel, F_ID_FL);
    m_club = new TNSQLComboBox;
    m_club->setObjectName(QStringLiteral("cbVerein"));
    m_club->setSQLDataBase(&db);
    // The club box shows VEREIN and is bound through its link field ID_VE to the row's ID_VE.
    m_club->setLinkField(QStringLiteral("ID_VE"));
    m_club->setDisplayedFields(QStringLiteral("VEREIN"));
    m_club->setSQL(QStringLiteral("select V.VEREIN, V.ID_VE from T_VEREINE V order by V.VEREIN"));
    l.add(QStringLiteral("Verein:"), m_club, QStringLiteral("ID_VE"));
    m_district = new TSQLComboBox;
    m_district->setObjectName(QStringLiteral("cbGemarkung"));
    // The district box is editable, so a name that is not in T_GEMARKUNG can be typed;
    // DistrictExit handles it when editing finishes.
    m_district->setEditable(true);
    m_district->setSQLDataBase(&db);
    m_district->setSQL(QStringLiteral("select GEMARKUNG from T_GEMARKUNG order by GEMARKUNG"));
    m_district->setDisplayedFields(F_GEMARKUNG);
    // The cast selects the FormFields::add overload for a plain combo box, binding its text to
    // GEMARKUNG; the class box and the check box below are bound the same way.
    l.add(QStringLiteral("Gemarkung/Flur :"), static_cast<QComboBox*>(m_district), F_GEMARKUNG);
    connect(m_district->lineEdit(), &QLineEdit::editingFinished, this, &TfFlurstckMask::DistrictExit);
    l.text(QStringLiteral("Flurstücksnr.:"), QStringLiteral("FLURSTUECK"));
    l.text(QStringLiteral("Teilstück:"), QStringLiteral("TEILSTUECK"))
        ->setToolTip(QStringLiteral("Flurstücksnummer, Zusatz"));
    l.text(QStringLiteral("Zusatz:"), QStringLiteral("ZUSATZ"));
    l.text(QStringLiteral("Grundbuchnr.:"), QStringLiteral("GRUNDBUCHNR"));
    l.text(QStringLiteral("PKN:"), QStringLiteral("PKN"));
    l.money(QStringLiteral("Gesamtfläche:"), QStringLiteral("FLAECHE"));
    l.money(QStringLiteral("Pachtzins €/m²:"), QStringLiteral("EPACHT"));
    l.date(QStringLiteral("Pachtvertrag vom:"), QStringLiteral("PACHTDATUM"));
    m_class = new TSQLComboBox;
    m_class->setObjectName(QStringLiteral("cbKlasse"));
    m_class->setEditable(true);
    m_class->setSQLDataBase(&db);
    m_class->setSQL(QStringLiteral("select KLASSE from T_KLASS_FLURST order by KLASSE"));
    m_class->setDisplayedFields(QStringLiteral("KLASSE"));
    l.add(QStringLiteral("Klassifizierung:"), static_cast<QComboBox*>(m_class), QStringLiteral("KLASSE"));
    auto* tax = new TDBJNCheckBox(QString());
    l.add(QStringLiteral("Grundsteuer B Pflicht:"), static_cast<QCheckBox*>(tax), QStringLiteral("GSBPFLICHTIG"));
    l.text(QStringLiteral("Zahltermin 1:"), QStringLiteral("ZAHLTERMIN1"))->setPlaceholderText(QStringLiteral("TT.MM."));
    l.text(QStringLiteral("Zahltermin 2:"), QStringLiteral("ZAHLTERMIN2"))->setPlaceholderText(QStringLiteral("TT.MM."));
    l.memo(QStringLiteral("Bemerkung:"), QStringLiteral("BEMERKUNG"));

    auto* right = new QGroupBox(QStringLiteral("Verpächter"), page);
    auto* rightLayout = FieldColumn(right);
    m_lessor = new TNSQLComboBox;
    m_lessor->setObjectName(QStringLiteral("cbVerpaechter"));
    m_lessor->setSQLDataBase(&db);
    m_lessor->setLinkField(F_ID_VP);
    m_lessor->setDisplayedFields(QStringLiteral("NAME;VORNAME"));
    m_lessor->setSQL(QStringLiteral("select V.* from T_VERPACHT V order by V.NAME, V.VORNAME"));
    // The lessor box is bound directly and placed in the right-hand group box rather than added
    // through FormFields.
    b.bind(m_lessor, F_ID_VP);
    rightLayout->addRow(QStringLiteral("Verpächter:"), m_lessor);
    // Each pair is a caption and a column of the lessor query (select V.*). The edits are
    // read-only, take no focus and are filled only by ShowLessorDetails.
    const std::pair<const char*, const char*> details[] = {
        {"Name:", "NAME"},           {"Vorname:", "VORNAME"},         {"Zusatz:", "ZUSATZ"},
        {"Straße:", "STRASSE"},      {"PLZ/", "PLZ"},                 {"Ort:", "ORT"},
        {"Zahltermin 1:", "ZAHLTERMIN1"}, {"Zahltermin 2:", "ZAHLTERMIN2"}, {"Tel:", "TEL"},
    };
    for (const auto& [caption, field] : details) {
        auto* edit = new QLineEdit;
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
        m_details.append({QString::fromLatin1(field), edit});
        rightLayout->addRow(QString::fromUtf8(caption), edit);
    }
    m_newLessor = new QPushButton(QStringLiteral("neuer Verpächter"));
    m_newLessor->setToolTip(QStringLiteral("Anlegen eines neuen Verpächters"));
    m_newLessor->setAutoDefault(false);
    connect(m_newLessor, &QPushButton::clicked, this, &TfFlurstckMask::NeuerVerpaechterClick);
    rightLayout->addRow(m_newLessor);

    // Choosing a lessor or a club, or activating the district or class box, refreshes the details
    // and the club name in the header.
    for (TNSQLComboBox* box : {m_lessor, m_club})
        connect(box, &TNSQLComboBox::keyChosen, this, [this] { ShowLessorDetails(); });
    for (QComboBox* box : {static_cast<QComboBox*>(m_district), static_cast<QComboBox*>(m_class)})
        connect(box, &QComboBox::activated, this, [this] { ShowLessorDetails(); });

    columns->addWidget(left, 3);
    columns->addWidget(right, 2);
    return page;
}

// --- Accessors ------------------------------------------------------------------------------------

QLineEdit* TfFlurstckMask::lessorDetail(const QString& field) const
{
    // Linear search by field name; a name that is not one of the nine detail fields gives nullptr.
    for (const auto& [name, edit] : m_details)
        if (name == field)
            return edit;
    return nullptr;
}

// --- Activation -----------------------------------------------------------------------------------

void TfFlurstckMask::openBoxes()
{
    // If one Refresh throws, the boxes after it are not refreshed; FormActivate reports the error
    // and still goes on.
    WaitCursor wait;
    m_club->Refresh();
    m_lessor->Refresh();
    m_district->Refresh();
    m_class->Refresh();
}

void TfFlurstckMask::FormActivate()
{
    try {
        openBoxes();
    } catch (const Error& e) {
        m_context.prompter().error(e.message());
    }
    // The row goes into edit and the widgets are refreshed only after openBoxes, so the bound
    // boxes already have their entries when the row's values are shown.
    m_binding->edit();
    m_binding->refresh();
    m_pageSwitch->showQuietly(Flurstueck);
    ShowLessorDetails();
}

void TfFlurstckMask::ShowLessorDetails()
{
    // With no lessor key chosen, every detail edit is cleared, so no earlier lessor's data stays
    // visible.
    const bool chosen = !m_lessor->currentKey().isEmpty();
    for (const auto& [field, edit] : m_details)
        edit->setText(chosen ? m_lessor->FieldByName(field).toString() : QString());
    m_headerClub->setText(m_club->currentText());
}

// --- Pages ----------------------------------------------------------------------------------------

bool TfFlurstckMask::leavePage(int index)
{
    // A false result keeps the user on the page. Leaving the parcel page saves the parcel; leaving
    // a grid page closes its dataset, which can refuse.
    switch (index) {
    case Flurstueck:
        return SaveParcel();
    case Pachtzinsverlauf:
        return m_leases->CloseDataset();
    case Parzellen:
        return m_plots->CloseDataset();
    case Verpaechter:
        // After the lessors page, the lessor box is re-read so new or changed lessors can be
        // chosen. The binding is refreshed to show the row's lessor again. A read error is
        // reported, but the page is still left.
        if (!m_lessors->CloseDataset())
            return false;
        try {
            m_lessor->Refresh();
        } catch (const Error& e) {
            m_context.prompter().error(e.message());
        }
        m_binding->refresh();
        ShowLessorDetails();
        return true;
    default:
        return true;
    }
}

void TfFlurstckMask::enterPage(int index)
{
    try {
        // Copying the key lets the query lambdas capture a value instead of `this`. The leases and
        // plots grids are opened for this parcel; the lessors grid is opened with all lessors.
        const qint64 id = m_idFl;
        switch (index) {
        case Pachtzinsverlauf:
            OpenBoundGrid(*m_leases, m_context, [id] { return ParcelLeasesQuery(id); }, QStringLiteral("T_FLURST_PACHT"),
                          QStringLiteral("FLURST_PACHT"));
            break;
        case Parzellen:
            OpenBoundGrid(*m_plots, m_context, [id] { return ParcelPlotsQuery(id); }, QString(),
                          QStringLiteral("FLURST_PARZ"));
            break;
        case Verpaechter:
            OpenBoundGrid(*m_lessors, m_context, [] { return AllLessorsQuery(); }, QStringLiteral("T_VERPACHT"),
                          QStringLiteral("FLURST_VERPACHT"));
            break;
        default:
            break;
        }
    } catch (const Abort&) {
    } catch (const Error& e) {
        m_context.prompter().error(e.message());
    }
}

void TfFlurstckMask::closeGrids()
{
    // All three grids are closed, whether or not their pages were entered.
    for (TfrTabG* grid : {m_leases, m_plots, m_lessors})
        if (grid)
            CloseDroppingRefused(*grid);
}

bool TfFlurstckMask::SaveParcel()
{
    // The bound row is saved through the host frame with the key field ID_FL and the value m_idFl.
    return SaveFormRow(*m_binding, m_frame, F_ID_FL, m_idFl);
}

// --- Lessors --------------------------------------------------------------------------------------

void TfFlurstckMask::NewLessor()
{
    // Only one lessor form is open at a time; a second request shows ParcelMessages::FormOpen
    // instead.
    if (m_lessorForm) {
        m_context.prompter().information(ParcelMessages::FormOpen);
        return;
    }
    RecordSet& set = m_lessors->CD();
    // The lessors dataset is open only after its page has been entered; otherwise nothing happens.
    if (!set.isOpen())
        return;
    // The new row gets its key from NextLessorId; an id of 0 is taken as failure and opens no
    // form.
    const qint64 id =
        AppendKeyedRow(set, m_context.prompter(), F_ID_VP, [this] { return NextLessorId(m_context.mainDatabase()); });
    if (id != 0)
        EditRowInForm(m_context, *m_lessors, F_ID_VP, id, LessorRowQuery(id), this, m_lessorForm, m_runner);
}

void TfFlurstckMask::NeuerVerpaechterClick()
{
    // Switching pages goes through leavePage, which saves the parcel and opens the lessors grid.
    // If the save fails, the page does not change and no lessor is created.
    setActivePage(Verpaechter);
    if (activePage() != Verpaechter)
        return;
    NewLessor();
    // Returning to the parcel page closes the lessors grid and re-reads the lessor box, so the new
    // lessor can be chosen in it.
    setActivePage(Flurstueck);
}

// --- District -------------------------------------------------------------------------------------

void TfFlurstckMask::DistrictExit()
{
    // GEMARKUNG is written only when it differs from the box's text; a refused setValue stops
    // here, so nothing is added to the catalogue.
    const QString text = m_district->currentText();
    if (m_binding->value(F_GEMARKUNG).toString() != text && !m_binding->setValue(F_GEMARKUNG, text))
        return;
    // An empty district is no name for the catalogue; the parcel may wait for it (with a warning).
    if (text.trimmed().isEmpty() || m_district->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0)
        return;
    // AddDistrict runs in a transaction. runReported returns false after reporting a failure, and
    // the box is then not refreshed.
    if (!UnitOfWork::runReported(m_context.mainDatabase(), [&](db::Transaction& t) { AddDistrict(t, text); },
                                 m_context.prompter()))
        return;
    try {
        // The blocker keeps the box's signals quiet while its list is re-read; the binding refresh
        // afterwards shows the row's district again.
        const QSignalBlocker block(m_district);
        m_district->Refresh();
    } catch (const Error& e) {
        m_context.prompter().error(e.message());
    }
    m_binding->refresh();
}

// --- Save, abort ----------------------------------------------------------------------------------

bool TfFlurstckMask::okSteps()
{
    // From another page, that page is left first; if it refuses, the form stays open. The parcel
    // is then saved even when the parcel page was already showing.
    if (activePage() != Flurstueck && !leavePage(activePage()))
        return false;
    if (!SaveParcel())
        return false;
    closeGrids();
    // The parcel is saved; the land tax needs its district, which may follow later.
    if (m_binding->value(F_GEMARKUNG).toString().trimmed().isEmpty())
        m_context.prompter().error(ParcelMessages::DistrictMissing);
    // The visit ends: the host takes the row as saved.
    m_binding->cancel();
    return true;
}

void TfFlurstckMask::dropInput()
{
    // Only the edit since the last SaveParcel is dropped; what was saved stays saved.
    m_binding->cancel();
    closeGrids();
}

TfVerpachtMask* TfFlurstckMask::lessorForm() const
{
    // m_lessorForm is a QPointer, so this becomes null once the lessor form is destroyed.
    return m_lessorForm;
}

} // namespace qel
