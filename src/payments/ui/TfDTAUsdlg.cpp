/*
 * Shows the DTAUS export dialog. It loads the file names from settings and the originator from the
 * main database once, at construction. "Datei erzeugen" checks the date, selects candidates from
 * the handed rows, writes the files, optionally prints the protocol through m_print, and offers to
 * mark the written rows as exported. Checks that fail before writing keep the dialog open; after
 * writing it always closes, and m_marked says which rows were marked.
 */
#include "payments/ui/TfDTAUsdlg.h"

#include "payments/files/DtausExport.h"
#include "payments/files/Originator.h"
#include "payments/files/TextFilePrint.h"
#include "payments/ui/FileNameEdit.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Error.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/Storage.h"
#include "foundation/widgets/controls/DateEdit.h"
#include "foundation/forms/EscapeQuestion.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qel {

namespace {

const QString TextFiles = QStringLiteral("Textdateien (*.txt);;Alle Dateien (*)");

// Each button's id is its index, so checkedId() gives 0 for the first item. Checking button 0
// means the group always has a choice, and `items` must not be empty.
QGroupBox* radioGroup(const QString& title, const QStringList& items, QButtonGroup*& group, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items.at(i), box);
        group->addButton(button, i);
        layout->addWidget(button);
    }
    group->button(0)->setChecked(true);
    return box;
}

} // namespace

// m_today is fixed when the dialog is made, so a session running past midnight still checks dates
// against the day of opening unless setToday replaces it.
TfDTAUsdlg::TfDTAUsdlg(AppContext& context, std::vector<TransferRow> rows, const QString& currentTyp, QWidget* parent)
    : QDialog(parent), m_context(context), m_rows(std::move(rows)), m_today(QDate::currentDate()),
      m_print([](const QString& fileName) { return PrintTextFile(fileName); })
{
    setObjectName(QStringLiteral("fDTAUsdlg"));
    setWindowTitle(QStringLiteral("Export in DTAUS-Datei"));
    buildUi();
    m_context.formScale(*this);
    // Only a trimmed "G" selects Gutschriften and disables the procedure group; any other kind
    // keeps Lastschriften.
    if (currentTyp.trimmed() == QLatin1String("G"))
        chooseKind(1);
    FormActivate();
    // Escape asks before it drops what was typed, as on the other forms.
    EscapeQuestion::askOnChangedFields(*this);
}

TfDTAUsdlg::~TfDTAUsdlg() = default;

void TfDTAUsdlg::buildUi()
{
    Prompter& prompter = m_context.prompter();
    m_dtausFile = new FileNameEdit(prompter, QStringLiteral("DTAUS-Datei"), TextFiles, this);
    m_protoFile = new FileNameEdit(prompter, QStringLiteral("Protokoll-Datei"), TextFiles, this);
    m_name = new QLineEdit(this);
    m_blz = new QLineEdit(this);
    m_konto = new QLineEdit(this);
    m_date = new DateEdit(this);
    m_date->setToolTip(QStringLiteral("leer lassen oder ein Datum von heute bis in 15 Tagen"));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("DTAUS-Datei:"), m_dtausFile);
    fields->addRow(QStringLiteral("Protokoll-Datei:"), m_protoFile);
    fields->addRow(QStringLiteral("Name Auftraggeber:"), m_name);
    fields->addRow(QStringLiteral("BLZ Auftraggeber:"), m_blz);
    fields->addRow(QStringLiteral("Konto Auftraggeber:"), m_konto);
    fields->addRow(QStringLiteral("Ausführungsdatum:"), m_date);

    // In m_kind, id 0 stands for debits and 1 for transfers; request() reads it that way.
    m_trans = radioGroup(QStringLiteral(" Art der Transaktion "),
                         {QStringLiteral("Lastschriften"), QStringLiteral("Gutschriften")}, m_kind, this);
    m_trans2 = radioGroup(QString(),
                          {QStringLiteral("Lastschrift des Einzugsermächtigungsverfahrens"),
                           QStringLiteral("Lastschrift des Abbuchungsauftragsverfahrens")},
                          m_procedure, this);
    // The procedure choice is enabled only while debits (id 0) are chosen.
    connect(m_kind, &QButtonGroup::idClicked, this, [this](int id) { m_trans2->setEnabled(id == 0); });

    m_printBox = new QCheckBox(QStringLiteral("Protokolldatei anschließend drucken"), this);
    m_printBox->setChecked(true);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    m_create = buttons->addButton(QStringLiteral("Datei erzeugen"), QDialogButtonBox::ActionRole);
    m_create->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_create, &QPushButton::clicked, this, &TfDTAUsdlg::CreateFile);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(m_trans);
    layout->addWidget(m_trans2);
    layout->addWidget(m_printBox);
    layout->addWidget(buttons);
    resize(560, 0);
}

