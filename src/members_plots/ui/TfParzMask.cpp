/*
 * Edits one plot row, the current row of the host frame's dataset, in a paged dialog: general data
 * with tenant, parcel, taxes and class; the garden house; insurance, water and power meters; free
 * fields; the tenant history; and attachments. A PageSwitch gates every tab change: the target
 * needs a plot key unless it is Allgemein, the page being left must accept its leave hook, and the
 * plot is then saved. Entering a page runs its enter hook, and the history grid opens only while
 * its page is shown. FormActivate must run before the dialog is shown. "frei" ends the lease in a
 * transaction of its own, and m_otherPlotsChanged marks changes made outside this row.
 */
#include "members_plots/ui/TfParzMask.h"

#include "members_plots/PlotMessages.h"
#include "members_plots/PlotRules.h"
#include "members_plots/PlotSheets.h"
#include "members_plots/PlotTenancy.h"
#include "members_plots/ui/AttachmentPage.h"
#include "members_plots/ui/PlotInsurancePage.h"
#include "members_plots/ui/MemberUiSupport.h"
#include "members_plots/ui/MeterPage.h"
#include "members_plots/ui/PlotGridSupport.h"
#include "members_plots/ui/TfPaechterMask.h"
#include "members_plots/ui/TfrMitgl.h"
#include "reports/TQELR.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/core/Money.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/forms/FormFields.h"
#include "foundation/forms/PageSwitch.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"
#include "foundation/settings/Storage.h"
#include "foundation/widgets/controls/MoneyEdit.h"
#include "foundation/widgets/controls/TDBJNCheckBox.h"
#include "foundation/widgets/controls/TNSQLComboBox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qel {

namespace {

// Column names of the plot row that are used in more than one place below.
const QString F_ID_PZ = QStringLiteral("ID_PZ");
const QString F_ID_MG = QStringLiteral("ID_MG");
const QString F_ID_FL = QStringLiteral("ID_FL");
const QString F_GARTEN = QStringLiteral("GARTEN");
const QString F_ATT = QStringLiteral("ATT");
const QString F_BEREICH = QStringLiteral("BEREICH");
const QString F_FLAECHE = QStringLiteral("FLAECHE");
const QString F_KL = QStringLiteral("KL");
const QString F_GSA = QStringLiteral("GSA");
const QString F_GSB = QStringLiteral("GSB");
const QString QEL = QStringLiteral("QEL");

// A form column whose expanding editors take up the spare width.
QFormLayout* formLayout(QWidget* parent)
{
    return FieldColumn(parent, QFormLayout::ExpandingFieldsGrow);
}

// Trimmed, so a value made only of blanks counts as empty in the checks and comparisons below.
QString text(const Value& value)
{
    return value.toString().trimmed();
}

// A read error counts as nothing stored. The format writeReadingDates uses is tried first, then
// ISO; text in neither form, or none at all, gives today.
QDate readDateSetting(TStorage& settings, const QString& key)
{
    QString stored;
    try {
        stored = settings.readString(QStringLiteral("QEL"), key).trimmed();
    } catch (const Error&) {
    }
    QDate date = QDate::fromString(stored, QStringLiteral("dd.MM.yyyy"));
    if (!date.isValid())
        date = QDate::fromString(stored, Qt::ISODate);
    return date.isValid() ? date : QDate::currentDate();
}

} // namespace

// aIDPZ is the plot's key (the checks below treat 0 or less as a plot not yet saved) and aIDVE the
// club's. The binding works on PFrame.CD(), so every edit here lands in the host grid's row.
TfParzMask::TfParzMask(AppContext& context, TfrTabG& PFrame, qint64 aIDPZ, int aIDVE, QWidget* parent)
    : RecordForm(context, PFrame.CD(), QStringLiteral("Parzelle"), QStringLiteral("fParzMask"), parent),
      m_frame(PFrame),
      m_idPz(aIDPZ),
      m_idVe(aIDVE)
{
    buildUi();
}

// The reading dates are written here as well, for a dialog that is destroyed without a close
// event; writeReadingDates does this only once. The attachment page's leave result is not used
// here.
TfParzMask::~TfParzMask()
{
    writeReadingDates();
    if (m_history)
        m_history->CloseDataset();
    if (m_attachments)
        m_attachments->leave();
    // The editors go before the binding that feeds them.
    m_binding.reset();
}

// --- Layout ---------------------------------------------------------------------------------------

