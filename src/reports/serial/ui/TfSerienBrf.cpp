#include "reports/serial/ui/TfSerienBrf.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/MailService.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/tempdb/TempDatabase.h"
#include "reports/serial/AddressFile.h"
#include "reports/serial/SerialMail.h"
#include "foundation/forms/EscapeQuestion.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qel {

namespace {

using Answer = Prompter::Answer;

QLineEdit* digitsEdit(int digits, const QString& name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(digits);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,%1}").arg(digits)), edit));
    edit->setMaximumWidth(90);
    return edit;
}

QLineEdit* namedLineEdit(const QString& name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

// A list of choices from the database with an empty first entry ("no restriction").
void fillChoiceBox(QComboBox& box, db::Database& database, const QString& sql, const QString& column)
{
    QList<ListEntry> entries;
    FillListFromSQL(database, sql, column, entries);
    box.clear();
    box.addItem(QString());
    for (const ListEntry& entry : entries)
        if (!entry.text.trimmed().isEmpty())
            box.addItem(entry.text);
}

} // namespace

TfSerienBrf::TfSerienBrf(AppContext& context, QWidget* parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("TfSerienBrf"));
    setWindowTitle(QStringLiteral("Serienbrief-Abfrage"));
    buildUi();
    runGuarded([&] { m_word = ReadWordProcessorSettings(m_context.settings(), m_context.state()); }, m_context.prompter());
    m_templateFolder->setText(m_word.templateFolder);
    m_file->setText(DefaultAddressFile(m_word.templateFolder));
    m_clubFrom->clear();
    m_clubTo->clear();
    // The clubs' contact persons are the federation's addressees.
    m_pages->setTabVisible(m_pages->indexOf(m_contactPage), m_context.state().vVerband);
    fillChoices();
    setOutputEnabled(false);
    functionChanged();
    resize(1000, 720);
    m_context.formScale(*this);
    // Escape asks before it drops what was typed, as on the other forms.
    EscapeQuestion::askOnChangedFields(*this);
}

TfSerienBrf::~TfSerienBrf()
{
    m_frame->CloseDataset();
}

void TfSerienBrf::buildUi()
{
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    m_pages->addTab(buildMemberPage(), QStringLiteral("Mitglieder-Adressen"));
    m_pages->addTab(buildLessorPage(), QStringLiteral("Verpächter-Adressen"));
    m_contactPage = new QWidget(m_pages);
    auto* contactLayout = new QVBoxLayout(m_contactPage);
    contactLayout->addWidget(new QLabel(QStringLiteral("Die Ansprechpartner der Vereine (Rechnungsempfänger)."), m_contactPage));
    contactLayout->addStretch(1);
    m_pages->addTab(m_contactPage, QStringLiteral("Ansprechpartner"));
    top->addWidget(m_pages, 3);
    top->addWidget(buildOutputBox(), 2);
    outer->addLayout(top);

    auto* buttons = new QHBoxLayout;
    m_search = new QPushButton(QStringLiteral("Adressen suchen"), this);
    m_search->setObjectName(QStringLiteral("btSuchen"));
    m_writeFile = new QPushButton(QStringLiteral("Adressdatei erzeugen"), this);
    m_writeFile->setObjectName(QStringLiteral("btAdressdatei"));
    m_letter = new QPushButton(QStringLiteral("Serienbrief"), this);
    m_letter->setObjectName(QStringLiteral("btSerienbrief"));
    m_mail = new QPushButton(QStringLiteral("Serienmail"), this);
    m_mail->setObjectName(QStringLiteral("btSerienmail"));
    auto* close = new QPushButton(QStringLiteral("Schließen"), this);
    close->setObjectName(QStringLiteral("btClose"));
    for (QPushButton* b : {m_search, m_writeFile, m_letter, m_mail})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(close);
    outer->addLayout(buttons);

    m_frame = new TfrTabG(this);
    m_frame->setObjectName(QStringLiteral("frTab"));
    m_frame->setLayoutStore(&m_context.layouts());
    // The list is read only: its rows come from the search.
    for (const char* action : {"insert", "delete", "edit", "post", "cancel"})
        if (QAction* a = m_frame->navigatorAction(QString::fromLatin1(action)))
            a->setVisible(false);
    m_frame->AddPrintMenuItem(QStringLiteral("&Empfängerliste drucken"), QStringLiteral("Die Liste der Empfänger drucken"),
                              [this] { PrintRecipientsClick(); });
    outer->addWidget(m_frame, 1);

    connect(m_search, &QPushButton::clicked, this, &TfSerienBrf::SearchClick);
    connect(m_writeFile, &QPushButton::clicked, this, &TfSerienBrf::AddressFileClick);
    connect(m_letter, &QPushButton::clicked, this, &TfSerienBrf::SerialLetterClick);
    connect(m_mail, &QPushButton::clicked, this, &TfSerienBrf::SerialMailClick);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pages, &QTabWidget::currentChanged, this, &TfSerienBrf::PageChanged);
    connect(m_function, &QComboBox::currentIndexChanged, this, &TfSerienBrf::functionChanged);
    connect(m_clubRange, &QRadioButton::toggled, m_rangeBox, &QWidget::setVisible);
    m_file->installEventFilter(this);
}

