/*
 * Edits one member in a dialog over the dataset of the host grid, with tabbed pages: the general,
 * extra-info, family, newspaper, work-hour and payment pages are built here from bound fields,
 * while the plot, award and attachment pages and the lists on the family, newspaper and work-hour
 * pages come from MemberFormPages. setMember points the form at a member and resets the state of
 * each visit; FormActivate fills the lookup boxes, puts the row into edit and normalizes a few
 * fields. Entering any page from Familie onward first runs saveChecks and SyncListRow, so detail
 * pages always work on a written member. OK runs okSteps. The next, previous and go-to-partner
 * buttons record the wanted move in auto_next or goto_next, then run OKClick, and reset the value
 * when OKClick fails.
 */
#include "members_plots/ui/TfMitgliedMask.h"

#include "foundation/app/UnitOfWork.h"
#include "members_plots/MemberSheet.h"
#include "members_plots/ui/MemberChargesPage.h"
#include "reports/TQELR.h"
#include "billing/ui/InvoicePage.h"

#include "members_plots/ui/AttachmentPage.h"
#include "members_plots/ui/MemberDetailPages.h"

#include "foundation/app/AppContext.h"
#include "members_plots/MemberMessages.h"
#include "members_plots/MemberQueries.h"
#include "members_plots/MemberRecord.h"
#include "members_plots/ui/MemberUiSupport.h"

#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/data/UserValues.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/forms/FormFields.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/pickers/TDM_QEL_SEL.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"
#include "foundation/widgets/controls/TDBJNCheckBox.h"
#include "foundation/widgets/controls/TNSQLComboBox.h"
#include "foundation/widgets/controls/TSQLComboBox.h"
#include "foundation/widgets/controls/TfrPLZ_Ort1.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"
#include "foundation/util/StringUtils.h"
#include "payments/bank/BankLookup.h"
#include "payments/bank/Iban.h"
#include "payments/transfers/SepaCheck.h"
#include "payments/ui/TfrBLZBankG.h"
#include "foundation/widgets/controls/DateEdit.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qel {

namespace {

// Field names used in several places: the key of the member row and the IBAN column.
const QString F_ID_MG = QStringLiteral("ID_MG");
const QString F_IBAN = QStringLiteral("IBAN");

// A field column whose editors grow to the available width.
QFormLayout* formLayout(QWidget* parent)
{
    return FieldColumn(parent, QFormLayout::ExpandingFieldsGrow);
}

} // namespace

TfMitgliedMask::TfMitgliedMask(AppContext& context, TfrTabG& PFrame, qint64 aIDMG, QWidget* parent)
    : RecordForm(context, PFrame.CD(), QStringLiteral("Mitglied"), QStringLiteral("fMitgliedMask"), parent),
      m_frame(PFrame),
      m_idMg(aIDMG),
      m_settings(MemberSettings::read(&context.settings()))
{
    // buildUi must come first: setMember writes the plots label and activates the binding, both
    // created there.
    buildUi();
    setMember(aIDMG);
    // The work hours are kept by the clubs only.
    if (m_context.state().vVerband)
        m_pages->setTabVisible(Arbeitsstunden, false);
}

TfMitgliedMask::~TfMitgliedMask() = default;

void TfMitgliedMask::setMember(qint64 aIDMG)
{
    // The club is taken from the application state when it is set (> 0); otherwise it is looked up
    // from the member.
    db::Database& db = m_context.mainDatabase();
    m_idMg = aIDMG;
    m_idVe = m_context.state().pID_VE;
    if (m_idVe <= 0)
        m_idVe = ClubOfMember(db, m_idMg);
    // Read again on each member, so settings changed between visits take effect.
    m_settings = MemberSettings::read(&m_context.settings());
    // Clears the navigation wishes of the previous visit, so an old next/prior or partner jump is
    // not repeated.
    auto_next = 0;
    goto_next = 0;
    m_otherMembersChanged = false;
    // An IBAN confirmed for the previous member must not pass the checks for this one.
    m_confirmedIban.clear();
    m_partnerBoxOpen = false;  // its list leaves out the member shown
    // Resets the dialog result from a previous visit.
    setResult(0);
    setFollowing(true);
    WaitCursor wait;
    showPlots();
}

void TfMitgliedMask::showPlots()
{
    // The label may be cut in the header, so the tooltip repeats the full list.
    m_plots->setText(PlotsLabel(m_context.mainDatabase(), m_idMg));
    m_plots->setToolTip(m_plots->text());
}

void TfMitgliedMask::setFollowing(bool following)
{
    m_binding->setActive(following);
}

// --- Layout ---------------------------------------------------------------------------------------

