/*
 * The club form: a dialog bound to one row of a club record set, with general, finance and
 * additional data edited directly and the other pages (members, parcels, plots, board,
 * attachments, billing, plot insurances) filling themselves from the club key. Switching tabs goes
 * through leavePage and enterPage: leaving one of the first three pages saves the row with
 * SaveClubRecord, and a page that cannot be left keeps the user on it. SaveClubRecord posts the
 * bound fields, writes them through the list frame or straight through the record set, gives a
 * first-saved club its form sets and settings, reads the row again and refreshes the current club.
 * The save button, the cancel button and the close box all end in done, which stores the form's
 * place per user.
 */
#include "federation_clubs/ui/TfVereinsMask.h"

#include "billing/BillingSettings.h"
#include "billing/ui/ChargeRuns.h"

#include "foundation/data/UserValues.h"
#include "billing/ui/InvoicePage.h"

#include "foundation/widgets/controls/DateEdit.h"

#include "federation_clubs/ClubHandOver.h"
#include "federation_clubs/ClubMaintenance.h"
#include "federation_clubs/FormSets.h"
#include "federation_clubs/ui/ClubAttachmentPage.h"
#include "federation_clubs/ui/ClubBasisPage.h"
#include "federation_clubs/ui/ClubBillingPage.h"
#include "federation_clubs/ui/ClubBoardPage.h"
#include "federation_clubs/ui/ClubDataMenu.h"
#include "federation_clubs/ui/ClubListMenu.h"
#include "federation_clubs/ui/ClubRecipientPage.h"
#include "federation_clubs/ui/FormSetPage.h"
#include "members_plots/ui/MeterPage.h"
#include "members_plots/ui/ClubParcelsPage.h"
#include "members_plots/ui/ClubMembersPage.h"
#include "members_plots/ui/ClubPlotsPage.h"
#include "members_plots/ui/PlotInsurancePage.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"

#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/data/CurrentClub.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/db/Transaction.h"
#include "foundation/forms/FormFields.h"
#include "foundation/forms/PageSwitch.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/pickers/TDM_QEL_SEL.h"
#include "foundation/settings/Storage.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/widgets/controls/MoneyEdit.h"
#include "foundation/widgets/controls/TDBJNCheckBox.h"
#include "foundation/widgets/controls/TfrPLZ_Ort1.h"
#include "foundation/util/StringUtils.h"
#include "payments/bank/BankLookup.h"
#include "payments/transfers/SepaCheck.h"
#include "payments/ui/TfrBLZBankG.h"
#include "reports/MasterSheets.h"
#include "reports/TQELR.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qel {

namespace {

// The settings section every flag this form reads comes from.
const QString kSection = QStringLiteral("QEL");

// Turns a flag into the text the form keeps for it: true gives "J", false gives "N".
QString jn(bool on)
{
    return on ? QStringLiteral("J") : QStringLiteral("N");
}

// The pages of later windows, in the form's order; they fill their page themselves.
struct PageInfo {
    // The tab this row builds. page() and the billing caption address tabs by int(Page), so this
    // value must match the row's position in kPages.
    TfVereinsMask::Page page;
    // The tab text, as UTF-8.
    const char* caption;
    // The object name the page widget gets.
    const char* name;
};
// The form's place, per user.
const QString kPlaceKey = QStringLiteral("VEREINSMASKE");

// One row per tab, added in this order; the first row becomes tab 0, so the rows must stand in the
// order of the Page values.
const PageInfo kPages[] = {
    {TfVereinsMask::Allgemein, "Allgemein", "TabAllgemein"},
    {TfVereinsMask::Finanzdaten, "Finanzdaten", "TabFinanzdaten"},
    {TfVereinsMask::Zusatzdaten, "Zusatzdaten", "TabZusatzdaten"},
    {TfVereinsMask::Mitglieder, "Mitglieder", "TabMitglieder"},
    {TfVereinsMask::Flurstuecke, "Flurstücke", "TabFlurstuecke"},
    {TfVereinsMask::Parzellen, "Parzellen", "TabParzellen"},
    {TfVereinsMask::Laubenversicherungen, "Laubenversicherungen", "TabLaubenversicherungen"},
    {TfVereinsMask::Vorstand, "Vorstand/Wahlfunktionen", "TabVorstand"},
    {TfVereinsMask::Anhaenge, "Anhänge", "TabAnhaenge"},
    {TfVereinsMask::Abrechnung, "Mitglieder-Abrechnung", "TabAbrechnung"},
};

} // namespace

// The record set stays owned by the caller and must outlive the form. parentFrame may be null;
// SaveClubRecord then writes through the record set itself.
TfVereinsMask::TfVereinsMask(AppContext& context, RecordSet& club, TfrTabG* parentFrame, int idVe, QWidget* parent)
    : RecordForm(context, club, QStringLiteral("Vereins-Daten"), QStringLiteral("TfVereinsMask"), parent),
      m_set(club), m_frame(parentFrame), m_idVe(idVe)
{
    // The flags are read once per form, so a change to them while the form is open is not seen
    // until it is opened again.
    readSettings();
    buildUi();
    // The billing page shows the club's presets in the federation edition, those for the
    // members in the club edition.
    Bezug = m_context.state().vVerband ? QStringLiteral("V") : QStringLiteral("M");
    // Moving to another row, resetting the set or editing any field rewrites the caption and the
    // enabled state of the payment-mode buttons.
    connect(&m_set, &RecordSet::currentChanged, this, [this](int) { SrcDataChange(); });
    connect(&m_set, &RecordSet::reset, this, [this] { SrcDataChange(); });
    connect(&m_set, &RecordSet::valueChanged, this, [this](int) { SrcDataChange(); });
    // Run once by hand, because no signal has fired yet when the form is built.
    SrcDataChange();
    // The place is restored last, after the pages and the menu bar exist, so the saved size
    // applies to the finished layout.
    FormShow();
    RestoreFormKoord(m_context.mainDatabase(), kPlaceKey, m_context.state().CurrentUser, *this);
}

TfVereinsMask::~TfVereinsMask() = default;

// Every way of closing the form ends here: save, cancel, the close box and finish.
void TfVereinsMask::done(int result)
{
    // The place the user left the form in, maximised or not, is where it opens next time.
    try {
        // An error while writing the place is swallowed, so closing never fails because of it.
        WriteFormKoord(m_context.mainDatabase(), kPlaceKey, m_context.state().CurrentUser, *this);
    } catch (const Error&) {
    }
    QDialog::done(result);
}