void TfParzMask::buildUi()
{
    auto* header = new QWidget(this);
    auto* headerLayout = new QHBoxLayout(header);
    auto* garten = new QLabel(header);
    auto* att = new QLabel(header);
    auto* id = new QLabel(header);
    headerLayout->addWidget(new QLabel(QStringLiteral("Parzelle:"), header));
    headerLayout->addWidget(garten);
    headerLayout->addWidget(att);
    headerLayout->addStretch(1);
    headerLayout->addWidget(new QLabel(QStringLiteral("ID_PZ:"), header));
    headerLayout->addWidget(id);

    // pageWidget and the hook map use a Page value as the tab index, so the tabs must be added in
    // exactly this order.
    m_pages->addTab(buildGeneralPage(), QStringLiteral("Allgemein"));
    m_pages->addTab(buildHousePage(), QStringLiteral("Laube"));
    // The insurance, meter and attachment pages are filled by their own windows.
    for (const char* caption : {"Laubenversicherung", "Wasser", "Elektro"}) {
        auto* page = new QWidget;
        new QVBoxLayout(page);
        m_pages->addTab(page, QString::fromUtf8(caption));
    }
    m_pages->addTab(buildExtraPage(), QStringLiteral("Zusatz-Infos"));
    m_pages->addTab(buildHistoryPage(), QStringLiteral("Pächterjournal"));
    auto* attachments = new QWidget;
    auto* attachmentLayout = new QVBoxLayout(attachments);
    attachmentLayout->setContentsMargins(0, 0, 0, 0);
    // The plot's documents, opened when the page is entered (the plot has its key by then).
    m_attachments = new AttachmentPage(m_context, QStringLiteral("PZ"), [this] { return m_idPz; }, attachments);
    attachmentLayout->addWidget(m_attachments);
    // The leave hook's result goes back through leavePage and can stop the page change.
    setPageHooks(Anhaenge, {[this] { m_attachments->enter(); }, [this] { return m_attachments->leave(); }});
    m_pages->addTab(attachments, QStringLiteral("Anhänge"));
    // The plot's garden-house insurances of a year.
    m_insurance = new PlotInsurancePage(PlotInsurancePage::Scope::Plot, m_context, [this] { return m_idPz; },
                                        [this] { return m_idVe; });
    pageWidget(Laubenversicherung)->layout()->addWidget(m_insurance);
    setPageHooks(Laubenversicherung, {[this] { m_insurance->enter(); }, [this] { return m_insurance->leave(); }});
    // A plot without key has nothing the other pages could hang on.
    m_pageSwitch = new PageSwitch(
        m_pages, [this](int from, int to) { return (m_idPz > 0 || to == Allgemein) && leavePage(from) && SavePlot(); },
        [this](int to) { enterPage(to); });
    // This needs the empty Wasser and Elektro pages built above.
    buildMeterPages();

    auto* buttons = new QWidget(this);
    auto* buttonLayout = new QHBoxLayout(buttons);
    m_sheet = new QPushButton(QStringLiteral("Stammblatt"), buttons);
    m_sheet->setObjectName(QStringLiteral("btStammblatt"));
    // The plot sheet is a print of the report module.
    m_sheet->setEnabled(m_context.reports() != nullptr);
    m_sheet->setToolTip(QStringLiteral("Druckt das Stammblatt der Parzelle"));
    connect(m_sheet, &QPushButton::clicked, this, &TfParzMask::SheetClick);
    auto* save = new QPushButton(QStringLiteral("Speichern"), buttons);
    save->setObjectName(QStringLiteral("btSave"));
    auto* cancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Abbrechen"), buttons);
    cancel->setObjectName(QStringLiteral("btCancel"));
    buttonLayout->addWidget(m_sheet);
    buttonLayout->addStretch(1);
    buttonLayout->addWidget(save);
    buttonLayout->addWidget(cancel);
    // Auto-default is off for every button so that Enter in an editor does not press Speichern or
    // Abbrechen.
    for (QPushButton* button : buttons->findChildren<QPushButton*>())
        button->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &TfParzMask::SaveClick);
    connect(cancel, &QPushButton::clicked, this, &TfParzMask::CancelClick);

    layOut(header, buttons);
    // The header follows the row; bound last, so the editors come first for each field.
    m_binding->bind(garten, F_GARTEN);
    m_binding->bind(att, F_ATT);
    m_binding->bind(id, F_ID_PZ);
    resize(980, 660);
}