void TfMitgliedMask::buildUi()
{
    auto* header = new QWidget(this);
    auto* headerLayout = new QHBoxLayout(header);
    m_memberName = new QLabel(header);
    m_memberFirstName = new QLabel(header);
    m_club = new QLabel(header);
    m_plots = new QLabel(header);
    headerLayout->addWidget(new QLabel(QStringLiteral("Mitglied:"), header));
    headerLayout->addWidget(m_memberName, 1);
    headerLayout->addWidget(m_memberFirstName, 1);
    headerLayout->addWidget(new QLabel(QStringLiteral("Verein:"), header));
    headerLayout->addWidget(m_club, 2);
    headerLayout->addWidget(new QLabel(QStringLiteral("Parzelle(n):"), header));
    headerLayout->addWidget(m_plots, 2);
    // A long name, club or list of plots is cut in the header rather than widening the form.
    for (QLabel* label : {m_memberName, m_memberFirstName, m_club, m_plots})
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    // The pages get callbacks rather than values, so after setMember they read the new m_idMg and
    // m_idVe without being rebuilt.
    m_detailPages = std::make_unique<MemberFormPages>(
        m_context, MemberPageOwner{[this] { return m_idMg; }, [this] { return m_idVe; }},
        MemberFormPages::Pages{Familie, Parzellen, Auszeichnungen, Zeitungen, Arbeitsstunden, Anhaenge});
    // The plot page saves the member through SyncListRow; its false answer reports that the member
    // could not be written.
    m_detailPages->plots()->saveMember = [this] { return SyncListRow(); };
    // The header names the member's plots as they are after a change on the page.
    connect(m_detailPages->plots(), &MemberPlotsPage::plotsChanged, this, &TfMitgliedMask::showPlots);
    // The order of addTab fixes the tab indices that the constants Allgemein, Familie,
    // Arbeitsstunden and Zahlungen stand for in pageChanged and setTabVisible. A new tab in
    // between shifts them all.
    m_pages->addTab(buildGeneralPage(), QStringLiteral("Allgemein"));
    m_pages->addTab(buildExtraPage(), QStringLiteral("Zusatz-Infos"));
    m_pages->addTab(buildFamilyPage(), QStringLiteral("Familie"));
    m_pages->addTab(m_detailPages->plots(), QStringLiteral("Parzellen"));
    m_pages->addTab(m_detailPages->awards(), QStringLiteral("Auszeichn. / Sonderfunkt."));
    m_pages->addTab(buildNewspaperPage(), QStringLiteral("Zeitungen"));
    m_pages->addTab(buildWorkHoursPage(), QStringLiteral("Arbeitsstunden"));
    m_pages->addTab(m_detailPages->attachments(), QStringLiteral("Anhänge"));
    m_pages->addTab(buildPaymentsPage(), QStringLiteral("Zahlungen"));
    connect(m_pages, &QTabWidget::currentChanged, this, &TfMitgliedMask::pageChanged);

    auto* buttons = new QWidget(this);
    auto* buttonLayout = new QHBoxLayout(buttons);
    auto* next = new QPushButton(QStringLiteral("Nächstes Mitglied"), buttons);
    auto* prior = new QPushButton(QStringLiteral("Vorhergehendes Mitglied"), buttons);
    next->setAutoDefault(false);
    prior->setAutoDefault(false);
    connect(next, &QPushButton::clicked, this, &TfMitgliedMask::NextClick);
    connect(prior, &QPushButton::clicked, this, &TfMitgliedMask::PriorClick);
    // OK's answer comes from okSteps. Cancel ends the grid edit of the member and always agrees.
    okCancel()->setOkHandler([this] { return okSteps(); });
    m_okCancel->setCancelHandler([this] {
        CancelGridRow(m_frame, m_binding.get());
        return true;
    });
    m_sheet = new QPushButton(QStringLiteral("Stammblatt"), buttons);
    m_sheet->setToolTip(QStringLiteral("Druckt ein Mitgliederstammblatt"));
    m_sheet->setAutoDefault(false);
    // Without a report engine the member sheet cannot be printed, so the button stays disabled.
    m_sheet->setEnabled(m_context.reports() != nullptr);
    connect(m_sheet, &QPushButton::clicked, this, &TfMitgliedMask::printMemberSheet);
    buttonLayout->addWidget(prior);
    buttonLayout->addWidget(next);
    buttonLayout->addWidget(m_sheet);
    buttonLayout->addWidget(m_okCancel, 1);

    layOut(header, buttons);

    // The header follows the row.
    m_binding->bind(m_memberName, QStringLiteral("NAME"));
    m_binding->bind(m_memberFirstName, QStringLiteral("VORNAME"));
    m_binding->bind(m_club, QStringLiteral("VEREIN"));
    resize(900, 640);
}