bool TfVereinsMask::readFlag(const QString& key) const
{
    try {
        // Any Error from the settings store, for example a key that was never registered, reads as
        // false.
        return m_context.settings().readBool(kSection, key);
    } catch (const Error&) {
        return false; // a setting the program has not registered counts as off
    }
}

void TfVereinsMask::readSettings()
{
    UNFALL_JA = jn(readFlag(QStringLiteral("UNFALL_JA")));
    HAFTPFLICHT_JA = jn(readFlag(QStringLiteral("HAFTPFLICHT_JA")));
    WASSER_JA = jn(readFlag(QStringLiteral("WASSER_JA")));
    // The power flag is read from the key STROM_JA but kept in ELT_JA.
    ELT_JA = jn(readFlag(QStringLiteral("STROM_JA")));
    RECHTSSCHUTZ_JA = jn(readFlag(QStringLiteral("RECHTSSCHUTZ_JA")));
    // Unlike the flags above, this one stays a bool rather than J/N text.
    Ohne_Kopf = readFlag(QStringLiteral("OHNEREKOPF"));
}

// --- Layout --------------------------------------------------------------------------------------

void TfVereinsMask::buildUi()
{
    auto* menu = new QMenuBar(this);
    QMenu* prints = menu->addMenu(QStringLiteral("&Listendruck"));
    // The list menu gets three callbacks: the club key, the year, and a save. The billing page
    // does not exist yet while buildUi runs, so the year falls back to the business year until it
    // is built.
    const ClubListActions lists = FillClubListMenu(
        *prints, m_context,
        {[this] { return m_idVe; }, [this] { return m_billing ? m_billing->year() : m_context.state().gjahr; },
         [this] { return SaveClubRecord(); }});
    // The main-meter forms of the list menu are kept for later use by the form.
    m_mainWaterForm = lists.mainWaterForm;
    m_mainPowerForm = lists.mainPowerForm;
    menu->addMenu(BuildClubDataMenu(m_context, [this] { return m_idVe; }, menu));

    auto* top = new QWidget(this);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->addWidget(new QLabel(QStringLiteral("Verein:"), top));
    // Filled by SrcDataChange with the short and the full name.
    m_caption = new QLabel(top);
    m_caption->setObjectName(QStringLiteral("lVerein"));
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    topLayout->addWidget(m_caption, 1);

    m_pages->setObjectName(QStringLiteral("PC1"));
    // Each row of kPages builds its page and adds it as the next tab, so the tab index equals the
    // row's position.
    for (const PageInfo& info : kPages) {
        QWidget* content = nullptr;
        switch (info.page) {
        case Allgemein: content = buildGeneralPage(); break;
        case Finanzdaten: content = buildFinancePage(); break;
        case Zusatzdaten: content = buildAdditionalPage(); break;
        case Flurstuecke:
            // The parcels page gets the key only here; a club saved for the first time keeps the
            // key this page was built with.
            m_parcelsPage = new ClubParcelsPage(m_context);
            m_parcelsPage->setClub(m_idVe);
            m_parcelsPage->setSaveClub([this] { return SaveClubRecord(); });
            content = m_parcelsPage;
            break;
        case Parzellen:
            // The plots page and the pages below get a save callback or a key function instead of
            // a fixed key, so they see the key that SaveClubRecord has just set.
            m_plotsPage = new ClubPlotsPage(m_context, m_idVe, [this] { return SaveClubRecord(); });
            content = m_plotsPage;
            break;
        case Vorstand:
            m_boardPage = new ClubBoardPage(m_context, [this] { return m_idVe; });
            m_boardPage->printOfficialsSheet = [this] { printOfficialsSheet(); };
            content = m_boardPage;
            break;
        case Anhaenge:
            m_attachmentPage = new ClubAttachmentPage(m_context, [this] { return m_idVe; });
            content = m_attachmentPage;
            break;
        case Abrechnung: content = buildBillingPage(); break;
        case Laubenversicherungen:
            m_plotInsurances = new PlotInsurancePage(PlotInsurancePage::Scope::Club, m_context, [this] { return m_idVe; },
                                                     [this] { return m_idVe; });
            content = m_plotInsurances;
            break;
        case Mitglieder:
            // The members page gets the key again each time it is entered (see enterPage).
            m_membersPage = new ClubMembersPage(m_context);
            m_membersPage->setClub(m_idVe);
            m_membersPage->setSaveClub([this] { return SaveClubRecord(); });
            content = m_membersPage;
            break;
        // Only reached for a Page value with no case above.
        default: content = new QWidget; break;
        }
        content->setObjectName(QString::fromLatin1(info.name));
        addPage(content, QString::fromUtf8(info.caption));
    }
    // The club's own charges (federation edition) give the billing page its short caption.
    if (m_billing->presetMode() == QLatin1String("V"))
        m_pages->setTabText(int(Abrechnung), QStringLiteral("Abrechnung"));
    // The form always opens on the general page.
    m_pages->setCurrentIndex(Allgemein);
    // A page whose row could not be written keeps the user on it.
    m_pageSwitch = new PageSwitch(m_pages, [this](int from, int) { return leavePage(from); },
                                  [this](int to) { enterPage(to); });

    auto* buttons = new QWidget(this);
    auto* buttonLayout = new QHBoxLayout(buttons);
    m_save = new QPushButton(QStringLiteral("Speichern"), buttons);
    m_save->setObjectName(QStringLiteral("BitBtn1"));
    // The cancel button shows only an icon; its text is in the tooltip.
    m_cancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QString(), buttons);
    m_cancel->setObjectName(QStringLiteral("BitBtn2"));
    m_cancel->setToolTip(QStringLiteral("Abbrechen"));
    m_functions = new QPushButton(QStringLiteral("Funktionen"), buttons);
    m_functions->setToolTip(QStringLiteral("Druckt ein Stammblatt des Vereins aus"));
    m_masterSheet = new QPushButton(QStringLiteral("Stammblatt"), buttons);
    // "Funktionen" prints the officials sheet, the same print the board page calls.
    connect(m_functions, &QPushButton::clicked, this, &TfVereinsMask::printOfficialsSheet);
    connect(m_masterSheet, &QPushButton::clicked, this, &TfVereinsMask::printMasterSheet);
    buttonLayout->addWidget(m_functions);
    buttonLayout->addWidget(m_masterSheet);
    buttonLayout->addStretch(1);
    buttonLayout->addWidget(m_save);
    buttonLayout->addWidget(m_cancel);
    // Enter in an editor does not end the form.
    for (QPushButton* button : buttons->findChildren<QPushButton*>())
        button->setAutoDefault(false);
    // Save and cancel go through BitBtn1Click and BitBtn2Click, the same handlers that accept and
    // reject use.
    connect(m_save, &QPushButton::clicked, this, &TfVereinsMask::BitBtn1Click);
    connect(m_cancel, &QPushButton::clicked, this, &TfVereinsMask::BitBtn2Click);
    // Places the caption row above the tabs and the button row below them.
    layOut(top, buttons);
    layout()->setMenuBar(menu);
}