QWidget* TfSerienBrf::buildMemberPage()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    m_name = namedLineEdit(QStringLiteral("EName"), page);
    m_firstName = namedLineEdit(QStringLiteral("EVorname"), page);
    m_number = digitsEdit(9, QStringLiteral("EMNR"), page);
    m_postCode = namedLineEdit(QStringLiteral("EPLZ"), page);
    m_place = namedLineEdit(QStringLiteral("EOrt"), page);
    m_function = new QComboBox(page);
    m_function->setObjectName(QStringLiteral("cbFunktion"));
    m_activeFunction = new QCheckBox(QStringLiteral("Nur mit aktiver Funktion:"), page);
    m_activeFunction->setObjectName(QStringLiteral("cbAktiveFunktion"));
    m_status = new QComboBox(page);
    m_status->setObjectName(QStringLiteral("cbStatus"));
    m_area = namedLineEdit(QStringLiteral("EBereich"), page);
    form->addRow(QStringLiteral("Name:"), m_name);
    form->addRow(QStringLiteral("Vorname:"), m_firstName);
    form->addRow(QStringLiteral("MNR:"), m_number);
    form->addRow(QStringLiteral("PLZ:"), m_postCode);
    form->addRow(QStringLiteral("Ort:"), m_place);
    auto* function = new QHBoxLayout;
    function->addWidget(m_function, 1);
    function->addWidget(m_activeFunction);
    form->addRow(QStringLiteral("Funktion:"), function);
    form->addRow(QStringLiteral("Mitgl.-Status:"), m_status);
    form->addRow(QStringLiteral("Bereich (Parzellen):"), m_area);
    auto* meters = new QGroupBox(QStringLiteral("Eichfrist Zähler gültig bis:"), page);
    auto* meterRow = new QHBoxLayout(meters);
    m_waterYear = digitsEdit(4, QStringLiteral("EWZ"), meters);
    m_electricityYear = digitsEdit(4, QStringLiteral("EEZ"), meters);
    meterRow->addWidget(new QLabel(QStringLiteral("WZ:"), meters));
    meterRow->addWidget(m_waterYear);
    meterRow->addWidget(new QLabel(QStringLiteral("EZ:"), meters));
    meterRow->addWidget(m_electricityYear);
    meterRow->addStretch(1);
    form->addRow(meters);
    m_sums = new QCheckBox(QStringLiteral("Rechnungsbeträge einschließen:"), page);
    m_sums->setObjectName(QStringLiteral("cbRechnungsbetraege"));
    m_directDebit = new QCheckBox(QStringLiteral("Nur mit Lastschrifteinzug:"), page);
    m_directDebit->setObjectName(QStringLiteral("cbLastschrift"));
    form->addRow(m_sums);
    form->addRow(m_directDebit);
    return page;
}

QWidget* TfSerienBrf::buildLessorPage()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    m_lessorName = namedLineEdit(QStringLiteral("EVPName"), page);
    m_lessorFirstName = namedLineEdit(QStringLiteral("EVPVorname"), page);
    form->addRow(QStringLiteral("Name:"), m_lessorName);
    form->addRow(QStringLiteral("Vorname:"), m_lessorFirstName);
    return page;
}