QWidget* TfMitgliedMask::buildGeneralPage()
{
    FormBinding& b = *m_binding;
    const TwoColumnPage columns;
    FormFields l(b, formLayout(columns.left));
    // The salutation box reads its entries from the database; FormActivate refreshes them.
    m_anrede = SalutationBox(m_context.mainDatabase());
    l.add(QStringLiteral("Anrede:"), static_cast<QComboBox*>(m_anrede), QStringLiteral("ANREDE"));
    m_mnr = l.text(QStringLiteral("MNR:"), QStringLiteral("MNR"));
    m_mnr->setToolTip(QStringLiteral("Interne Mitgliedsnummer, Übernahme aus alten Systemen"));
    // editingFinished runs the number check once the field is left or Enter is pressed, not on
    // every key.
    connect(m_mnr, &QLineEdit::editingFinished, this, &TfMitgliedMask::MnrExit);
    l.text(QStringLiteral("LKZ:"), QStringLiteral("LKZ"))->setToolTip(QStringLiteral("Landeskennzeichen"));
    l.text(QStringLiteral("Name:"), QStringLiteral("NAME"));
    l.text(QStringLiteral("Vorname:"), QStringLiteral("VORNAME"));
    l.text(QStringLiteral("Straße:"), QStringLiteral("STRASSE"));
    m_place = l.frame(new TfrPLZ_Ort1);
    // Without a data module the place frame gets no places.
    if (TDM* dm = m_context.dataModule())
        m_place->setPlaces(*dm, m_context.settings());
    l.text(QStringLiteral("Tel. privat:"), QStringLiteral("TEL_P"));
    l.text(QStringLiteral("Tel. dienst.:"), QStringLiteral("TEL_D"));
    l.text(QStringLiteral("Fax:"), QStringLiteral("FAX"));
    l.text(QStringLiteral("E-Mail:"), QStringLiteral("EMAIL"));
    l.text(QStringLiteral("Beruf:"), QStringLiteral("BERUF"));
    l.text(QStringLiteral("Handy:"), QStringLiteral("TEL_FUNK"));
    m_status = new QComboBox;
    m_status->setObjectName(QStringLiteral("cbStatus"));
    // The entries ("A aktiv") stand for the letters behind them; filled at activation.
    b.bind(m_status, QStringLiteral("STATUS"), ComboStores::Data);
    l.layout()->addRow(QStringLiteral("Status:"), m_status);
    // activated fires only on a user's choice, so filling the box or loading a row writes no
    // status protocol line.
    connect(m_status, &QComboBox::activated, this, &TfMitgliedMask::StatusBoxClick);
    auto* id = new QLabel;
    // The internal ID is shown in a label and cannot be edited.
    l.add(QStringLiteral("ID_MG (interne ID):"), id, F_ID_MG);
    l.memo(QStringLiteral("Bemerkung:"), QStringLiteral("BEMERKUNG"));

    FormFields r(b, formLayout(columns.right));
    auto* birthButton = new QToolButton;
    birthButton->setText(QStringLiteral("..."));
    // The button only fills a date when none is set (GebDatumButtonClick).
    connect(birthButton, &QToolButton::clicked, this, &TfMitgliedMask::GebDatumButtonClick);
    m_gebDatum = r.withButton(QStringLiteral("Geboren am:"), new DateEdit, QStringLiteral("GEBDATUM"), birthButton);

    m_zahlart = new QComboBox;
    // The payment type is editable; editTextChanged also fires on choices, so the mode buttons
    // follow typed text too.
    m_zahlart->setEditable(true);
    m_zahlart->addItems({QStringLiteral("Überweisung"), QStringLiteral("Lastschrift"), QStringLiteral("Barzahlung"),
                         QStringLiteral("Ratenzahlung")});
    r.add(QStringLiteral("Zahlungsart:"), m_zahlart, QStringLiteral("ZAHLART"));
    connect(m_zahlart, &QComboBox::activated, this, &TfMitgliedMask::ZahlartChange);
    connect(m_zahlart, &QComboBox::editTextChanged, this, [this] { updateZahlmodus(); });
    m_zahlmodusBox = new QWidget;
    auto* modeLayout = new QHBoxLayout(m_zahlmodusBox);
    modeLayout->setContentsMargins(0, 0, 0, 0);
    m_zahlmodus = new QButtonGroup(m_zahlmodusBox);
    for (const QString& caption : {QStringLiteral("jährlich"), QStringLiteral("halbjährlich")}) {
        auto* radio = new QRadioButton(caption, m_zahlmodusBox);
        m_zahlmodus->addButton(radio);
        modeLayout->addWidget(radio);
    }
    // The buttons map in order: "jährlich" stores J, "halbjährlich" stores H.
    b.bind(m_zahlmodus, QStringLiteral("ZAHLUNGSMODUS"), {QStringLiteral("J"), QStringLiteral("H")});
    // Disabled until updateZahlmodus sees a direct-debit payment type.
    m_zahlmodusBox->setEnabled(false);
    r.layout()->addRow(QString(), m_zahlmodusBox);

    auto* sepaAll = new QPushButton(QStringLiteral("SEPA-Datum allen anderen Mitgliedern zuweisen"));
    sepaAll->setAutoDefault(false);
    connect(sepaAll, &QPushButton::clicked, this, &TfMitgliedMask::SepaForAllClick);
    m_sepaDatum = r.withButton(QStringLiteral("SEPA-Datum:"), new DateEdit, QStringLiteral("SEPA_DATUM"), sepaAll);
    m_sepaDatum->setToolTip(QStringLiteral("Zustimmungsdatum SEPA-Lastschrifteinzug"));
    m_binding->addCheck(QStringLiteral("SEPA_DATUM"), [](const Value& date) {
        // A mandate date is checked against today's date; the message that
        // FutureMandateDateProblem returns is the refusal.
        return FutureMandateDateProblem(date.toDate(), QDate::currentDate());
    });
    r.text(QStringLiteral("SEPA-Mandats-Ref:"), QStringLiteral("MANDATS_REF"));
    // The reference stands on the signed mandate: the bank file carries it unchanged.
    m_binding->addCheck(QStringLiteral("MANDATS_REF"),
                        [](const Value& reference) { return MandateReferenceProblem(reference.toString()); });
    r.text(QStringLiteral("abw. Kontoinhaber:"), QStringLiteral("KTO_INHABER"))
        ->setToolTip(QStringLiteral("abweichender Kontoinhaber für Lastschriften"));
    m_bank = new TfrBLZBankG;
    m_bank->setIbanCompact(true);
    // Banks come from the data module when there is one; otherwise their rows are read from the
    // main database.
    if (m_context.dataModule())
        m_bank->setBanks(*m_context.dataModule());
    else
        m_bank->setBanks(m_context.mainDatabase(), ReadBankRows(m_context.mainDatabase()));
    r.frame(m_bank);
    // The frame's own check runs when the IBAN edit is left; its answer is kept for OK.
    m_bank->EIBAN()->removeEventFilter(m_bank);
    // This form watches the IBAN field itself, so the outcome of leaving it can be recorded in
    // m_confirmedIban (see eventFilter).
    m_bank->EIBAN()->installEventFilter(this);
    m_archiv = r.check(QStringLiteral("Archivsatz"), QStringLiteral("ARCHIVSATZ"));
    // clicked fires only on a user's action, so a loaded archive flag never runs the plot check.
    connect(m_archiv, &QCheckBox::clicked, this, &TfMitgliedMask::ArchivClick);
    r.check(QStringLiteral("Haftpflichtversicherung"), QStringLiteral("HAFTPFLICHTV"));
    r.check(QStringLiteral("Unfallversicherung"), QStringLiteral("UNFALLV"));
    r.check(QStringLiteral("Rechtsschutzversicherung"), QStringLiteral("RECHTSSCHUTZV"));

    return columns.page;
}