QWidget* TfParzMask::buildGeneralPage()
{
    FormBinding& b = *m_binding;
    db::Database& db = m_context.mainDatabase();
    const TwoColumnPage columns;
    FormFields l(b, formLayout(columns.left));
    auto* number = new QWidget;
    auto* numberLayout = new QHBoxLayout(number);
    numberLayout->setContentsMargins(0, 0, 0, 0);
    m_garten = new QLineEdit;
    m_garten->setObjectName(QStringLiteral("eGarten"));
    m_garten->setToolTip(QStringLiteral("Parzellen-Nr, Gartennummer"));
    // The header's label is bound to the same field later, so the header shows the number while it
    // is typed.
    b.bind(m_garten, F_GARTEN);
    auto* att = new QLineEdit;
    att->setToolTip(QStringLiteral("Zusatz zur Gartennummer, z.B. a"));
    b.bind(att, F_ATT);
    numberLayout->addWidget(m_garten, 2);
    numberLayout->addWidget(att, 1);
    l.layout()->addRow(QStringLiteral("Garten/Attr.:"), number);
    l.text(QStringLiteral("Bereich:"), F_BEREICH);
    l.text(QStringLiteral("Lage:"), QStringLiteral("LAGE"));
    // The area uses the decimal editor of the amounts, which is why classChanged and
    // updateTotalLease handle it as Money.
    l.add(QStringLiteral("Fläche der Parzelle:"), new MoneyEdit, F_FLAECHE);
    l.add(QStringLiteral("ID_PZ (interne ID):"), new QLabel, F_ID_PZ);
    l.money(QStringLiteral("Wert:"), QStringLiteral("WERT"));
    l.money(QStringLiteral("Preis laut Kauf:"), QStringLiteral("PREISLAUTKAUF"));
    m_gsa = l.money(QStringLiteral("Grundsteuer A:"), F_GSA);
    m_gsb = l.money(QStringLiteral("Grundsteuer B:"), F_GSB);
    // Amounts show cents; a fourth decimal someone typed still shows.
    for (const QString& field : {QStringLiteral("WERT"), QStringLiteral("PREISLAUTKAUF"), F_GSA, F_GSB})
        if (auto* amount = qobject_cast<MoneyEdit*>(b.widgetFor(field)))
            amount->setDecimals(2);
    // The labels are kept so they can be greyed out with their editors; they may be null if the
    // layout holds no QLabel, which is why they are checked before use.
    m_gsaLabel = qobject_cast<QLabel*>(l.layout()->labelForField(m_gsa));
    m_gsbLabel = qobject_cast<QLabel*>(l.layout()->labelForField(m_gsb));
    // editingFinished fires on leaving the field or on Enter; gsaLeft and gsbLeft keep only one of
    // the two taxes above zero.
    connect(m_gsa, &QLineEdit::editingFinished, this, &TfParzMask::gsaLeft);
    connect(m_gsb, &QLineEdit::editingFinished, this, &TfParzMask::gsbLeft);
    m_class = new QComboBox;
    m_class->setObjectName(QStringLiteral("cbKL"));
    m_class->addItem(QStringLiteral("Physische Parzelle"), QStringLiteral("P"));
    m_class->addItem(QStringLiteral("Virtuelle Parzelle"), QStringLiteral("V"));
    m_class->setToolTip(QStringLiteral("eine Virtuelle Parzelle ist z.B. d. Vereinshaus"));
    // The entries stand for the letters behind them.
    b.bind(m_class, F_KL, ComboStores::Data);
    l.layout()->addRow(QStringLiteral("Klassifizierung:"), m_class);
    // activated fires only on a choice by the user, so the binding loading a row never triggers
    // the area question.
    connect(m_class, &QComboBox::activated, this, &TfParzMask::classChanged);
    l.integer(QStringLiteral("Reihenfolge bei Wasser-Ablesung"), QStringLiteral("POS_ZABL_W"));
    l.integer(QStringLiteral("Reihenfolge bei Strom-Ablesung"), QStringLiteral("POS_ZABL_E"));
    l.date(QStringLiteral("Datum letzter Pächterwechsel:"), QStringLiteral("LPACHTWECHSEL"));
    l.memo(QStringLiteral("Bemerkung"), QStringLiteral("BEMERKUNG"));

    auto* rightLayout = new QVBoxLayout(columns.right);
    auto* tenantBox = new QGroupBox(QStringLiteral("Pächter:"), columns.right);
    auto* tenantLayout = new QVBoxLayout(tenantBox);
    m_tenant = new TfrMitgl(db, tenantBox);
    // The tenant frame reads the member from the plot row itself; a choice comes back through
    // memberChosen and is written into ID_MG by tenantChosen.
    m_tenant->setMSrc(&m_frame.CD());
    connect(m_tenant, &TfrMitgl::memberChosen, this, &TfParzMask::tenantChosen);
    tenantLayout->addWidget(m_tenant);
    auto* freeRow = new QHBoxLayout;
    m_free = new QToolButton(tenantBox);
    m_free->setObjectName(QStringLiteral("sbFrei"));
    m_free->setText(QStringLiteral("frei"));
    m_free->setToolTip(QStringLiteral("Pächter löschen und Parzelle  \"frei\" setzen"));
    connect(m_free, &QToolButton::clicked, this, &TfParzMask::FreiClick);
    freeRow->addWidget(m_free);
    freeRow->addStretch(1);
    tenantLayout->addLayout(freeRow);
    rightLayout->addWidget(tenantBox);

    auto* parcelBox = new QGroupBox(QStringLiteral("Flurstück und Pacht"), columns.right);
    auto* parcelForm = formLayout(parcelBox);
    // The parcel list's SQL depends on the club and is set in FormActivate. The key is ID_FL, and
    // two columns are shown per entry.
    m_parcel = new TNSQLComboBox;
    m_parcel->setObjectName(QStringLiteral("cbFlurst"));
    m_parcel->setSQLDataBase(&db);
    m_parcel->setLinkField(F_ID_FL);
    m_parcel->setDisplayedFields(QStringLiteral("FLURSTUECK;GEMARKUNG"));
    auto* toAll = new QToolButton;
    toAll->setObjectName(QStringLiteral("sbFlurstAlle"));
    toAll->setText(QStringLiteral("..."));
    toAll->setToolTip(QStringLiteral("Setzt die Flurstücknummer bei allen Parzellen des Vereins ohne Flurstückszuordnung"));
    connect(toAll, &QToolButton::clicked, this, &TfParzMask::ParcelToAllClick);
    // The combo is bound to ID_FL, and the "..." button next to it copies the chosen parcel to the
    // club's plots that have none.
    FormFields(b, parcelForm).withButton(QStringLiteral("Flurstück:"), m_parcel, F_ID_FL, toAll);
    // Bound first: the binding has the chosen parcel's key before the form reads it.
    connect(m_parcel, &TNSQLComboBox::keyChosen, this, [this] { parcelChosen(); });
    m_lessor = new QLabel;
    m_lessor->setObjectName(QStringLiteral("lVerpaechter"));
    m_leasePerSqm = new QLabel;
    m_leasePerSqm->setObjectName(QStringLiteral("lEPacht"));
    m_totalLease = new QLabel;
    m_totalLease->setObjectName(QStringLiteral("lGPacht"));
    parcelForm->addRow(QStringLiteral("Verpächter:"), m_lessor);
    parcelForm->addRow(QStringLiteral("Pacht pro m²:"), m_leasePerSqm);
    parcelForm->addRow(QStringLiteral("Gesamtpacht:"), m_totalLease);
    rightLayout->addWidget(parcelBox);

    auto* supply = new QWidget(columns.right);
    FormFields s(b, formLayout(supply));
    m_water = s.check(QStringLiteral("Wasseranschluss:"), QStringLiteral("WASSER"));
    m_power = s.check(QStringLiteral("Stromanschluss."), QStringLiteral("ELT"));
    // clicked, unlike toggled, comes only from the user, so loading a row never triggers the
    // readings check.
    connect(m_water, &QCheckBox::clicked, this, [this](bool checked) { connectionClicked(u'W', checked); });
    connect(m_power, &QCheckBox::clicked, this, [this](bool checked) { connectionClicked(u'E', checked); });
    rightLayout->addWidget(supply);

    // Only shown for a plot without a tenant (updateClearingControls).
    m_clearing = new QWidget(columns.right);
    FormFields c(b, formLayout(m_clearing));
    c.check(QStringLiteral("Parzelle beräumt:"), QStringLiteral("BERAEUMT"));
    c.text(QStringLiteral("beräumt seit:"), QStringLiteral("MONAT_BERAEUMUNG"));
    rightLayout->addWidget(m_clearing);
    rightLayout->addStretch(1);

    // The total lease follows the area and the parcel.
    connect(&m_frame.CD(), &RecordSet::valueChanged, this, [this](int field) {
        // This fires for every field of the row, including changes made by code such as "frei" or
        // classChanged. The indexes are looked up on each call.
        if (field == m_frame.CD().fieldIndex(F_FLAECHE))
            updateTotalLease();
        else if (field == m_frame.CD().fieldIndex(F_ID_MG))
            updateClearingControls();
    });

    return columns.page;
}