QWidget* TfSerienBrf::buildOutputBox()
{
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* clubs = new QGroupBox(QStringLiteral("Vereinsauswahl"), box);
    auto* clubLayout = new QVBoxLayout(clubs);
    m_allClubs = new QRadioButton(QStringLiteral("Alle Vereine"), clubs);
    m_allClubs->setObjectName(QStringLiteral("rbAlleVereine"));
    m_clubRange = new QRadioButton(QStringLiteral("Vereinsbezogen"), clubs);
    m_clubRange->setObjectName(QStringLiteral("rbVereinsbezogen"));
    m_allClubs->setChecked(true);
    clubLayout->addWidget(m_allClubs);
    clubLayout->addWidget(m_clubRange);
    m_rangeBox = new QGroupBox(QStringLiteral("Bereich der Vereinsnummern"), clubs);
    auto* range = new QHBoxLayout(m_rangeBox);
    m_clubFrom = digitsEdit(5, QStringLiteral("EVonVNR"), m_rangeBox);
    m_clubTo = digitsEdit(5, QStringLiteral("EBisVNR"), m_rangeBox);
    range->addWidget(new QLabel(QStringLiteral("von VNR:"), m_rangeBox));
    range->addWidget(m_clubFrom);
    range->addWidget(new QLabel(QStringLiteral("bis VNR:"), m_rangeBox));
    range->addWidget(m_clubTo);
    m_rangeBox->setVisible(false);
    clubLayout->addWidget(m_rangeBox);
    layout->addWidget(clubs);

    auto* output = new QFormLayout;
    m_templateFolder = namedLineEdit(QStringLiteral("EVorlagenverzeichnis"), box);
    m_templateFolder->setReadOnly(true);
    m_file = namedLineEdit(QStringLiteral("EAdressdatei"), box);
    output->addRow(new QLabel(QStringLiteral("Vorlagenverzeichnis f. Serienbrief:"), box));
    output->addRow(m_templateFolder);
    output->addRow(new QLabel(QStringLiteral("Ausgabedatei Adressen (Suchergebnis):"), box));
    output->addRow(m_file);
    layout->addLayout(output);

    auto* separators = new QGroupBox(QStringLiteral("Trennzeichen"), box);
    auto* sepLayout = new QHBoxLayout(separators);
    m_tab = new QRadioButton(QStringLiteral("Tabulator"), separators);
    m_tab->setObjectName(QStringLiteral("rbTabulator"));
    m_semicolon = new QRadioButton(QStringLiteral("Semikolon"), separators);
    m_semicolon->setObjectName(QStringLiteral("rbSemikolon"));
    m_tab->setChecked(true);
    sepLayout->addWidget(m_tab);
    sepLayout->addWidget(m_semicolon);
    layout->addWidget(separators);

    m_append = new QCheckBox(QStringLiteral("Neue Recherche an vorherige anhängen"), box);
    m_append->setObjectName(QStringLiteral("cbAnhaengen"));
    m_duplicates = new QCheckBox(QStringLiteral("Doppelte Namen/Adressen löschen"), box);
    m_duplicates->setObjectName(QStringLiteral("cbDoppelte"));
    layout->addWidget(m_append);
    layout->addWidget(m_duplicates);
    layout->addStretch(1);
    return box;
}

void TfSerienBrf::fillChoices()
{
    db::Database& database = m_context.mainDatabase();
    fillChoiceBox(*m_function, database,
                  QStringLiteral("select FUNKTION from T_WFUNKTIONEN union "
                                 "select cast(FUNKTION as varchar(40)) as FUNKTION from T_VE_VORSTAND union "
                                 "select FUNKTION from T_SOFUNKTIONEN"),
                  QStringLiteral("FUNKTION"));
    fillChoiceBox(*m_status, database, QStringLiteral("select distinct STATUS from T_MITGL"), QStringLiteral("STATUS"));
}

AddressMode TfSerienBrf::mode() const
{
    if (m_pages->currentWidget() == m_contactPage)
        return AddressMode::Contacts;
    return m_pages->currentIndex() == 1 ? AddressMode::Lessors : AddressMode::Members;
}

AddressSearch TfSerienBrf::criteria() const
{
    AddressSearch s;
    s.mode = mode();
    if (s.mode == AddressMode::Members) {
        s.name = m_name->text();
        s.firstName = m_firstName->text();
        s.postCode = m_postCode->text();
        s.place = m_place->text();
        s.memberNumber = m_number->text();
        s.function = m_function->currentText();
        s.activeFunctionOnly = m_activeFunction->isChecked();
        s.status = m_status->currentText();
        s.area = m_area->text();
        s.waterMeterYear = m_waterYear->text();
        s.electricityMeterYear = m_electricityYear->text();
        s.directDebitOnly = m_directDebit->isChecked();
    } else if (s.mode == AddressMode::Lessors) {
        s.name = m_lessorName->text();
        s.firstName = m_lessorFirstName->text();
    }
    s.includeInvoiceSums = m_sums->isChecked();
    s.clubRange = m_clubRange->isChecked();
    s.clubFrom = m_clubFrom->text();
    s.clubTo = m_clubTo->text();
    s.appendToPrevious = m_append->isChecked();
    s.removeDuplicates = m_duplicates->isChecked();
    return s;
}

QChar TfSerienBrf::separator() const
{
    return m_semicolon->isChecked() ? QLatin1Char(';') : QLatin1Char('\t');
}

QString TfSerienBrf::addressFile() const
{
    return m_file->text().trimmed();
}

void TfSerienBrf::setOutputEnabled(bool enabled)
{
    for (QPushButton* b : {m_writeFile, m_letter, m_mail})
        b->setEnabled(enabled);
}

void TfSerienBrf::closeList()
{
    m_frame->CloseDataset();
}