QWidget* TfMitgliedMask::buildExtraPage()
{
    FormBinding& b = *m_binding;
    const TwoColumnPage columns;
    FormFields l(b, formLayout(columns.left));
    m_ugruppeButton = new QPushButton(QStringLiteral("Mitgliedergruppe auswählen"));
    m_ugruppeButton->setAutoDefault(false);
    // Choosing a group needs the pickers; without them the field can only be typed.
    m_ugruppeButton->setEnabled(m_context.pickers() != nullptr);
    connect(m_ugruppeButton, &QPushButton::clicked, this, &TfMitgliedMask::UGruppeClick);
    l.withButton(QStringLiteral("Mitgliedergruppe:"), new QLineEdit, QStringLiteral("UGRUPPE"), m_ugruppeButton)
        ->setToolTip(QStringLiteral("Umlagegruppen, Komma dient als Trennzeichen"));
    l.add(QStringLiteral("Ende Mitgliedschaft:"), new DateEdit, QStringLiteral("AUSTRITT"));
    auto* reason = new QComboBox;
    reason->setEditable(true);
    reason->addItems({QStringLiteral("verstorben"), QStringLiteral("Eigenkündigung"), QStringLiteral("Vereinskündigung")});
    l.add(QStringLiteral("Grund:"), reason, QStringLiteral("AUSTRITTSGRUND"));
    auto* dates = new QGroupBox(QStringLiteral("Datum"));
    FormFields d(b, formLayout(dates));
    d.add(QStringLiteral("Aufnahmeantrag:"), new DateEdit, QStringLiteral("AUFNANTRAG"));
    d.add(QStringLiteral("Eintritt:"), new DateEdit, QStringLiteral("EINTRITT"));
    d.add(QStringLiteral("Gartenantrag:"), new DateEdit, QStringLiteral("GARTANTRAG"));
    d.add(QStringLiteral("Pachtvertrag:"), new DateEdit, QStringLiteral("PACHTVERTRAG"));
    d.add(QStringLiteral("Gartenordn. erh.:"), new DateEdit, QStringLiteral("GORDNUNGERHALTEN"));
    d.add(QStringLiteral("Satzung erhalten:"), new DateEdit, QStringLiteral("SATZUNGERHALTEN"));
    l.layout()->addRow(dates);

    FormFields r(b, formLayout(columns.right));
    r.text(QStringLiteral("soziale Lage:"), QStringLiteral("SOZIALLAGE"));
    r.text(QStringLiteral("handwerkl. Fähigkeiten:"), QStringLiteral("HANDWERKE"));
    r.text(QStringLiteral("Interess. an Garten.:"), QStringLiteral("INTERESSENT"));
    r.text(QStringLiteral("Hobby:"), QStringLiteral("HOBBY"));
    r.check(QStringLiteral("Kreisvorstand"), QStringLiteral("KREISVORSTND"));
    auto* exempt = new TDBFBCheckBox(QStringLiteral("zahlungsbefreit vom Vereinsbeitrag"));
    b.bind(static_cast<QCheckBox*>(exempt), QStringLiteral("BBEFREIT"));
    r.layout()->addRow(exempt);
    auto* free = new QGroupBox(QStringLiteral("Freie Felder, die bei Bedarf beliebig genutzt werden können"));
    auto* freeLayout = formLayout(free);
    // The labels are stored in order, so label index i stands for free field F(i + 1). The event
    // filter catches their double-clicks, which store a new caption.
    for (int n = 1; n <= 4; ++n) {
        const QString name = QStringLiteral("F%1").arg(n);
        auto* label = new QLabel(name);
        label->setObjectName(QStringLiteral("l") + name);
        label->installEventFilter(this);
        m_freeFieldLabels << label;
        auto* edit = new QLineEdit;
        b.bind(edit, name);
        freeLayout->addRow(label, edit);
    }
    r.layout()->addRow(free);

    return columns.page;
}

QWidget* TfMitgliedMask::buildFamilyPage()
{
    FormBinding& b = *m_binding;
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    // Its click shows or hides the partner panels and clears the partner link when unticked
    // (VerheiratetClick).
    m_verheiratet = new TDBJNCheckBox(QStringLiteral("verheiratet/zusammenlebend"));
    b.bind(static_cast<QCheckBox*>(m_verheiratet), QStringLiteral("VERHEIRATET"));
    connect(m_verheiratet, &QCheckBox::clicked, this, &TfMitgliedMask::VerheiratetClick);
    layout->addWidget(m_verheiratet);

    m_partnerGroup = new QGroupBox(QStringLiteral(" Partner "));
    FormFields p(b, formLayout(m_partnerGroup));
    m_partnerAnrede = SalutationBox(m_context.mainDatabase());
    p.add(QStringLiteral("Anrede:"), static_cast<QComboBox*>(m_partnerAnrede), QStringLiteral("P_ANREDE"));
    m_partnerName = p.text(QStringLiteral("Name:"), QStringLiteral("P_NAME"));
    connect(m_partnerName, &QLineEdit::editingFinished, this, &TfMitgliedMask::PartnerNameExit);
    auto* firstName = p.text(QStringLiteral("Vorname:"), QStringLiteral("P_VORNAME"));
    auto* birth = p.add(QStringLiteral("Geburtsdatum:"), new DateEdit, QStringLiteral("P_GEBDATUM"));
    p.add(QStringLiteral("Heiratsdatum:"), new DateEdit, QStringLiteral("H_DATUM"));
    auto* mobile = p.text(QStringLiteral("Handy:"), QStringLiteral("P_HANDY"));
    auto* mail = p.text(QStringLiteral("E-Mail:"), QStringLiteral("P_EMAIL"));
    m_gotoPartner = new QPushButton(QStringLiteral("Gehe zu Partnersatz"));
    m_gotoPartner->setAutoDefault(false);
    connect(m_gotoPartner, &QPushButton::clicked, this, &TfMitgliedMask::GotoPartnerClick);
    p.layout()->addRow(m_gotoPartner);
    // The widgets that look read-only while the partner is a member of their own
    // (UpdatePartnerLock).
    m_partnerFields = {m_partnerName, firstName, mobile, mail, birth, m_partnerAnrede};
    layout->addWidget(m_partnerGroup);

    m_partnerPanel = new QGroupBox(QStringLiteral("Partner hat eigenen Datensatz (Mitgliedertabelle)"));
    auto* panelLayout = new QHBoxLayout(m_partnerPanel);
    m_cbPid = new TNSQLComboBox;
    m_cbPid->setObjectName(QStringLiteral("cbPID"));
    m_cbPid->setEditable(true);
    m_cbPid->setSQLDataBase(&m_context.mainDatabase());
    // The box's key is the partner's ID_MG, which PartnerChosen copies into the row.
    m_cbPid->setLinkField(F_ID_MG);
    m_cbPid->setDisplayedFields(QStringLiteral("NAME;VORNAME;GEBDATUM;ID_MG"));
    connect(m_cbPid, &TNSQLComboBox::keyChosen, this, [this] { PartnerChosen(); });
    // A key typed into the box opens its list.
    m_cbPid->installEventFilter(this);
    panelLayout->addWidget(m_cbPid, 1);
    auto* lease = new TDBJNCheckBox(QStringLiteral("mit im Pachtvertrag"));
    b.bind(static_cast<QCheckBox*>(lease), QStringLiteral("P_MITPACHT"));
    panelLayout->addWidget(lease);
    layout->addWidget(m_partnerPanel);
    auto* children = new QGroupBox(QStringLiteral("  Kinder  "));
    (new QVBoxLayout(children))->addWidget(m_detailPages->children());
    layout->addWidget(children, 1);
    return page;
}