QWidget* TfParzMask::buildHousePage()
{
    FormBinding& b = *m_binding;
    auto* page = new QWidget;
    auto* columns = new QHBoxLayout(page);

    auto* left = new QWidget(page);
    auto* leftLayout = new QVBoxLayout(left);
    auto* areas = new QGroupBox(QStringLiteral("  Flächen in m²  "), left);
    FormFields a(b, formLayout(areas));
    a.add(QStringLiteral("Laubenfläche:"), new MoneyEdit, QStringLiteral("LFLAECHE"));
    a.add(QStringLiteral("Kellerfläche:"), new MoneyEdit, QStringLiteral("KELLERFL"));
    a.add(QStringLiteral("Freisitzfläche:"), new MoneyEdit, QStringLiteral("FSFL"));
    a.add(QStringLiteral("Gewächshausfläche:"), new MoneyEdit, QStringLiteral("GEWFLAECHE"));
    leftLayout->addWidget(areas);
    auto* building = new QWidget(left);
    FormFields f(b, formLayout(building));
    // Editable, so a house type outside the list can still be typed and stored.
    auto* kind = f.choice(QStringLiteral("Bauart:"), QStringLiteral("BAUART"),
                          {QStringLiteral("Keine Laube"), QStringLiteral("Massiv"), QStringLiteral("Holz"),
                           QStringLiteral("Fertigteil")});
    kind->setEditable(true);
    f.text(QStringLiteral("Baujahr:"), QStringLiteral("BJAHR"));
    f.date(QStringLiteral("letzte Wertabschätzung:"), QStringLiteral("LWERTABSCH"));
    f.text(QStringLiteral("Art Nebengebäude:"), QStringLiteral("NEBENGEBART"));
    f.text(QStringLiteral("Art der Tiere:"), QStringLiteral("TIERART"));
    auto* toilet = f.choice(QStringLiteral("Toilettenart:"), QStringLiteral("TOILETTENART"),
                            {QStringLiteral("Abwassergrube"), QStringLiteral("Sickergrube"), QStringLiteral("Chemietoilette"),
                             QStringLiteral("Campingtoilette"), QStringLiteral("Eimertoilette"),
                             QStringLiteral("Wassertoilette"), QStringLiteral("Biotoilette"), QStringLiteral("Sonstiges")});
    toilet->setEditable(true);
    leftLayout->addWidget(building);
    leftLayout->addStretch(1);

    auto* right = new QGroupBox(QStringLiteral("Ausstattung"), page);
    auto* grid = new QGridLayout(right);
    // Each pair is the caption and the field of one yes/no toggle.
    const std::pair<const char*, const char*> flags[] = {
        {"Dusche", "DUSCHE"},           {"Esse", "ESSE"},
        {"Kompostbereich", "KOMPOSTBER"}, {"Spüle", "SPUELE"},
        {"Wasser in der Laube", "WASSINLAUBE"}, {"Waschbecken", "WASCHBECKEN"},
        {"Sammelwasseranschluss", "WASAMMEL"}, {"fließendes Wasser", "WAFLIESSEND"},
        {"Brunnen", "WABRUNNEN"},       {"Wasserhahn außen", "WAAUSSEN"},
        {"Tierhaltung erlaubt", "TIERHALTER"}, {"Strom in der Laube", "ELTINLAUBE"},
        {"Nebengebäude", "NEBENGEB"},   {"Bauabnahme erfolgt", "BAUABNAHME"},
        {"Teich", "TEICH"},             {"Toilette", "TOILETTE"},
        {"Parkplatz", "PARKPLATZ"},     {"Propangasanschluss", "PROPAN"},
    };
    int n = 0;
    for (const auto& [caption, field] : flags) {
        auto* box = new TDBJNCheckBox(QString::fromUtf8(caption), right);
        // The cast picks the check box overload of bind.
        b.bind(static_cast<QCheckBox*>(box), QString::fromLatin1(field));
        // Two columns filled row by row: n = 3 ("Spüle") lands in row 1, column 1, and n = 4
        // starts row 2.
        grid->addWidget(box, n / 2, n % 2);
        ++n;
    }
    columns->addWidget(left, 1);
    columns->addWidget(right, 1);
    return page;
}

QWidget* TfParzMask::buildExtraPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* free = new QGroupBox(QStringLiteral("Freie Felder, die bei Bedarf beliebig genutzt werden können"), page);
    auto* freeLayout = formLayout(free);
    // The four free fields F1 to F4. Their captions come from the settings in FormActivate and can
    // be changed by double-clicking the label (eventFilter).
    for (int n = 1; n <= 4; ++n) {
        const QString name = QStringLiteral("F%1").arg(n);
        auto* label = new QLabel(name);
        label->setObjectName(QStringLiteral("l") + name);
        label->setToolTip(QStringLiteral("Doppelklick: Bedeutung des Feldes festlegen"));
        label->installEventFilter(this);
        m_freeFieldLabels << label;
        auto* edit = new QLineEdit;
        m_binding->bind(edit, name);
        freeLayout->addRow(label, edit);
    }
    layout->addWidget(free);
    layout->addStretch(1);
    return page;
}