QWidget* TfVereinsMask::buildGeneralPage()
{
    auto* page = new QWidget;
    auto* columns = new QHBoxLayout(page);
    auto* left = FieldColumn(nullptr);
    auto* right = FieldColumn(nullptr);
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    // FormFields adds labelled editors to a column and binds each one to the named field of the
    // club row.
    FormFields l(*m_binding, left);
    l.text(QStringLiteral("VNR:"), QStringLiteral("VNR"))
        ->setToolTip(QStringLiteral("beliebige VNR|beliebige zusätzliche Vereinsnummer, evtl. von Importdaten übernommen"));
    // The short-name editor is kept because the name check below reports its failure on it.
    auto* shortName = l.text(QStringLiteral("Verein (Kurzbez.):"), QStringLiteral("VEREIN"));
    l.text(QStringLiteral("Vereinsname:"), QStringLiteral("NAME"));
    // The club number is free and may be empty; a club without any name could not be told
    // apart in the lists and the current-club box, so a save needs the short or the full name.
    m_binding->addCheck(
        [](const RecordSet& club) {
            // Both names are trimmed, so a club whose VEREIN is "  " and whose NAME is empty
            // counts as unnamed, and the save is refused with ClubNameMissing.
            const bool named = !club.value(QStringLiteral("VEREIN")).toString().trimmed().isEmpty()
                || !club.value(QStringLiteral("NAME")).toString().trimmed().isEmpty();
            // An empty string means the check passed.
            return named ? QString() : ClubNameMissing;
        },
        shortName);
    l.text(QStringLiteral("Zusatz:"), QStringLiteral("ZUSATZ"));
    l.text(QStringLiteral("Standort:"), QStringLiteral("STANDORT"));
    l.text(QStringLiteral("Straße:"), QStringLiteral("STRASSE"));
    // The postcode/place frame is bound to PLZ and ORT; it gets its place list only when a data
    // module exists.
    auto* places = l.frame(new TfrPLZ_Ort1, QStringLiteral("PLZ"), QStringLiteral("ORT"));
    l.text(QStringLiteral("Tel. 1:"), QStringLiteral("TEL1"));
    l.text(QStringLiteral("Tel. 2:"), QStringLiteral("TEL2"));
    l.text(QStringLiteral("Fax:"), QStringLiteral("FAX"));
    l.text(QStringLiteral("Email:"), QStringLiteral("EMAIL"));
    l.text(QStringLiteral("Homepage:"), QStringLiteral("INET"));

    FormFields r(*m_binding, right);
    r.date(QStringLiteral("gegründet am:"), QStringLiteral("GEGRUENDET"));
    r.text(QStringLiteral("Vereinsregister:"), QStringLiteral("VREGISTER"));
    r.text(QStringLiteral("Registriernr.:"), QStringLiteral("REGNR"));
    r.date(QStringLiteral("Registrierdatum:"), QStringLiteral("REGDATUM"));
    r.text(QStringLiteral("Kartierungsnr.:"), QStringLiteral("KARTNR"));
    r.text(QStringLiteral("Zeitungs-Bezugsnr.: \n( Verein )"), QStringLiteral("ZBNR2"));
    r.integer(QStringLiteral("Zähler f. autom.\nAnlagennummer"), QStringLiteral("ANLNR"));
    // Shows the internal key, read-only; a club not yet saved has no key to show.
    r.add(QStringLiteral("ID_VE (interne ID):"), new QLabel, QStringLiteral("ID_VE"))->setObjectName(QStringLiteral("lID_VE"));
    r.memo(QStringLiteral("Text:"), QStringLiteral("TEXT"));
    auto* fibu = r.check(QStringLiteral("FIBU für Verein aktivieren"), QStringLiteral("MITFIBU"));
    fibu->setObjectName(QStringLiteral("cbMitFibu"));
    // Kept so that FormShow can hide the FIBU switch when VE_FIBU is off.
    m_fibu = fibu;
    // KL holds "V" for a virtual club and nothing for an ordinary one.
    auto* virtualClub = new TDBJNCheckBox(QStringLiteral("virtueller Verein (normalerweise leer)"));
    // Checking the box writes "V" to KL, and clearing it writes an empty value.
    virtualClub->setObjectName(QStringLiteral("cbKL"));
    virtualClub->setValueChecked(QStringLiteral("V"));
    virtualClub->setValueUnchecked(QString());
    m_binding->bind(static_cast<QCheckBox*>(virtualClub), QStringLiteral("KL"));
    right->addRow(virtualClub);

    // Without a data module the place frames work without a list of places.
    if (TDM* dm = m_context.dataModule())
        places->setPlaces(*dm, m_context.settings());
    return page;
}