QWidget* TfMitgliedMask::buildNewspaperPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* form = new QWidget(page);
    FormFields f(*m_binding, formLayout(form));
    f.text(QStringLiteral("Zeitungs-Bezugsnr.:"), QStringLiteral("ZBNR3"))
        ->setToolTip(QStringLiteral("Dritter Teil der Zeitungsbezugsnummer (Mitgliederteil)"));
    f.check(QStringLiteral("zahlungsbefreit (nur f.Zeitung)"), QStringLiteral("ZBEFREIT"));
    layout->addWidget(form);
    layout->addWidget(m_detailPages->newspapers(), 1);
    return page;
}

QWidget* TfMitgliedMask::buildWorkHoursPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* form = new QWidget(page);
    FormFields f(*m_binding, formLayout(form));
    auto* exempt = f.check(QStringLiteral("Befreit von Arbeitsleistung"), QStringLiteral("ARBBEFREIT"));
    exempt->setToolTip(QStringLiteral("Ankreuzen, wenn Mitglied keine Pflichtstunden leisten muss"));
    QLineEdit* note = f.text(QStringLiteral("Hinweis:"), QStringLiteral("ARBBEFR_TEXT"));
    note->setToolTip(QStringLiteral("Hinweis für Befreiung von Arbeitsleistungen"));
    // The note shows while the member is exempt.
    QFormLayout* rows = f.layout();
    // toggled, unlike clicked, also fires when the binding sets the box, so each loaded row shows
    // or hides the note.
    connect(exempt, &QCheckBox::toggled, this, [rows, note](bool on) { rows->setRowVisible(note, on); });
    rows->setRowVisible(note, exempt->isChecked());
    layout->addWidget(form);
    layout->addWidget(m_detailPages->workHours(), 1);
    return page;
}

QWidget* TfMitgliedMask::buildPaymentsPage()
{
    auto* page = new QTabWidget;
    page->setObjectName(QStringLiteral("PC_Zahlungen"));
    // The ids are passed as callbacks, so the payment pages follow setMember.
    m_chargesPage = new MemberChargesPage(m_context, [this] { return qint64(m_idMg); }, [this] { return m_idVe; });
    page->addTab(m_chargesPage, QStringLiteral("Soll-Vorgaben"));
    m_invoicePage = new InvoicePage(m_context, InvoiceLevel::Member,
                                    InvoicePage::Owner{[this] { return m_idMg; }, [this] { return m_idVe; }, {}});
    page->addTab(m_invoicePage, QStringLiteral("Rechnungen"));
    // Each sub-page reads its rows again when it is shown: invoices made on one show on the other.
    connect(page, &QTabWidget::currentChanged, this, [this](int index) {
        // Only while the payment page is the current main page; entering it from another tab is
        // handled by pageChanged, which enters both sub-pages.
        if (m_lastPage != Zahlungen)
            return;
        if (index == 0)
            m_chargesPage->enter();
        else
            m_invoicePage->enter();
    });
    return page;
}

// --- Accessors -----------------------------------------------------------------------------------

QCheckBox* TfMitgliedMask::verheiratetBox() const
{
    return m_verheiratet;
}

QLabel* TfMitgliedMask::freeFieldLabel(int n) const
{
    // n counts from 1; outside 1..4 the result is nullptr.
    return n >= 1 && n <= m_freeFieldLabels.size() ? m_freeFieldLabels.at(n - 1) : nullptr;
}

QString TfMitgliedMask::valueText(const QString& field) const
{
    return m_binding->value(field).toString();
}

// --- Activation -----------------------------------------------------------------------------------