QWidget* TfParzMask::buildHistoryPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // The tenant history of the plot. Its data is only opened while its page is shown
    // (openHistory, closeHistory).
    m_history = new TfrTabG(page);
    m_history->setObjectName(QStringLiteral("frTabPacht"));
    m_history->setLayoutStore(&m_context.layouts());
    m_history->AddFMenuItem(QStringLiteral("Daten Gartenübernahme exportieren (Serienbriefbasis)"),
                            QStringLiteral("Daten für einen Serienbrief zur Gartenübergabe"), [this] { ExportTakeoverData(); });
    // The navigator's insert and the grid's edit both go through the lease dialog instead of
    // editing the grid row directly.
    m_history->takeNavigatorAction(QStringLiteral("insert"), this, [this] { NewLeaseRow(); });
    m_history->setEditedByForm([this] { EditLeaseRow(); });
    layout->addWidget(m_history);
    return page;
}

void TfParzMask::buildMeterPages()
{
    for (const Page page : {Wasser, Elektro}) {
        const bool water = page == Wasser;
        auto* meters = new MeterPage(m_context, water ? MeterKind::PlotWater : MeterKind::PlotPower, pageWidget(page));
        // The key known when the page is built, that is, the constructor's.
        meters->setOwner(m_idPz);
        // New readings start at the date of the last one typed, for typing a whole round.
        meters->setDefaultDate([this, water] { return water ? m_lwAblesung : m_leAblesung; });
        // Each reading typed moves the default for the next one to its date.
        meters->setDateUsed([this, water](const QDate& date) { (water ? m_lwAblesung : m_leAblesung) = date; });
        pageWidget(page)->layout()->addWidget(meters);
        setPageHooks(page, {[meters] { meters->enter(); }, [meters] { return meters->leave(); }});
        (water ? m_waterMeters : m_powerMeters) = meters;
    }
}

// --- Accessors -----------------------------------------------------------------------------------

QWidget* TfParzMask::pageWidget(Page page) const
{
    return m_pages->widget(int(page));
}

QLabel* TfParzMask::freeFieldLabel(int n) const
{
    // Counted from 1: n = 1 gives the F1 label, while 0 or 5 give null.
    return n >= 1 && n <= m_freeFieldLabels.size() ? m_freeFieldLabels.at(n - 1) : nullptr;
}

// --- Activation -----------------------------------------------------------------------------------

void TfParzMask::FormActivate()
{
    // Read again on each activation, so a date stored by an earlier form is the start here.
    m_lwAblesung = readDateSetting(m_context.settings(), QStringLiteral("LWABLESUNG"));
    m_leAblesung = readDateSetting(m_context.settings(), QStringLiteral("LEABLESUNG"));
    for (QLabel* label : std::as_const(m_freeFieldLabels))
        m_context.setFreeFieldCaption(*label, QStringLiteral("P"));
    m_binding->edit();
    m_pageSwitch->showQuietly(Allgemein);
    // Kept for classChanged, which compares against the class before the change.
    m_classBefore = text(m_binding->value(F_KL));
    // The number, suffix and area as loaded; checkGarden queries for duplicates only when one of
    // them has changed.
    m_gartenAlt = text(m_binding->value(F_GARTEN));
    m_attAlt = text(m_binding->value(F_ATT));
    m_bereichAlt = text(m_binding->value(F_BEREICH));
    // A failure inside is reported through the prompter, and the steps after the block still run
    // with whatever was set before the error.
    runGuarded(
        [&] {
            WaitCursor wait;
            db::Database& db = m_context.mainDatabase();
            m_tenant->aIDMG = TenantKey(m_binding->value(F_ID_MG));
            // -1 stands for no club in the tenant frame.
            m_tenant->aIDVE = m_idVe > 0 ? m_idVe : -1;
            m_tenant->OpenBoxes();
            // The tax mode of the club for the business year decides whether A and B are computed
            // rather than typed.
            m_taxMode = ClubPropertyTaxMode(db, m_idVe, m_context.businessYear());
            const ListQuery parcels = ParcelChoiceQuery(m_idVe);
            m_parcel->setSQL(parcels.sql, parcels.params);
            m_parcel->Refresh();
        },
        m_context.prompter());
    m_gsa->setEnabled(!m_taxMode.calcA);
    if (m_gsaLabel)
        m_gsaLabel->setEnabled(!m_taxMode.calcA);
    // This runs after the parcel list is refreshed, so the row's ID_FL can be found in it.
    showParcel();
    updateClearingControls();
    m_garten->setFocus();
}

// --- Pages ----------------------------------------------------------------------------------------

void TfParzMask::setPageHooks(Page page, PageHooks hooks)
{
    m_pageHooks[int(page)] = std::move(hooks);
}

bool TfParzMask::leavePage(int index)
{
    // The history dataset is closed before the hook runs, whatever the hook then answers.
    if (index == Paechterjournal)
        closeHistory();
    const auto hooks = m_pageHooks.find(index);
    if (hooks != m_pageHooks.end() && hooks->second.leave)
        return hooks->second.leave();
    return true;
}

void TfParzMask::enterPage(int index)
{
    // The history is opened for the current key before the page's own hook runs.
    if (index == Paechterjournal)
        openHistory();
    const auto hooks = m_pageHooks.find(index);
    if (hooks != m_pageHooks.end() && hooks->second.enter)
        hooks->second.enter();
}

bool TfParzMask::SavePlot()
{
    // A page change or a print saves as Speichern does, so a plot without number is refused here
    // too (the user stays on the page with the field).
    if (text(m_binding->value(F_GARTEN)).isEmpty()) {
        m_context.prompter().error(PlotMessages::EmptyGarden);
        m_garten->setFocus();
        return false;
    }
    RecordSet& set = m_frame.CD();
    if (!m_binding->post())
        return false;  // a rule refused it or it could not be written (message shown)
    // A change that could not be written before is tried again.
    if (set.hasChanges() && !m_frame.ApplyPendingUpdates())
        return false;
    // Back into edit, because the form goes on editing the same row after a page change or a
    // print.
    m_binding->edit();
    return true;
}

// --- Tenant, parcel, tax, class -------------------------------------------------------------------