QWidget* TfVereinsMask::buildFinancePage()
{
    auto* page = new QWidget;
    auto* columns = new QHBoxLayout(page);
    auto* left = FieldColumn(nullptr);
    columns->addLayout(left, 1);

    FormFields f(*m_binding, left);
    // A second editor on VEREIN, the same field as the short name on the general page; an edit in
    // either shows in both.
    f.text(QStringLiteral("Vereinsname für Bankdiskette: (max. 27 Stellen):"), QStringLiteral("VEREIN"))
        ->setObjectName(QStringLiteral("eVereinBank"));
    f.text(QStringLiteral("Finanzamt:"), QStringLiteral("FINANZAMT"));
    f.text(QStringLiteral("Steuernr.:"), QStringLiteral("STEUERNR"));
    f.text(QStringLiteral("Straße:"), QStringLiteral("FSTRASSE"));
    auto* taxPlaces = f.frame(new TfrPLZ_Ort1, QStringLiteral("FPLZ"), QStringLiteral("FORT"));
    f.check(QStringLiteral("Verein steuerpflichtig"), QStringLiteral("STPFLICHT"));
    f.text(QStringLiteral("Gläubiger-ID:"), QStringLiteral("GLAEUBIGER_ID"));

    m_sepa = new QPushButton(QStringLiteral("SEPA-Datum allen anderen Vereinen zuweisen"));
    m_sepa->setObjectName(QStringLiteral("SEPABtn"));
    // The SEPA date editor gets the button beside it; the button copies this date to the other
    // clubs.
    m_sepaDate = f.withButton(QStringLiteral("SEPA-Datum:"), new DateEdit, QStringLiteral("SEPA_DATUM"), m_sepa);
    m_sepa->setAutoDefault(false);
    m_binding->addCheck(QStringLiteral("SEPA_DATUM"), [](const Value& date) {
        // The mandate date is checked against today's date at the moment of the check.
        return FutureMandateDateProblem(date.toDate(), QDate::currentDate());
    });
    connect(m_sepa, &QPushButton::clicked, this, &TfVereinsMask::SEPABtnClick);
    f.text(QStringLiteral("SEPA-Mandats-Ref:"), QStringLiteral("MANDATS_REF"))
        ->setToolTip(QStringLiteral("Mandatsreferenz f. Lastschriften: Optionales Feld, wenn leer, wird VNR benutzt"));
    // The reference stands on the signed mandate: the bank file carries it unchanged.
    m_binding->addCheck(QStringLiteral("MANDATS_REF"),
                        [](const Value& reference) { return MandateReferenceProblem(reference.toString()); });

    auto* payment = new QGroupBox(QStringLiteral("Zahlungsart:"));
    auto* paymentLayout = new QVBoxLayout(payment);
    // Only a choice made by the user fires activated, so only such a choice fills in an empty
    // payment mode. Changes that come from the data go through SrcDataChange, which never fills
    // it.
    m_zahlart = new QComboBox(payment);
    m_zahlart->setObjectName(QStringLiteral("cbZahlart"));
    m_zahlart->addItems({QStringLiteral("Überweisung"), QStringLiteral("Lastschrift"), QStringLiteral("Barzahlung")});
    m_binding->bind(m_zahlart, QStringLiteral("ZAHLART"));
    connect(m_zahlart, &QComboBox::activated, this, [this](int) { cbZahlartClick(); });
    paymentLayout->addWidget(m_zahlart);
    m_modusBox = new QWidget(payment);
    m_modusBox->setObjectName(QStringLiteral("rgZahlungsmodus"));
    auto* modusLayout = new QHBoxLayout(m_modusBox);
    modusLayout->setContentsMargins(0, 0, 0, 0);
    m_modus = new QButtonGroup(m_modusBox);
    // The radio buttons are added in this order, and that order pairs them with J and H in the
    // bind call below.
    for (const QString& caption : {QStringLiteral("jährlich"), QStringLiteral("halbjährlich")}) {
        auto* button = new QRadioButton(caption, m_modusBox);
        m_modus->addButton(button);
        modusLayout->addWidget(button);
    }
    m_binding->bind(m_modus, QStringLiteral("ZAHLUNGSMODUS"), {QStringLiteral("J"), QStringLiteral("H")});
    paymentLayout->addWidget(m_modusBox);
    left->addRow(payment);

    m_bank = new TfrBLZBankG;
    m_bank->setIbanCompact(true);
    // Banks come from the data module when there is one; otherwise they are read from the main
    // database.
    if (TDM* dm = m_context.dataModule())
        m_bank->setBanks(*dm);
    else
        m_bank->setBanks(m_context.mainDatabase(), {});
    f.frame(m_bank);
    // The bank frame's buttons must not act as default buttons either, or Enter in an editor would
    // press them.
    for (QPushButton* button : m_bank->findChildren<QPushButton*>())
        button->setAutoDefault(false);
    if (TDM* dm = m_context.dataModule())
        taxPlaces->setPlaces(*dm, m_context.settings());
    return page;
}

// Puts two sum buttons beside an editor: one computes the value for this club, the other for every
// club. The buttons are stored by sum so that FormShow can hide the all-clubs ones outside the
// federation edition.
QWidget* TfVereinsMask::sumRow(QWidget* editor, ClubSum sum)
{
    const ClubSumInfo& info = ClubSumInfoOf(sum);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(editor, 1);
    auto* own = new QToolButton(row);
    // The object names take the field name, e.g. sbSum_ plus the field of the sum.
    own->setObjectName(QStringLiteral("sbSum_") + info.field);
    own->setText(QStringLiteral("Σ"));
    own->setToolTip(QStringLiteral("Summe aus Datenbestand"));
    connect(own, &QToolButton::clicked, this, [this, sum] { sumClick(sum); });
    auto* all = new QToolButton(row);
    all->setObjectName(QStringLiteral("sbAll_") + info.field);
    all->setText(QStringLiteral("Σ alle"));
    all->setToolTip(QStringLiteral("Summe aus Datenbestand f. alle Vereine"));
    connect(all, &QToolButton::clicked, this, [this, sum] { allClubsSumClick(sum); });
    layout->addWidget(own);
    layout->addWidget(all);
    m_sumButtons.insert(int(sum), own);
    m_allSumButtons.insert(int(sum), all);
    return row;
}