void TfMitgliedMask::FormActivate()
{
    // The form is not moving to another member until a button asks for it.
    auto_next = 0;
    db::Database& db = m_context.mainDatabase();
    for (int n = 1; n <= m_freeFieldLabels.size(); ++n) {
        QLabel& label = *m_freeFieldLabels.at(n - 1);
        // The captions of F1..F4 are set for the member tables ("M").
        m_context.setFreeFieldCaption(label, QStringLiteral("M"));
    }
    // A failed lookup list is reported, and the activation goes on with the row.
    try {
        WaitCursor wait;
        fillStatusBox();
        m_anrede->Refresh();
        m_partnerAnrede->Refresh();
    } catch (const Error& e) {
        prompter().error(e.message());
    }
    m_binding->edit();
    // The IBAN is kept without blanks; a BIC missing beside a bank code is looked up.
    const QString iban = valueText(F_IBAN);
    // Written only when normalizing changes the text, so an unchanged IBAN leaves the field as it
    // was.
    if (NormalizeIBAN(iban) != iban)
        m_binding->setValue(F_IBAN, NormalizeIBAN(iban));
    // An empty exemption flag becomes "N", so the check box and the note row start from a defined
    // state.
    if (m_binding->value(QStringLiteral("ARBBEFREIT")).toString().trimmed().isEmpty())
        m_binding->setValue(QStringLiteral("ARBBEFREIT"), QStringLiteral("N"));
    const QString blz = valueText(QStringLiteral("BLZ")).trimmed();
    if (valueText(QStringLiteral("BIC")).trimmed().isEmpty() && !blz.isEmpty()) {
        try {
            const QString bic = GetBICFromBLZ(db, blz);
            // An unknown bank code leaves the BIC empty; nothing is written.
            if (!bic.isEmpty())
                m_binding->setValue(QStringLiteral("BIC"), bic);
        } catch (const Error& e) {
            prompter().error(e.message());
        }
    }
    // The widgets show the values written above.
    m_binding->refresh();
    // The archive flag as loaded; ArchivClick only checks a change from not archived to archived.
    m_archivStatus = valueText(QStringLiteral("ARCHIVSATZ")).trimmed() == QLatin1String("J");
    updateZahlmodus();
    // m_lastPage is set to the current page, so pageChanged leaves and re-enters that page and its
    // rows are read again. On a detail page this also runs the save checks.
    m_lastPage = activePage();
    pageChanged(activePage());
    // A new member is typed from the top.
    if (m_binding->dataset().state() == RecordSet::State::Insert && activePage() == Allgemein)
        m_anrede->setFocus(Qt::OtherFocusReason);
}

void TfMitgliedMask::fillStatusBox()
{
    const QSignalBlocker block(m_status);
    m_status->clear();
    for (const QString& entry : StatusEntries(m_context.mainDatabase()))
        m_status->addItem(entry, entry.left(1));
}

void TfMitgliedMask::openPartnerBox()
{
    // Every current member of all clubs: read when the page that shows the box is first entered.
    if (m_partnerBoxOpen)
        return;
    // Set before the read, so a read that throws is not repeated until setMember clears the flag.
    m_partnerBoxOpen = true;
    WaitCursor wait;
    m_cbPid->setSQL(QStringLiteral("select ID_MG, NAME, VORNAME, ANREDE, GEBDATUM, EMAIL, TEL_FUNK from T_MITGL "
                                   "where ID_MG<>? and coalesce(ARCHIVSATZ,'N')<>'J' order by NAME, VORNAME"),
                    {m_idMg});
    m_cbPid->Refresh();
    // Shows the partner already linked in the row.
    m_cbPid->showKey(m_binding->value(QStringLiteral("PID_MG")));
}

// --- Pages ----------------------------------------------------------------------------------------

void TfMitgliedMask::pageChanged(int index)
{
    // setCurrentIndex below emits currentChanged again; this guard ignores that nested call.
    if (m_changingPage)
        return;
    // Pages from Familie onward work on the written member, so the checks OK applies are run
    // first.
    if (index >= Familie && !saveChecks()) {
        // A detail page saves the member first: what OK would refuse keeps the user on the
        // first page, at the field the message names.
        m_changingPage = true;
        m_pages->setCurrentIndex(Allgemein);
        m_changingPage = false;
        m_lastPage = Allgemein;
        if (QWidget* name = m_binding->widgetFor(QStringLiteral("NAME")); name && valueText(QStringLiteral("NAME")).trimmed().isEmpty())
            name->setFocus();
        return;
    }
    if (index >= Familie && !SyncListRow()) {
        // Saving failed: stay where the input is.
        m_changingPage = true;
        // A tab before Familie is kept; a detail page, whose member is not written, falls back to
        // Allgemein.
        m_pages->setCurrentIndex(m_lastPage < Familie ? m_lastPage : Allgemein);
        m_changingPage = false;
        return;
    }
    // The old page is left before the new one is entered, so rows pending there are handled first.
    m_detailPages->leave(m_lastPage);
    if (m_lastPage == Zahlungen) {
        m_chargesPage->leave();
        m_invoicePage->leave();
    }
    m_lastPage = index;
    if (index == Familie)
        enterFamilyPage();
    m_detailPages->enter(index);
    if (index == Zahlungen) {
        m_chargesPage->enter();
        m_invoicePage->enter();
    }
}

void TfMitgliedMask::enterFamilyPage()
{
    try {
        openPartnerBox();
    } catch (const Error& e) {
        prompter().error(e.message());
    }
    const bool married = m_verheiratet->isChecked();
    m_partnerGroup->setVisible(married);
    m_partnerPanel->setVisible(married);
    // Going to the partner needs a linked partner key.
    m_gotoPartner->setEnabled(!m_cbPid->currentKey().isEmpty());
    UpdatePartnerLock();
}

void TfMitgliedMask::printMemberSheet()
{
    TQELR* reports = m_context.reports();
    // The sheet reads the saved member: the input is written first.
    if (!reports || !SyncListRow())
        return;
    // The year comes from the charges page's year box when it has one, else the business year.
    const int year = m_chargesPage->yearBox() ? m_chargesPage->yearBox()->value() : m_context.businessYear();
    runGuarded([&] { Print_Stammblatt_MG(*reports, m_idMg, year); }, m_context.prompter());
}

bool TfMitgliedMask::SyncListRow()
{
    FormBinding& b = *m_binding;
    RecordSet& set = b.dataset();
    // A closed dataset cannot be written.
    if (!set.isOpen())
        return false;
    // When the dataset stands on another row (or none), it is moved to this member, but only while
    // it is not editing; a failed locate stops the save.
    if (set.currentId() == 0 || set.value(F_ID_MG).toInt64() != m_idMg) {
        // Only a row at rest can move; the form's member is never left unsaved behind.
        if (set.isEditing() || !set.locate(F_ID_MG, m_idMg))
            return false;
    }
    if (set.isEditing() && !b.post()) {
        // A post that left edit mode but returned false leaves the change pending; edit is entered
        // again so the input can still be changed.
        if (!set.isEditing())
            b.edit();  // posted, but not written: the change waits in the log
        return false;
    }
    // The grid writes its pending changes; this result is what the caller gets.
    const bool written = m_frame.ApplyPendingUpdates();
    // The form goes on editing the member after the save, whether the write succeeded or not.
    b.edit();
    return written;
}