void TfParzMask::tenantChosen(qint64 idMg)
{
    // The choice is saved with the plot (Speichern or a page change) and taken back by cancel;
    // the lease rows are written with it.
    m_binding->setValue(F_ID_MG, idMg > 0 ? Value(idMg) : Value());
    updateClearingControls();
}

void TfParzMask::updateClearingControls()
{
    // IsFreeTenant decides on the row's ID_MG as it stands, saved or not.
    m_clearing->setVisible(IsFreeTenant(m_binding->value(F_ID_MG)));
}

void TfParzMask::FreiClick()
{
    Prompter& prompter = m_context.prompter();
    if (prompter.askYesNo(PlotMessages::FreeQuestion) != Prompter::Answer::Yes)
        return;
    // Power readings are checked first; an open one of either kind stops the freeing.
    if (!openReadingsCheck(u'E', PlotMessages::FreeingNotPossible)
        || !openReadingsCheck(u'W', PlotMessages::FreeingNotPossible))
        return;
    RecordSet& set = m_frame.CD();
    // A row counts as stored only when it is not being inserted and is not marked Inserted among
    // the pending changes.
    const bool stored = set.state() != RecordSet::State::Insert
                     && set.rowStatus(set.currentId()) != RecordSet::RowStatus::Inserted;
    if (!stored) {
        // Not in the database yet: there is no lease to end.
        m_binding->setValue(F_ID_MG, Value());
        m_tenant->aIDMG = 0;
        m_tenant->OpenBoxes();
        updateClearingControls();
        return;
    }
    // The user's other input stays pending (cancel still takes it back); the plot is freed
    // in a transaction of its own and its row read again.
    VarArray pending;
    // The typed values are taken before cancel, because cancel puts the row back to its loaded
    // values.
    const bool editing = set.isEditing();
    if (editing)
        pending = set.currentValues();
    m_binding->cancel();
    // The loaded values after cancel are the baseline, so only fields that differ from them count
    // as typed.
    const VarArray loaded = set.currentValues();
    // A date of the last change typed before "frei" is the day the lease ends; otherwise today.
    // Either must not lie before the begin of the running lease (one handed over for a day
    // still to come would end before it began), as when the tenant is changed.
    QDate day = QDate::currentDate();
    // A typed date counts only when it differs from the loaded one and is a valid date. For
    // example, with LPACHTWECHSEL loaded empty and a valid date typed, that date is the end day;
    // if the same value is still there, today is used.
    if (const int lpw = set.fieldIndex(QStringLiteral("LPACHTWECHSEL"));
        editing && lpw >= 0 && pending[size_t(lpw)] != loaded[size_t(lpw)] && pending[size_t(lpw)].toDate().isValid())
        day = pending[size_t(lpw)].toDate();
    // CheckEnteredChangeDay and FreePlot run in one transaction; an error is reported and leaves
    // freed false with nothing written.
    const bool freed = UnitOfWork::runReported(
        m_context.mainDatabase(),
        [&](db::Transaction& transaction) {
            CheckEnteredChangeDay(transaction, m_idPz, day);
            FreePlot(transaction, m_idPz, day);
        },
        prompter);
    const int mg = set.fieldIndex(F_ID_MG);
    const int lpw = set.fieldIndex(QStringLiteral("LPACHTWECHSEL"));
    if (freed) {
        // The row is not read again: a host listing one member's plots no longer delivers the
        // freed plot, and the form would go on with another row. It takes what "frei" wrote as
        // loaded; the host reads its rows again when the form is done.
        m_otherPlotsChanged = true;
        // Pending changes of other rows are written first; if that fails, the row is not replaced
        // and keeps its old tenant on screen.
        if (!set.hasChanges() || m_frame.ApplyPendingUpdates()) {
            VarArray written = set.currentValues();
            // The snapshot is changed so the row shows the tenant gone and the change day set, as
            // "frei" wrote them.
            if (mg >= 0)
                written[size_t(mg)] = Value();
            if (lpw >= 0)
                written[size_t(lpw)] = Value(day);
            set.reloadRow(set.currentId(), std::move(written));
        }
    }
    // Edit again whether or not the plot was freed, so the form goes on as before the button.
    m_binding->edit();
    if (editing) {
        // Typed values come back, except those "frei" has just written.
        for (int i = 0; i < set.fieldCount(); ++i) {
            // Skipped: the two fields "frei" wrote (only if it succeeded), read-only fields, and
            // fields not changed from what was loaded. A typed area, for example, comes back,
            // while a typed LPACHTWECHSEL after a successful "frei" is replaced by the day
            // written.
            if ((freed && (i == mg || i == lpw)) || set.field(i).readOnly || pending[size_t(i)] == loaded[size_t(i)])
                continue;
            try {
                // A value the row now refuses is dropped silently.
                set.setValue(i, pending[size_t(i)]);
            } catch (const Error&) {
            }
        }
        // The editors show the restored values.
        m_binding->refresh();
    }
    // The tenant frame follows the row, whether the plot was freed or not.
    m_tenant->aIDMG = TenantKey(m_binding->value(F_ID_MG));
    m_tenant->OpenBoxes();
    updateClearingControls();
    if (freed)
        prompter.information(PlotMessages::FreeDone);
}

bool TfParzMask::openReadingsCheck(QChar kind, const QString& what)
{
    int open = 0;
    // A failed count query also counts as a refusal, so the calling action stops.
    if (!runGuarded([&] { open = OpenReadingCount(m_context.mainDatabase(), m_idPz, kind); }, m_context.prompter()))
        return false;
    if (open <= 0)
        return true;
    m_context.prompter().error(PlotMessages::OpenReadings(kind, what));
    return false;
}

void TfParzMask::connectionClicked(QChar kind, bool checked)
{
    // Only a warning: the box stays off.
    if (!checked && activePage() == Allgemein)
        openReadingsCheck(kind, PlotMessages::DisconnectNotAdvised);
}