QWidget* TfVereinsMask::buildAdditionalPage()
{
    auto* page = new QWidget;
    auto* columns = new QHBoxLayout(page);
    auto* left = FieldColumn(nullptr);
    auto* right = new QVBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    // Counts use a spin box limited to 0 to 999999, bound to the field of the sum.
    auto count = [&](const QString& label, ClubSum sum) {
        auto* edit = new QSpinBox;
        edit->setRange(0, 999999);
        m_binding->bind(edit, ClubSumInfoOf(sum).field);
        left->addRow(label, sumRow(edit, sum));
    };
    // Areas use a money editor bound to the field of the sum.
    auto areaWithSum = [&](const QString& label, ClubSum sum) {
        left->addRow(label, sumRow(m_binding->bind(new MoneyEdit, ClubSumInfoOf(sum).field), sum));
    };
    count(QStringLiteral("belegte Parzellen:"), ClubSum::Parzellen);
    count(QStringLiteral("leerstehende Parzellen:"), ClubSum::Leerstehend);
    count(QStringLiteral("virtuelle Parzellen:"), ClubSum::Virtuell);
    areaWithSum(QStringLiteral("Fläche aller Parzellen:"), ClubSum::FlaecheKG);
    areaWithSum(QStringLiteral("Fl. belegter Parzellen:"), ClubSum::FlaecheBelegt);
    areaWithSum(QStringLiteral("Fl. leerst.Parzellen:"), ClubSum::FlaecheLeer);
    areaWithSum(QStringLiteral("Öffentlicher Bereich:"), ClubSum::FlaecheOeff);
    // Rows are added in the order of the calls, so Fläche A to Sonstige come after the computed
    // areas and before the total area.
    FormFields f(*m_binding, left);
    f.money(QStringLiteral("Fläche A:"), QStringLiteral("FLAECHE_A"));
    f.money(QStringLiteral("Fläche B:"), QStringLiteral("FLAECHE_B"));
    f.money(QStringLiteral("Fläche C:"), QStringLiteral("FLAECHE_C"));
    f.money(QStringLiteral("Sonstige:"), QStringLiteral("FLAECHE_S"));
    areaWithSum(QStringLiteral("Gesamtfläche:"), ClubSum::FlaecheGes);
    f.integer(QStringLiteral("Anzahl Gartenheime:"), QStringLiteral("GARTENHEIME"));
    f.integer(QStringLiteral("Anzahl Plätze:"), QStringLiteral("PLAETZE"));
    f.check(QStringLiteral("Gewerbliche Nutzung"), QStringLiteral("GEWERBLICHGENUTZT"));
    f.text(QStringLiteral("Präfix für Rechnungsnummern:"), QStringLiteral("PREFIX_RE"))
        ->setToolTip(QStringLiteral("Wird jeder Rechnungsnummer vorangestellt, max. 4 Zeichen"));

    auto* levy = new QGroupBox(QStringLiteral("Umlage-Gruppe:"));
    auto* levyLayout = new QHBoxLayout(levy);
    // Several levy groups are kept in this one field, separated by commas.
    auto* levyEdit = m_binding->bind(new QLineEdit, QStringLiteral("UGRUPPE"));
    levyEdit->setToolTip(QStringLiteral("Umlagegruppen, Komma dient als Trennzeichen"));
    m_levyButton = new QToolButton(levy);
    m_levyButton->setObjectName(QStringLiteral("SpeedButton8"));
    m_levyButton->setText(QStringLiteral("Umlagegruppe hinzufügen"));
    // Without pickers the add button stays disabled, and SpeedButton8Click returns at once.
    m_levyButton->setEnabled(m_context.pickers() != nullptr);
    connect(m_levyButton, &QToolButton::clicked, this, &TfVereinsMask::SpeedButton8Click);
    levyLayout->addWidget(levyEdit, 1);
    levyLayout->addWidget(m_levyButton);
    right->addWidget(levy);

    // Shown only in the federation edition (see FormShow).
    auto* federation = new QGroupBox;
    federation->setObjectName(QStringLiteral("pnVerband"));
    auto* fedLayout = FieldColumn(federation);
    FormFields fed(*m_binding, fedLayout);
    fed.date(QStringLiteral("letzte Abgabe steuerliche Gemeinnützigkeit :"), QStringLiteral("LA_STEUER_GEM"));
    fed.text(QStringLiteral("Zeitraum/Hinweis (steuerl. Gem.) :"), QStringLiteral("TX_STEUER_GEM"));
    fed.date(QStringLiteral("letzte Abgabe kleingärtner. Gemeinnützigkeit :"), QStringLiteral("LA_KG_GEM"));
    fed.text(QStringLiteral("Zeitraum/Hinweis (kg. Gem.): "), QStringLiteral("TX_KG_GEM"));
    fed.integer(QStringLiteral("Wahlperiode (Jahre):"), QStringLiteral("WAHLPERIODE"), 0, 99);
    fed.date(QStringLiteral("nächster Wahltermin laut Satzung:"), QStringLiteral("N_WAHLTERMIN"));
    m_federationPanel = federation;
    right->addWidget(federation);

    auto* free = new QGroupBox(QStringLiteral("Freie Felder, die bei Bedarf beliebig genutzt werden können"));
    auto* freeLayout = new QGridLayout(free);
    // Four free fields, F1 to F4. Each label sits in row 0 above its editor in row 1. A double
    // click on a label sets its meaning (see eventFilter), and FormActivate sets its caption.
    for (int n = 1; n <= 4; ++n) {
        const QString name = QStringLiteral("F%1").arg(n);
        auto* label = new QLabel(name, free);
        label->setObjectName(QStringLiteral("lF%1").arg(n));
        label->setToolTip(QStringLiteral("Doppelklick: Bedeutung des Feldes festlegen"));
        label->installEventFilter(this);
        m_freeFieldLabels << label;
        freeLayout->addWidget(label, 0, n - 1);
        freeLayout->addWidget(m_binding->bind(new QLineEdit, name), 1, n - 1);
    }
    right->addWidget(free);
    right->addStretch(1);
    return page;
}