void TfSerienBrf::SearchClick()
{
    closeList();
    setOutputEnabled(false);
    const AddressSearch search = criteria();
    int rows = 0;
    const bool done = runGuarded(
        [&] {
            WaitCursor wait;
            rows = SearchAddresses(m_context.mainDatabase(), m_context.tempTables(), search, m_context.businessYear());
            m_frame->OpenADBQuery(QStringLiteral("select * from TRECH"), QString(), AddressModeLetter(search.mode),
                                  m_context.state().CurrentUser, m_context.tempTables());
            m_frame->DefaultColumns();
        },
        m_context.prompter());
    setOutputEnabled(done && rows > 0);
}

bool TfSerienBrf::writeAddressFile()
{
    TADBs& temp = m_context.tempTables();
    RecordSet& shown = m_frame->CD();
    if (shown.isOpen() && shown.markCount() > 0
        && m_context.prompter().askYesNo(QStringLiteral("Nur markierte exportieren?")) == Answer::Yes) {
        KeepMarkedAddresses(temp, shown);
        m_frame->Refresh();
    }
    WriteAddressFile(temp, addressFile(), separator());
    m_context.prompter().information(QStringLiteral("Adressdaten in %1 geschrieben").arg(addressFile()));
    return true;
}

void TfSerienBrf::startWordProcessor()
{
    if (m_word.program.isEmpty())
        throw Error(QStringLiteral("Kein Textprozessor definiert (s.Einstellungen->Sonstiges)"));
    const std::optional<QString> chosen = m_context.prompter().chooseOpenFile(
        QStringLiteral("Wählen Sie eine Dokumentenvorlage"), m_word.templateFolder, TemplateFilter(m_word.templateType));
    // An end with an error in its first seconds is told even when this window is closed by then.
    Prompter& prompter = m_context.prompter();
    StartWordProcessor(m_word.program, chosen, addressFile(), &m_context.events(),
                       [&prompter](const QString& message) { prompter.error(message); });
}

void TfSerienBrf::AddressFileClick()
{
    runGuarded(
        [&] {
            CheckAddressList(m_context.tempTables());
            writeAddressFile();
        },
        m_context.prompter());
}

void TfSerienBrf::SerialLetterClick()
{
    runGuarded(
        [&] {
            CheckAddressList(m_context.tempTables());
            writeAddressFile();
            startWordProcessor();
        },
        m_context.prompter());
}

void TfSerienBrf::SerialMailClick()
{
    MailService* mail = m_context.mail();
    if (!mail || !mail->CheckSMTPDaten())
        return;
    Prompter& prompter = m_context.prompter();
    runGuarded(
        [&] {
            TADBs& temp = m_context.tempTables();
            CheckAddressList(temp);
            if (CollectRecipientsWithoutEmail(temp) > 0) {
                if (prompter.askYesNo(QStringLiteral("Empfänger ohne EMail-Adresse gefunden!\nAnzeigen?")) == Answer::Yes)
                    m_context.showTempTable(QStringLiteral("TEMPD"), QStringLiteral("Empfänger ohne E-Mail-Adresse"));
                if (prompter.askYesNo(QStringLiteral("Empfänger ohne EMail-Adresse löschen?\nSonst Abbruch!")) != Answer::Yes)
                    throw Abort();
                RemoveRecipientsWithoutEmail(temp);
                m_frame->Refresh();
            }
            writeAddressFile();
            startWordProcessor();
        },
        prompter);
}

void TfSerienBrf::PrintRecipientsClick()
{
    TQELR* reports = m_context.reports();
    if (!reports)
        return;
    runGuarded(
        [&] {
            CheckAddressList(m_context.tempTables());
            Print_Mailempfaenger(*reports, m_context.tempTables());
        },
        m_context.prompter());
}

void TfSerienBrf::PageChanged(int)
{
    closeList();
    setOutputEnabled(false);
    if (m_function->currentIndex() != 0)
        m_function->setCurrentIndex(0);
    functionChanged();
}

void TfSerienBrf::functionChanged()
{
    const bool chosen = !m_function->currentText().trimmed().isEmpty();
    m_activeFunction->setVisible(chosen);
    if (!chosen)
        m_activeFunction->setChecked(false);
}

bool TfSerienBrf::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_file && event->type() == QEvent::FocusIn)
        m_fileOnEntry = m_file->text();
    if (watched == m_file && event->type() == QEvent::FocusOut && m_file->text() != m_fileOnEntry) {
        m_fileOnEntry = m_file->text();
        m_context.prompter().warning(
            QStringLiteral("Achtung!\nWenn die Adressdatei geändert wird, \nmuss immer auch die Serienbriefvorlage an die "
                           "neue Adressdatei angepasst werden\nAnsonsten wird im Serienbrief die bisherige Adressdatei "
                           "genutzt!"));
    }
    return QDialog::eventFilter(watched, event);
}

void ShowSerialLetters(AppContext& context)
{
    TfSerienBrf dialog(context, context.dialogParent());
    dialog.exec();
}

} // namespace qel