void TfParzMask::parcelChosen()
{
    const Value lessor = m_parcel->FieldByName(QStringLiteral("ID_VP"));
    // The lessor comes from the chosen parcel. An empty key, or one of 0 or less, is stored as
    // empty.
    m_binding->setValue(QStringLiteral("ID_VP"), lessor.isEmpty() || lessor.toInt64() <= 0 ? Value() : lessor);
    showParcel();
}

void TfParzMask::showParcel()
{
    // The combo shows the row's parcel, and the other labels read their values from the entry
    // shown.
    m_parcel->showKey(m_binding->value(F_ID_FL));
    const bool chosen = !m_parcel->currentKey().isEmpty();
    m_lessor->setText(chosen ? text(m_parcel->FieldByName(QStringLiteral("NAME"))) : QString());
    const Value perSqm = chosen ? m_parcel->FieldByName(QStringLiteral("EPACHT")) : Value();
    // The price per square metre is shown with four decimals.
    m_leasePerSqm->setText(perSqm.isEmpty() ? QString() : perSqm.toMoney().toDisplayString(4));
    updateTotalLease();
    updateTaxEditors();
}

void TfParzMask::updateTotalLease()
{
    const bool chosen = !m_parcel->currentKey().isEmpty();
    const Value perSqm = chosen ? m_parcel->FieldByName(QStringLiteral("EPACHT")) : Value();
    const Value area = m_binding->value(F_FLAECHE);
    if (perSqm.isEmpty() || area.isEmpty()) {
        m_totalLease->setText(QString());
        return;
    }
    try {
        // Price per square metre times area, rounded to cents: 0.2500 × 300 gives 75.00.
        m_totalLease->setText(perSqm.toMoney().times(area.toMoney()).roundedToCents().toDisplayString(2));
    } catch (const Error& e) {
        // A conversion or arithmetic error is shown in place of the total.
        m_totalLease->setText(e.message());  // only shown; nothing of it is stored
    }
}

void TfParzMask::updateTaxEditors()
{
    // B is typed in only where the club does not compute it and the parcel owes it.
    const bool chosen = !m_parcel->currentKey().isEmpty();
    // Only "N", in either case, marks a parcel as exempt; an empty value is not exempt.
    const bool parcelExempt = chosen && text(m_parcel->FieldByName(QStringLiteral("GSBPFLICHTIG"))).toUpper() == u"N";
    const bool enabled = !m_taxMode.calcB && !parcelExempt;
    m_gsb->setEnabled(enabled);
    if (m_gsbLabel)
        m_gsbLabel->setEnabled(enabled);
}

void TfParzMask::gsaLeft()
{
    const Value gsa = m_binding->value(F_GSA);
    // A positive A clears a non-zero B. With A at 12.50 and B at 3.00, B becomes 0. An empty or
    // zero A leaves B as it is.
    if (!gsa.isEmpty() && gsa.toMoney() > Money() && !m_binding->value(F_GSB).toMoney().isZero())
        m_binding->setValue(F_GSB, Money());
}

void TfParzMask::gsbLeft()
{
    const Value gsb = m_binding->value(F_GSB);
    // The mirror of gsaLeft: a positive B clears a non-zero A.
    if (!gsb.isEmpty() && gsb.toMoney() > Money() && !m_binding->value(F_GSA).toMoney().isZero())
        m_binding->setValue(F_GSA, Money());
}

void TfParzMask::classChanged()
{
    const QString now = text(m_binding->value(F_KL));
    // VirtualSwitchClearsArea decides from the old class, the new one and the area; when it holds,
    // the user is warned and the area is set to zero.
    if (VirtualSwitchClearsArea(m_classBefore, now, m_binding->value(F_FLAECHE))) {
        m_context.prompter().warning(PlotMessages::VirtualArea);
        m_binding->setValue(F_FLAECHE, Money());
    }
    // The current class becomes the base for the next choice, whether the area was cleared or not.
    m_classBefore = now;
}

void TfParzMask::ParcelToAllClick()
{
    const Value parcel = m_parcel->currentKey();
    // The stored parcel key must be present and greater than 0.
    if (parcel.isEmpty() || parcel.toInt64() <= 0) {
        m_context.prompter().error(PlotMessages::ChooseValidParcel);
        return;
    }
    const Value lessor = m_parcel->FieldByName(QStringLiteral("ID_VP"));
    if (UnitOfWork::runReported(
            m_context.mainDatabase(),
            [&](db::Transaction& transaction) {
                // This plot's key goes along with the club, the parcel and its lessor.
                SetParcelOnPlotsWithout(transaction, m_idVe, parcel.toInt64(), lessor, m_idPz);
            },
            m_context.prompter()))
        m_otherPlotsChanged = true;
}

// --- Saving and closing --------------------------------------------------------------------------

bool TfParzMask::checkGarden()
{
    const QString garten = text(m_binding->value(F_GARTEN));
    // An empty number sends the user back to the general page and its field, from any page.
    if (garten.isEmpty()) {
        m_context.prompter().error(PlotMessages::EmptyGarden);
        m_pages->setCurrentIndex(Allgemein);
        m_garten->setFocus();
        return false;
    }
    const QString att = text(m_binding->value(F_ATT));
    const QString bereich = text(m_binding->value(F_BEREICH));
    // Nothing changed in number, suffix or area, so no duplicate query is run.
    if (garten == m_gartenAlt && att == m_attAlt && bereich == m_bereichAlt)
        return true;
    int others = 0;
    // If the query fails, others stays 0 and saving goes on without a warning.
    runGuarded([&] { others = DuplicatePlotCount(m_context.mainDatabase(), m_idVe, m_idPz, garten, att, bereich); },
               m_context.prompter());
    // Only a warning: the plot is saved with the duplicate combination.
    if (others > 0)
        m_context.prompter().warning(PlotMessages::DuplicateCombination);
    return true;
}