QWidget* TfVereinsMask::buildBillingPage()
{
    // The billing page with its own sub-pages (presets, settings, insurance conditions); the
    // form sets, the club invoices and the invoice recipient follow in their places, each
    // shown in the preset mode it belongs to.
    m_billing = new ClubBillingPage(m_context, [this] { return m_idVe; });
    // The billing page's dialogs run modally.
    m_billing->dialogRunner = [](QDialog& d) { return d.exec(); };
    m_formSetPage = new FormSetPage(FormSetLevel::Club, m_context, *m_binding, [this] { return m_idVe; });
    // The club row is saved before the form sets are edited, so that a new club has its key by
    // then.
    m_formSetPage->beforeEdit = [this] { return SaveClubRecord(); };
    // Each sub-page is added with an enter callback, a leave callback and the preset mode it is
    // shown in; a leave callback that returns false keeps the user on that sub-page.
    m_billing->addSubPage(m_formSetPage, QStringLiteral("Rechnungsform"), [this] { m_formSetPage->enter(); },
                          [this] { return m_formSetPage->leave(); }, ClubBillingPage::Shown::MemberPresets);
    m_invoicePage = new InvoicePage(m_context, InvoiceLevel::Club,
                                    InvoicePage::Owner{[this] { return qint64(m_idVe); }, [this] { return m_idVe; },
                                                       [this] { return m_billing->year(); }});
    m_billing->addSubPage(m_invoicePage, QStringLiteral("Rechnungen"), [this] { m_invoicePage->enter(); },
                          [this] { return m_invoicePage->leave(); }, ClubBillingPage::Shown::ClubCharges);
    m_recipientPage = new ClubRecipientPage(m_context, *m_binding, [this] { return m_idVe; });
    m_billing->addSubPage(
        m_recipientPage, QStringLiteral("Post- / Rechnungsempfänger"), [this] { m_recipientPage->enter(); },
        [this] {
            // The recipient page's own result is dropped: leaving it always succeeds.
            m_recipientPage->leave();
            return true;
        },
        ClubBillingPage::Shown::ClubCharges);
    // The club's main meters, in either preset mode; a club saved here for the first time has
    // its key when a meter page is entered.
    m_mainWater = new MeterPage(m_context, MeterKind::MainWater);
    m_mainPower = new MeterPage(m_context, MeterKind::MainPower);
    // No preset mode is passed for the meter pages, so they show in both modes. The owner is set
    // on every entry, because the key may have changed since the page was built.
    for (MeterPage* page : {m_mainWater, m_mainPower})
        m_billing->addSubPage(
            page, page == m_mainWater ? QStringLiteral("Wasser-Hauptzähler") : QStringLiteral("Elektro-Hauptzähler"),
            [this, page] {
                page->setOwner(m_idVe);
                page->enter();
            },
            [page] { return page->leave(); });
    // What the club reports to the federation for the year: the basis the federation's
    // "Solldaten für Verein ermitteln" takes the club's quantities and prices from.
    m_basisPage = new ClubBasisPage(m_context, [this] { return m_idVe; }, [this] { return m_billing->year(); });
    m_billing->addSubPage(m_basisPage, QStringLiteral("Abrechnungsgrundlage"), [this] { m_basisPage->enter(); },
                          [this] { return m_basisPage->leave(); }, ClubBillingPage::Shown::ClubCharges);
    // Lets the billing page rewrite its own tab text when its mode changes.
    m_billing->setPageCaption = [this](const QString& caption) {
        m_pages->setTabText(int(Abrechnung), caption);
    };
    return m_billing;
}

void TfVereinsMask::enterBillingPage(int)
{
    // The index argument is not used; the billing page tracks its own sub-page.
    m_billing->enter();
}

bool TfVereinsMask::leaveBillingPage(int)
{
    return m_billing->leave();
}

QTabWidget* TfVereinsMask::PC_AB() const
{
    return m_billing->PC_AB();
}

QWidget* TfVereinsMask::page(Page p) const
{
    return m_pages->widget(int(p));
}

// Free-field numbers start at 1: n = 4 gives the fourth label, and n = 0 or n = 5 gives null.
QLabel* TfVereinsMask::freeFieldLabel(int n) const
{
    return n >= 1 && n <= m_freeFieldLabels.size() ? m_freeFieldLabels.at(n - 1) : nullptr;
}

// --- Showing and activation ----------------------------------------------------------------------

void TfVereinsMask::FormShow()
{
    // The FIBU switch shows only while the VE_FIBU flag is on.
    m_fibu->setVisible(readFlag(QStringLiteral("VE_FIBU")));
    const bool federation = m_context.state().vVerband;
    for (QToolButton* button : std::as_const(m_allSumButtons))
        button->setVisible(federation);
    // The all-clubs sum buttons and the federation panel appear only in the federation edition.
    m_federationPanel->setVisible(federation);
}

void TfVereinsMask::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs on every show, not only the first.
    FormActivate();
    // The cut-off charge runs are told once per form. The zero-delay timer lets the form appear
    // before the message.
    if (!m_cutOffRunsTold) {
        m_cutOffRunsTold = true;
        // Once the form is up: a charge run of the club that was cut off is told first.
        QTimer::singleShot(0, this, [this] { TellCutOffChargeRuns(m_context, m_idVe); });
    }
}

void TfVereinsMask::printMasterSheet()
{
    TQELR* reports = m_context.reports();
    // The club is saved before printing. Without reports, or when the save fails, nothing is
    // printed.
    if (reports && SaveClubRecord())
        runGuarded([&] { Print_Stammblatt_VE(*reports, m_idVe); }, m_context.prompter());
}

void TfVereinsMask::printOfficialsSheet()
{
    TQELR* reports = m_context.reports();
    if (reports && SaveClubRecord())
        runGuarded([&] { Print_Fkt_Stammblatt_VE(*reports, m_idVe); }, m_context.prompter());
}

void TfVereinsMask::FormActivate()
{
    // The captions are read again on each activation, so a meaning set meanwhile shows up.
    for (QLabel* label : std::as_const(m_freeFieldLabels))
        m_context.setFreeFieldCaption(*label, QStringLiteral("V"));
    // The row is put into editing whenever a row exists; when there is none, the rest is skipped.
    if (!m_set.isEditing() && m_set.currentRow() >= 0)
        m_binding->edit();
    if (!m_set.isEditing())
        return;
    const QString blz = m_set.value(QStringLiteral("BLZ")).toString().trimmed();
    // An empty BIC is filled from the bank code when there is one. When the lookup fails, the BIC
    // stays empty.
    if (m_set.value(QStringLiteral("BIC")).toString().trimmed().isEmpty() && !blz.isEmpty()) {
        try {
            m_binding->setValue(QStringLiteral("BIC"), GetBICFromBLZ(m_context.mainDatabase(), blz));
        } catch (const Error&) {
            // Without the bank list the BIC stays as it is.
        }
    }
    const QString iban = m_set.value(QStringLiteral("IBAN")).toString();
    // The IBAN is rewritten only when its compact form differs, so an IBAN that is already compact
    // leaves the row unchanged.
    if (!iban.isEmpty() && CompactIban(iban) != iban)
        m_binding->setValue(QStringLiteral("IBAN"), CompactIban(iban));
}