// --- OK, cancel, navigation --------------------------------------------------------------------------

bool TfMitgliedMask::ibanAccepted()
{
    const QString iban = NormalizeIBAN(valueText(F_IBAN));
    // An empty IBAN, a valid one, or one already accepted for this member passes without a
    // question.
    if (iban.isEmpty() || CheckIBAN(iban) || iban == m_confirmedIban)
        return true;
    // leaveIban's answer decides. An accepted invalid IBAN is remembered so later checks of the
    // same value pass.
    if (!m_bank->leaveIban())
        return false;
    m_confirmedIban = iban;
    return true;
}

// What every save of the member checks first, OK's and a detail page's alike.
bool TfMitgliedMask::saveChecks()
{
    // The order sets the message the user sees first: name, then the IBAN for direct debit, then
    // the IBAN check.
    if (valueText(QStringLiteral("NAME")).trimmed().isEmpty()) {
        prompter().error(MemberMessages::NameMissing);
        return false;
    }
    if (const std::optional<QString> missing = CheckDirectDebitIban(RowView(m_binding->dataset()))) {
        prompter().error(*missing);
        return false;
    }
    return ibanAccepted();
}

bool TfMitgliedMask::okSteps()
{
    if (!saveChecks())
        return false;
    // The partner fields are cleared before the member is written.
    ClearPartnerWhenSingle(RowView(m_binding->dataset()));
    // The first page that refuses stops OK; the pages after it in the condition are not left.
    if (!m_detailPages->leave(activePage()) || !m_chargesPage->leave() || !m_invoicePage->leave())
        return false;
    if (!SyncListRow())
        return false;
    // The visit ends: the host takes the row as saved.
    CancelGridRow(m_frame, m_binding.get());
    return true;
}

void TfMitgliedMask::dropInput()
{
    // The pages' rows were written as they were posted; what is still pending goes too.
    m_detailPages->leave(activePage());
    // The refusals of leave are ignored: dropping the input goes on regardless.
    m_chargesPage->leave();
    m_invoicePage->leave();
    CancelGridRow(m_frame, m_binding.get());
}

void TfMitgliedMask::NextClick()
{
    // +1 asks for the next member and -1 for the previous one; the value is reset when OK fails.
    auto_next = 1;
    if (!OKClick())
        auto_next = 0;
}

void TfMitgliedMask::PriorClick()
{
    auto_next = -1;
    if (!OKClick())
        auto_next = 0;
}

void TfMitgliedMask::GotoPartnerClick()
{
    const qint64 partner = m_binding->value(QStringLiteral("PID_MG")).toInt64();
    if (partner <= 0)
        return;
    // The partner jump replaces a next or previous move; goto_next is reset when OK fails.
    goto_next = partner;
    auto_next = 0;
    if (!OKClick())
        goto_next = 0;
}

// --- Field events ------------------------------------------------------------------------------------

void TfMitgliedMask::MnrExit()
{
    if (!m_settings.checkMnr)
        return;
    QString text = m_mnr->text();
    // Dots are thousands separators here: "1.234" is checked as 1234. Text that is not a number is
    // not checked.
    text.remove(u'.');
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok);
    if (!ok)
        return;
    try {
        // A taken number only warns; the member can still be saved.
        if (MemberNumberTaken(m_context.mainDatabase(), m_idVe, number, m_idMg) > 0)
            prompter().warning(MemberMessages::MnrExists);
    } catch (const Error& e) {
        prompter().error(e.message());
    }
}

void TfMitgliedMask::ArchivClick()
{
    // Only a new tick on a member loaded as not archived is checked; unticking or an archived
    // member passes.
    if (m_archivStatus || !m_archiv->isChecked())
        return;
    try {
        if (PlotCount(m_context.mainDatabase(), m_idMg) > 0) {
            prompter().error(MemberMessages::PlotHeld);
            // A member who still holds plots cannot be archived, so the flag is set back.
            m_binding->setValue(QStringLiteral("ARCHIVSATZ"), QStringLiteral("N"));
        }
    } catch (const Error& e) {
        prompter().error(e.message());
    }
}

void TfMitgliedMask::StatusBoxClick()
{
    // The protocol is optional: without statusProto a new status adds no line to the remark.
    if (!m_settings.statusProto)
        return;
    m_binding->setValue(QStringLiteral("BEMERKUNG"),
                        valueText(QStringLiteral("BEMERKUNG")) + StatusProtocolLine(QDate::currentDate(),
                                                                                    m_status->currentText()));
}

void TfMitgliedMask::ZahlartChange()
{
    // Switching to direct debit with no mode chosen sets yearly ("J"); a chosen mode is kept.
    if (IsDirectDebit(m_zahlart->currentText()) && valueText(QStringLiteral("ZAHLUNGSMODUS")).trimmed().isEmpty())
        m_binding->setValue(QStringLiteral("ZAHLUNGSMODUS"), QStringLiteral("J"));
    updateZahlmodus();
}

void TfMitgliedMask::updateZahlmodus()
{
    // Reads the stored field, not the combo text, so the state follows the row as loaded.
    m_zahlmodusBox->setEnabled(IsDirectDebit(valueText(QStringLiteral("ZAHLART"))));
}

void TfMitgliedMask::GebDatumButtonClick()
{
    // Only an empty date is filled, with today's date forty years back as a starting point.
    if (m_binding->value(QStringLiteral("GEBDATUM")).isEmpty())
        m_binding->setValue(QStringLiteral("GEBDATUM"), QDate::currentDate().addYears(-40));
}