bool TfParzMask::SaveClick()
{
    if (!checkGarden())
        return false;
    // The current page's hook writes the page's own input first; if it refuses, nothing is posted.
    if (!leavePage(activePage()))
        return false;
    RecordSet& set = m_frame.CD();
    if (!m_binding->post())
        return false;
    // Pending updates of the host's rows are written before the dialog closes; a failure keeps it
    // open.
    if (set.hasChanges() && !m_frame.ApplyPendingUpdates())
        return false;
    accept();
    return true;
}

void TfParzMask::CancelClick()
{
    reject();
}

void TfParzMask::dropInput()
{
    // The page's grids write what they hold; the plot's own edit is dropped.
    leavePage(activePage());
    // The result of leavePage is not used; the plot's edit is dropped either way.
    CancelGridRow(m_frame, m_binding.get());
}

void TfParzMask::closeEvent(QCloseEvent* event)
{
    writeReadingDates();
    QDialog::closeEvent(event);
}

void TfParzMask::writeReadingDates()
{
    // Only once per form, and only when the water date is valid; the power date is written with
    // it.
    if (m_datesWritten || !m_lwAblesung.isValid())
        return;
    m_datesWritten = true;
    try {
        // The format is the first one readDateSetting tries.
        m_context.settings().WriteItem(QEL, QStringLiteral("LWABLESUNG"), m_lwAblesung.toString(QStringLiteral("dd.MM.yyyy")));
        m_context.settings().WriteItem(QEL, QStringLiteral("LEABLESUNG"), m_leAblesung.toString(QStringLiteral("dd.MM.yyyy")));
    } catch (const Error&) {
        // Settings the program has not registered are not kept.
    }
}

// --- Tenant history ------------------------------------------------------------------------------

void TfParzMask::openHistory()
{
    runGuarded(
        [&] {
            const qint64 idPz = m_idPz;
            // The handler takes a copy of the key, so each opening of the grid, including a
            // refresh, reads this plot's leases.
            m_history->setBeforeOpenHandler([idPz](TfrTabG& frame) {
                frame.CDBeforeOpen();
                if (auto* provider = dynamic_cast<SqlProvider*>(frame.CD().provider())) {
                    const ListQuery q = LeaseHistoryQuery(idPz);
                    provider->setSql(q.sql, q.params);
                }
            });
            m_history->OpenIB(LeaseHistoryQuery(m_idPz).sql, QStringLiteral("T_PARZ_PACHT"), QStringLiteral("PARZ_PACHT"),
                              m_context.state().CurrentUser, m_context.mainDatabase());
        },
        m_context.prompter());
}

void TfParzMask::closeHistory()
{
    if (m_history && m_history->CD().isOpen())
        m_history->CloseDataset();
}

void TfParzMask::NewLeaseRow()
{
    RecordSet& lease = m_history->CD();
    if (!lease.isOpen())
        return;
    try {
        // The new row gets the plot, the club when one is set, and today as its start.
        lease.append();
        lease.setValue(F_ID_PZ, m_idPz);
        if (m_idVe > 0)
            lease.setValue(QStringLiteral("ID_VE"), m_idVe);
        lease.setValue(QStringLiteral("BEGINN"), QDate::currentDate());
    } catch (const Abort&) {
        // An abort ends the action without a message.
        return;
    } catch (const Error& e) {
        m_context.prompter().error(e.message());
        // On any other error, a row left half-appended is cancelled so the grid is not left in
        // insert.
        if (lease.isEditing())
            lease.cancel();
        return;
    }
    EditLeaseRow();
}

void TfParzMask::EditLeaseRow()
{
    RecordSet& lease = m_history->CD();
    // There is nothing to edit when the grid is closed or has no current row.
    if (!lease.isOpen() || lease.currentId() == 0)
        return;
    int result = QDialog::Rejected;
    {
        TfPaechterMask dialog(m_context, lease, this);
        dialog.FormActivate();
        result = dialog.exec();
    }
    // On reject, the dialog has already cancelled the row's edit.
    if (result != QDialog::Accepted)
        return;
    // The member is remembered because the refresh loses the grid's position.
    const qint64 idMg = lease.value(F_ID_MG).toInt64();
    if (!m_history->ApplyPendingUpdates())
        return;
    runGuarded([&] { m_history->Refresh(); }, m_context.prompter());
    // The first lease of that member becomes the current row again.
    lease.locate(F_ID_MG, idMg);
}

void TfParzMask::SheetClick()
{
    TQELR* reports = m_context.reports();
    // The sheet shows the plot as saved.
    if (!reports || !SavePlot())
        return;
    runGuarded(
        [&] {
            // The report is printed only when FillPlotSheet reports that it filled its tables.
            if (FillPlotSheet(m_context.mainDatabase(), m_context.tempTables(), m_idPz))
                reports->Print_Report_from_ATAB(QStringLiteral("STAMMBLATT_PARZELLE"));
        },
        m_context.prompter());
}

void TfParzMask::ExportTakeoverData()
{
    bool found = false;
    // A failed query ends quietly after the error has been reported.
    if (!runGuarded([&] { found = FillTakeoverData(m_context.mainDatabase(), m_context.tempTables(), m_idPz); },
                    m_context.prompter()))
        return;
    if (!found) {
        m_context.prompter().information(PlotMessages::NothingFound);
        return;
    }
    m_context.showTempTable(QStringLiteral("TEMP"), QStringLiteral("Daten für einen Serienbrief zur Gartenübergabe"));
}

// --- Events ----------------------------------------------------------------------------------------

bool TfParzMask::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        auto* label = qobject_cast<QLabel*>(watched);
        // A double click on one of the four free-field labels lets the user store its caption; the
        // event still passes on.
        if (label && m_freeFieldLabels.contains(label))
            m_context.storeFreeFieldCaption(*label, QStringLiteral("P"));
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qel