bool TfVereinsMask::eventFilter(QObject* watched, QEvent* event)
{
    // A double click on one of the free-field labels stores its caption and is consumed there;
    // every other event goes on to QDialog.
    if (event->type() == QEvent::MouseButtonDblClick)
        if (auto* label = qobject_cast<QLabel*>(watched); label && m_freeFieldLabels.contains(label)) {
            m_context.storeFreeFieldCaption(*label, QStringLiteral("V"));
            return true;
        }
    return QDialog::eventFilter(watched, event);
}

void TfVereinsMask::SrcDataChange()
{
    // For example, VEREIN "KGV Rose" and NAME "Rosengarten" show as "KGV Rose Rosengarten".
    m_caption->setText(m_set.value(QStringLiteral("VEREIN")).toString() + u' '
                       + m_set.value(QStringLiteral("NAME")).toString());
    updatePaymentMode(false);
}

void TfVereinsMask::updatePaymentMode(bool fillEmpty)
{
    // The payment-mode buttons are enabled only for a payment type where PaymentModeApplies holds.
    const bool applies = PaymentModeApplies(m_set.value(QStringLiteral("ZAHLART")).toString());
    m_modusBox->setEnabled(applies);
    // With fillEmpty set, an empty mode becomes "J" (yearly), but only when the mode applies to
    // the type chosen.
    if (fillEmpty && applies && m_set.value(QStringLiteral("ZAHLUNGSMODUS")).toString().trimmed().isEmpty())
        m_binding->setValue(QStringLiteral("ZAHLUNGSMODUS"), QStringLiteral("J"));
}

void TfVereinsMask::cbZahlartClick()
{
    updatePaymentMode(true);
}

// --- Saving --------------------------------------------------------------------------------------

bool TfVereinsMask::SaveClubRecord()
{
    // The key is taken from the row before posting. OpenCurrentClubForm and the other callers
    // passed it in, but a new row gets it only from the data set.
    if (m_set.currentRow() >= 0)
        m_idVe = m_set.value(QStringLiteral("ID_VE")).toInt();
    // post runs the field checks, such as the name check, the mandate date and the mandate
    // reference. When one fails, nothing is written and the caller keeps the user where they are.
    if (!m_binding->post())
        return false;
    // Read before the updates are applied, while the row still carries its status.
    const bool firstWrite = m_set.currentRow() >= 0 && m_set.rowStatus(m_set.currentId()) == RecordSet::RowStatus::Inserted;
    // With a list frame, the frame writes the pending updates; without one, the record set's own
    // updates are applied.
    const bool applied = m_frame ? m_frame->ApplyPendingUpdates() : ApplyCDSUpdates(&m_set);
    if (!applied)
        return false;
    // A new club gets its own delivered form sets, so that its invoices print without a choice,
    // and the default billing settings of the business year, so that its first charge run runs
    // without a visit to the settings page.
    if (firstWrite)
        UnitOfWork::runReported(
            m_context.mainDatabase(),
            [this](db::Transaction& t) {
                GiveClubStandardFormSets(t, m_idVe);
                EnsureClubSettings(t, m_idVe, m_context.state().gjahr);
            },
            prompter());
    try {
        if (m_frame) {
            // The list reads this club's row alone again; its other rows have not changed.
            if (!m_frame->RefreshRow(QStringLiteral("ID_VE"), m_idVe))
                return false;
        } else {
            m_set.refresh();
        }
    } catch (const Error& e) {
        prompter().error(e.message());
        return false;
    }
    // Moves back to the club and puts it into editing again, so the fields stay editable after the
    // save.
    if (m_set.locate(QStringLiteral("ID_VE"), m_idVe))
        m_binding->edit();
    TVEREIN& current = m_context.currentClub();
    // The current club is refreshed, so a renamed club shows its new name at once.
    current.Refresh();
    // A club saved for the first time becomes current now that the club list knows it.
    if (m_context.state().pID_VE == m_idVe && current.ID_VE() != m_idVe)
        current.setID_VE(m_idVe);
    // Compacted again here, as the refresh may have brought back the stored spelling.
    const QString iban = m_set.value(QStringLiteral("IBAN")).toString();
    if (m_set.isEditing() && CompactIban(iban) != iban)
        m_binding->setValue(QStringLiteral("IBAN"), CompactIban(iban));
    return true;
}

// --- Pages ---------------------------------------------------------------------------------------

bool TfVereinsMask::leavePage(int index)
{
    // Leaving one of the first three pages saves the row. For example, leaving the finance page
    // with both names empty fails the name check, and the user stays on that page.
    switch (index) {
    case Allgemein:
    case Finanzdaten:
    case Zusatzdaten: return SaveClubRecord();
    case Flurstuecke: return m_parcelsPage->leave();
    case Parzellen: return m_plotsPage->leave();
    case Vorstand: return m_boardPage->leave();
    case Anhaenge: return m_attachmentPage->leave();
    // m_billingPage is passed along, but leaveBillingPage ignores it and asks the billing page
    // itself.
    case Abrechnung: return leaveBillingPage(m_billingPage);
    case Laubenversicherungen: return m_plotInsurances->leave();
    case Mitglieder: return m_membersPage->leave();
    // Only reached for a Page value without a case above.
    default: return true; // the other pages close their grids themselves
    }
}

void TfVereinsMask::enterPage(int index)
{
    // The attachments and billing pages need the club key, so a new club is saved before they are
    // entered. A failed save does not stop the entry.
    if (index == Anhaenge || index == Abrechnung)
        SaveClubRecord();
    switch (index) {
    case Mitglieder:
        // The key is set again on entry, because the first save gives a new club its key after
        // this page was built.
        m_membersPage->setClub(m_idVe);
        m_membersPage->enter();
        break;
    case Flurstuecke: m_parcelsPage->enter(); break;
    case Parzellen: m_plotsPage->enter(); break;
    case Vorstand: m_boardPage->enter(); break;
    case Anhaenge: m_attachmentPage->enter(); break;
    case Abrechnung: enterBillingPage(m_billingPage); break;
    case Laubenversicherungen: m_plotInsurances->enter(); break;
    default: break;
    }
}

void TfVereinsMask::finish(int result)
{
    // Guards against a second finish, for example a close arriving while leavePage of the first
    // one is still showing a message.
    if (m_finishing)
        return;
    m_finishing = true;
    const bool left = leavePage(m_pageSwitch->current());
    m_finishing = false;
    // When the current page cannot be left, the form stays open.
    if (left)
        done(result);
}