void TfMitgliedMask::SepaForAllClick()
{
    if (prompter().askYesNo(MemberMessages::SepaDateForAll) != Prompter::Answer::Yes)
        return;
    try {
        // Writes to the other members directly in the database, not through this form's row; the
        // flag records that they changed.
        SetSepaDateForOthers(m_context.mainDatabase(), m_binding->value(QStringLiteral("SEPA_DATUM")).toDate(), m_idMg);
        m_otherMembersChanged = true;
    } catch (const Error& e) {
        prompter().error(e.message());
    }
}

void TfMitgliedMask::UGruppeClick()
{
    if (!m_context.pickers())
        return;
    QString groups = valueText(QStringLiteral("UGRUPPE"));
    QString descriptions;
    try {
        // Only a confirmed choice writes the field, sorted and without duplicates, with comma as
        // separator.
        if (m_context.pickers()->Get_UmlageGruppe(groups, descriptions) == TDM_QEL_SEL::Chosen)
            m_binding->setValue(QStringLiteral("UGRUPPE"), SortUniqueList(groups, u','));
    } catch (const Error& e) {
        prompter().error(e.message());
    }
}

void TfMitgliedMask::VerheiratetClick()
{
    const bool married = m_verheiratet->isChecked();
    m_partnerGroup->setVisible(married);
    m_partnerPanel->setVisible(married);
    // Unticking removes the partner link and clears the box.
    if (!married) {
        ClearPartnerLink();
        return;
    }
    // A partner without a name gets the member's name and a salutation proposed from the member's
    // salutation.
    if (valueText(QStringLiteral("P_NAME")).isEmpty()) {
        m_binding->setValue(QStringLiteral("P_NAME"), m_binding->value(QStringLiteral("NAME")));
        const QString salutation = ProposedPartnerSalutation(valueText(QStringLiteral("ANREDE")));
        if (!salutation.isEmpty())
            m_binding->setValue(QStringLiteral("P_ANREDE"), salutation);
    }
}

void TfMitgliedMask::PartnerNameExit()
{
    // Leaving an empty partner name copies the member's name; a typed name stays.
    if (valueText(QStringLiteral("P_NAME")).isEmpty() && !valueText(QStringLiteral("NAME")).isEmpty())
        m_binding->setValue(QStringLiteral("P_NAME"), m_binding->value(QStringLiteral("NAME")));
}

void TfMitgliedMask::PartnerChosen()
{
    const Value key = m_cbPid->currentKey();
    // Clearing the box removes the link rather than keeping stale partner data.
    if (key.isEmpty()) {
        ClearPartnerLink();
        return;
    }
    PartnerRow partner;
    partner.idMg = key.toInt64();
    partner.name = m_cbPid->FieldByName(QStringLiteral("NAME"));
    partner.vorname = m_cbPid->FieldByName(QStringLiteral("VORNAME"));
    partner.handy = m_cbPid->FieldByName(QStringLiteral("TEL_FUNK"));
    partner.anrede = m_cbPid->FieldByName(QStringLiteral("ANREDE"));
    partner.email = m_cbPid->FieldByName(QStringLiteral("EMAIL"));
    partner.gebdatum = m_cbPid->FieldByName(QStringLiteral("GEBDATUM"));
    // The partner's columns from the chosen list row are copied into the member row.
    LinkPartner(RowView(m_binding->dataset()), partner);
    m_gotoPartner->setEnabled(true);
    UpdatePartnerLock();
}

void TfMitgliedMask::ClearPartnerLink()
{
    m_cbPid->showKey(Value());
    qel::ClearPartnerLink(RowView(m_binding->dataset()));
    m_gotoPartner->setEnabled(false);
    UpdatePartnerLock();
}

void TfMitgliedMask::UpdatePartnerLock()
{
    // A linked partner (PID_MG > 0) is kept in its own record, so its copied fields become
    // read-only here and the box panel is disabled. The link is removed through the married box.
    const bool linked = m_binding->value(QStringLiteral("PID_MG")).toInt64() > 0;
    for (const char* field : {"P_NAME", "P_VORNAME", "P_HANDY", "P_EMAIL", "P_GEBDATUM", "P_ANREDE"})
        m_binding->setFieldReadOnly(QString::fromLatin1(field), linked);
    for (QWidget* w : m_partnerFields)
        SetReadOnlyLook(w, linked);
    m_partnerPanel->setEnabled(!linked);
}

void TfMitgliedMask::SetReadOnlyLook(QWidget* widget, bool readOnly)
{
    // Read-only fields take no focus and show a yellow base; editable ones get white again.
    widget->setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, readOnly ? QColor(Qt::yellow) : QColor(Qt::white));
    widget->setPalette(palette);
}

void TfMitgliedMask::FreeFieldDblClick(int n)
{
    QLabel* label = freeFieldLabel(n);
    if (!label)
        return;
    // A double-click on a free-field label stores its caption for the member tables ("M").
    m_context.storeFreeFieldCaption(*label, QStringLiteral("M"));
}

bool TfMitgliedMask::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_bank->EIBAN()) {
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // A focus loss from switching windows or from a popup does not count as leaving the
            // field.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                const QString iban = NormalizeIBAN(valueText(F_IBAN));
                // leaveIban is asked on every real exit; only an invalid IBAN it accepts is
                // recorded, since a valid one passes anyway.
                if (m_bank->leaveIban() && !iban.isEmpty() && !CheckIBAN(iban))
                    m_confirmedIban = iban;
            }
        }
    } else if (watched == m_cbPid && event->type() == QEvent::KeyPress) {
        // The list opens on the first key; the key event is still passed on to the box.
        if (!m_cbPid->view()->isVisible())
            m_cbPid->showPopup();
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        // indexOf gives -1 for any other widget, so only the free-field labels react to a
        // double-click.
        const int n = int(m_freeFieldLabels.indexOf(qobject_cast<QLabel*>(watched)));
        if (n >= 0)
            FreeFieldDblClick(n + 1);
    }
    // The events are observed, not consumed: the base filter's answer decides.
    return QDialog::eventFilter(watched, event);
}

} // namespace qel