// Checking a button by code does not emit idClicked, so the procedure group's enabled state is set
// here directly.
void TfDTAUsdlg::chooseKind(int index)
{
    m_kind->button(index)->setChecked(true);
    m_trans2->setEnabled(index == 0);
}

void TfDTAUsdlg::chooseDebitProcedure(int index)
{
    m_procedure->button(index)->setChecked(true);
}

// If no originator is found, the three originator fields stay empty. Errors from the read go to
// runGuarded with the prompter instead of escaping the constructor.
void TfDTAUsdlg::FormActivate()
{
    TStorage& settings = m_context.settings();
    m_dtausFile->setFileName(settings.readString(Settings::DTAUSFILE));
    m_protoFile->setFileName(settings.readString(Settings::DTAUSPROTOFILE));
    const AppState& state = m_context.state();
    runGuarded(
        [&] {
            const Originator own = UnitOfWork::read(m_context.mainDatabase(), [&](db::Transaction& t) {
                return ReadOriginator(t, state.vVerband, state.pID_VE);
            });
            if (!own.found)
                return;
            m_name->setText(own.name);
            m_blz->setText(own.blz);
            m_konto->setText(own.kto);
        },
        m_context.prompter());
}

DtausRequest TfDTAUsdlg::request() const
{
    DtausRequest r;
    // debitOrder is read from the procedure group even when transfers are chosen.
    r.kind = m_kind->checkedId() == 1 ? DtausKind::Transfers : DtausKind::Debits;
    r.debitOrder = m_procedure->checkedId() == 1;
    r.executionDate = m_date->date();
    r.today = m_today;
    r.currency = m_context.settings().readString(Settings::KCURR);
    // The name is trimmed; bank code and account lose every space.
    r.originator = {m_name->text().trimmed(), m_blz->text().remove(u' '), m_konto->text().remove(u' ')};
    r.dtausFile = m_dtausFile->fileName();
    r.protocolFile = m_protoFile->fileName();
    return r;
}

// m_marked is cleared first, so a run that stops early reports no marked rows.
void TfDTAUsdlg::CreateFile()
{
    Prompter& prompter = m_context.prompter();
    m_marked.clear();
    if (!m_date->hasValidInput()) {
        prompter.error(m_date->inputError());
        return;
    }
    const DtausRequest r = request();
    const QString dateProblem = DtausExecutionDateProblem(r.executionDate, r.today);
    if (!dateProblem.isEmpty()) {
        prompter.error(dateProblem);
        // A date that fails the rule is cleared so the user can leave it empty or enter a new one;
        // the dialog stays open.
        m_date->clear();
        return;
    }
    const std::vector<TransferRow> candidates = DtausCandidates(m_rows, r);
    try {
        WaitCursor wait;
        // Only a qel::Error from writing is turned into a message; the dialog then stays open.
        WriteDtausFiles(candidates, r);
    } catch (const Error& e) {
        prompter.error(e.message());
        return;
    }
    // A failed print only warns, and the run continues.
    if (m_printBox->isChecked() && !m_print(r.protocolFile))
        prompter.warning(QStringLiteral("Der Begleitzettel %1 konnte nicht gedruckt werden.").arg(r.protocolFile));
    // The question is skipped when nothing was written. m_marked is filled only if marking
    // succeeded, and accept() runs either way.
    if (!candidates.empty() && prompter.confirm(MarkExportedQuestion)) {
        const QDate date = DtausMarkDate(r);
        if (UnitOfWork::runReported(
                m_context.mainDatabase(), [&](db::Transaction& t) { MarkExported(t, candidates, date); }, prompter))
            m_marked = candidates;
    }
    accept();
}

} // namespace qel