void TfVereinsMask::BitBtn1Click()
{
    // The current page is left first, so its grid is written, and then the club row is saved;
    // either one failing keeps the form open.
    if (!leavePage(m_pageSwitch->current()) || !SaveClubRecord())
        return;
    try {
        // The client datasets the form opened are closed before accepting; if that fails, the form
        // stays open with the error shown.
        m_context.closeClientDatasets(this);
    } catch (const Error& e) {
        prompter().error(e.message());
        return;
    }
    done(QDialog::Accepted);
}

void TfVereinsMask::dropInput()
{
    // Typed input is dropped only while the row is being edited; otherwise nothing is dropped.
    if (m_set.isEditing())
        RecordForm::dropInput();
}

void TfVereinsMask::BitBtn2Click()
{
    // Input is dropped before finish, so leaving the current page does not save what was typed on
    // it.
    dropInput();
    finish(QDialog::Rejected);
}

void TfVereinsMask::accept()
{
    // QDialog's accept and reject are routed through the buttons, so Escape behaves like the
    // cancel button.
    BitBtn1Click();
}

void TfVereinsMask::reject()
{
    BitBtn2Click();
}

void TfVereinsMask::closeEvent(QCloseEvent* event)
{
    // The close box keeps what was typed, as leaving the page does.
    event->ignore();
    // The event is ignored because finish calls done itself, or keeps the form open when the page
    // cannot be left.
    finish(QDialog::Rejected);
}

// --- Buttons -------------------------------------------------------------------------------------

void TfVereinsMask::sumClick(ClubSum sum)
{
    const ClubSumInfo& info = ClubSumInfoOf(sum);
    std::optional<Value> value;
    try {
        // ComputeClubSum yields no value when the club has no parcel areas, and that case gets its
        // own message.
        value = ComputeClubSum(m_context.mainDatabase(), m_idVe, sum);
    } catch (const Error& e) {
        prompter().error(e.message());
        return;
    }
    if (!value) {
        prompter().error(QStringLiteral("Keine Flurstücksflächen hinterlegt"));
        return;
    }
    // The computed value is shown after the sum's prefix, and it is written only when the user
    // confirms.
    if (prompter().confirm(info.prefix + ClubSumText(*value) + QStringLiteral("\nÜbernehmen?")))
        m_binding->setValue(info.field, *value);
}

void TfVereinsMask::allClubsSumClick(ClubSum sum)
{
    if (!prompter().confirm(
            QStringLiteral("Berechnung und Übernahme wird für alle Vereine ohne weitere Rückfrage ausgeführt. \nWeiter?")))
        return;
    AllClubsSumResult result;
    try {
        // Progress goes to the main window's percent display. For a club without parcel areas the
        // user is asked whether to abort; answering yes aborts the run.
        result = ApplySumToAllClubs(
            m_context.mainDatabase(), sum, [this](qint64 position, qint64 count) { m_context.setPercent(position, count); },
            [](int idVe) {
                return prompter().confirm(
                    QStringLiteral("Keine Flurstücksflächen bei der ID_VE=%1 hinterlegt.\nAbbrechen?").arg(idVe));
            });
    } catch (const Error& e) {
        // The progress display is reset when the run fails; the failure is shown to the user.
        m_context.setPercent(0, 0);
        prompter().error(e.message());
        return;
    }
    // Clubs whose value could not be written are listed, one per line.
    if (!result.failures.isEmpty())
        prompter().error(QStringLiteral("Bei folgenden Vereinen konnte der Wert nicht übernommen werden:\n")
                         + result.failures.join(u'\n'));
}

void TfVereinsMask::SEPABtnClick()
{
    if (!prompter().confirm(QStringLiteral("SEPA-Datum aller Vereine auf das nebenstehende Datum setzen?")))
        return;
    // The date is taken from the row as it stands, so an edited date that has not been saved is
    // copied too; this club's own row is left out of the update.
    const QDate date = m_set.value(QStringLiteral("SEPA_DATUM")).toDate();
    UnitOfWork::runReported(
        m_context.mainDatabase(), [&](db::Transaction& t) { SetSepaDateOfOtherClubs(t, m_idVe, date); }, prompter());
}

void TfVereinsMask::SpeedButton8Click()
{
    TDM_QEL_SEL* pickers = m_context.pickers();
    if (!pickers)
        return;
    // The current groups go to the picker and come back with the user's choice in place.
    QString groups = m_set.value(QStringLiteral("UGRUPPE")).toString();
    QString descriptions;
    try {
        if (pickers->Get_UmlageGruppe(groups, descriptions) != TDM_QEL_SEL::Chosen)
            return;
    } catch (const Error& e) {
        prompter().error(e.message());
        return;
    }
    // An empty choice leaves the field as it was.
    if (groups.isEmpty())
        return;
    // A trailing comma is appended before the list is sorted and its duplicates removed, with the
    // comma as separator.
    m_binding->setValue(QStringLiteral("UGRUPPE"), SortUniqueList(groups + u',', u','));
}

// --- Opening for the current club ----------------------------------------------------------------

void OpenCurrentClubForm(AppContext& context, const std::function<int(TfVereinsMask&)>& run)
{
    // The form opens for the program's current club; a key of zero or below means no club is
    // current.
    const int key = context.state().pID_VE;
    const QString none = QStringLiteral("Kein aktueller Verein bekannt");
    if (key <= 0) {
        prompter().error(none);
        return;
    }
    std::unique_ptr<RecordSet> club;
    try {
        // Reads only the row of that club.
        club = CreateIBClientDataSet(context.mainDatabase(), QStringLiteral("select V.* from T_VEREINE V where ID_VE = ?"),
                                     {key}, QStringLiteral("T_VEREINE"));
    } catch (const Error& e) {
        prompter().error(e.message());
        return;
    }
    // No row, for example a club deleted meanwhile, gets the same message as no current club.
    if (club->rowCount() != 1) {
        prompter().error(none);
        return;
    }
    // No list frame is given, so SaveClubRecord writes through this record set and then refreshes
    // it.
    TfVereinsMask form(context, *club, nullptr, key, context.dialogParent());
    // A runner given by the caller shows the form; otherwise it runs modally.
    if (run)
        run(form);
    else
        form.exec();
}

} // namespace qel
