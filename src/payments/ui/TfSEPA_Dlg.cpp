/*
 * Builds the SEPA export dialog, which handles debits or transfers depending on isDebit(). A
 * control run picks the open rows for the initiator's account, fills missing BICs, and refuses
 * rows of void invoices or rows failing SepaRowProblem; it reports count and sum. Export repeats
 * that run, checks date, initiator and own address, then writes the protocol and the XML file with
 * a new message number. It optionally prints through a report and offers to mark the rows. The
 * dialog stays open afterwards, so m_rows and m_marked carry the marks between exports.
 */
#include "payments/ui/TfSEPA_Dlg.h"

#include "payments/bank/BankLookup.h"
#include "payments/files/DtausWriter.h"
#include "payments/files/Originator.h"
#include "payments/files/SepaExport.h"
#include "payments/ui/FileNameEdit.h"
#include "reports/ListPrint.h"
#include "reports/TQELR.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Error.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/Storage.h"
#include "foundation/tempdb/TempDatabase.h"
#include "foundation/widgets/controls/DateEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qel {

namespace {

const QString XmlFiles = QStringLiteral("XML-Dateien (*.xml);;Alle Dateien (*)");

} // namespace

// m_clock supplies the current time for the first date and for request().now.
TfSEPA_Dlg::TfSEPA_Dlg(AppContext& context, const QString& typ, std::vector<TransferRow> rows, QWidget* parent)
    : QDialog(parent), m_context(context), m_typ(typ.trimmed()), m_rows(std::move(rows)),
      m_clock([] { return QDateTime::currentDateTime(); })
{
    setObjectName(QStringLiteral("fSEPA_Dlg"));
    setWindowTitle(QStringLiteral("Export in SEPA-Lastschriften-Datei"));
    buildUi();
    m_context.formScale(*this);
    FormActivate();
}

TfSEPA_Dlg::~TfSEPA_Dlg() = default;

void TfSEPA_Dlg::buildUi()
{
    Prompter& prompter = m_context.prompter();
    m_name = new QLineEdit(this);
    m_bic = new QLineEdit(this);
    m_iban = new QLineEdit(this);
    m_creditorId = new QLineEdit(this);
    m_file = new FileNameEdit(prompter, QStringLiteral("SEPA-Datei"), XmlFiles, this);
    m_protoFile = new FileNameEdit(prompter, QStringLiteral("Protokoll-Datei"), QStringLiteral("Textdateien (*.txt);;Alle Dateien (*)"), this);
    m_date = new DateEdit(this);
    m_seq = new QComboBox(this);
    // request() keeps the first four characters of the chosen text, so each item must start with
    // its code.
    m_seq->addItems({QStringLiteral("FRST = Erst-LS"), QStringLiteral("RCUR = Folge-LS"), QStringLiteral("OOFF = Einmalige LS"),
                     QStringLiteral("FNAL = Letztmalige LS")});
    m_seq->setCurrentIndex(0);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Name Auftraggeber:"), m_name);
    fields->addRow(QStringLiteral("BIC Auftraggeber:"), m_bic);
    fields->addRow(QStringLiteral("IBAN Auftraggeber:"), m_iban);
    fields->addRow(QStringLiteral("Gläubiger-ID:"), m_creditorId);
    fields->addRow(QStringLiteral("SEPA-Datei:"), m_file);
    fields->addRow(QStringLiteral("Protokoll-Datei:"), m_protoFile);
    fields->addRow(QStringLiteral("Ausführungsdatum:"), m_date);
    m_seqLabel = new QLabel(QStringLiteral("Sequenztyp:"), this);
    fields->addRow(m_seqLabel, m_seq);

    m_printBox = new QCheckBox(QStringLiteral("Protokolldatei anschließend drucken"), this);
    m_printBox->setChecked(true);

    // Kept from the DTAUS dialog the SEPA export grew from; it takes no part here.
    m_trans = new QGroupBox(this);
    auto* transLayout = new QVBoxLayout(m_trans);
    for (const QString& item : {QStringLiteral("Lastschriften"), QStringLiteral("Gutschriften")})
        transLayout->addWidget(new QRadioButton(item, m_trans));
    qobject_cast<QRadioButton*>(transLayout->itemAt(0)->widget())->setChecked(true);
    m_trans->setEnabled(false);
    m_trans->setVisible(false);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    m_control = buttons->addButton(QStringLiteral("Kontrolllauf"), QDialogButtonBox::ActionRole);
    m_ok = buttons->addButton(QStringLiteral("SEPA-Datei erzeugen"), QDialogButtonBox::ActionRole);
    m_ok->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The lambda drops Kontrolllauf's result, which matters only to direct callers.
    connect(m_control, &QPushButton::clicked, this, [this] { Kontrolllauf(); });
    connect(m_ok, &QPushButton::clicked, this, &TfSEPA_Dlg::Export);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(m_printBox);
    layout->addWidget(m_trans);
    layout->addWidget(buttons);
    resize(600, 0);
}

// The fields are filled once, when the dialog is made: closing a message box keeps what the
// user typed.
void TfSEPA_Dlg::FormActivate()
{
    TStorage& settings = m_context.settings();
    QString fileName;
    // For transfers the sequence field is hidden but still keeps its first item.
    if (isDebit()) {
        fileName = settings.readString(Settings::SEPALFILE);
    } else {
        setWindowTitle(QStringLiteral("Export in SEPA-Überweisungs-Datei"));
        m_seqLabel->setVisible(false);
        m_seq->setVisible(false);
        fileName = settings.readString(Settings::SEPAGFILE);
    }
    QString protocol = settings.readString(Settings::DTAUSPROTOFILE);
    QString folder = settings.readString(Settings::SEPADIR);
    // A set SEPADIR replaces the folders of both stored names. Example: "C:/Export" with
    // "D:/old/ls.xml" gives "C:/Export/ls.xml".
    if (!folder.isEmpty()) {
        if (!folder.endsWith(u'/'))
            folder += u'/';
        fileName = folder + QFileInfo(fileName).fileName();
        protocol = folder + QFileInfo(protocol).fileName();
    }
    m_file->setFileName(fileName);
    m_protoFile->setFileName(protocol);
    setFirstDate();

    const AppState& state = m_context.state();
    runGuarded(
        [&] {
            const Originator own = UnitOfWork::read(m_context.mainDatabase(), [&](db::Transaction& t) {
                return ReadOriginator(t, state.vVerband, state.pID_VE);
            });
            if (!own.found)
                return;
            m_name->setText(own.name);
            m_bic->setText(own.bic);
            m_iban->setText(own.iban);
            m_creditorId->setText(own.creditorId);
            // Bank name and address are not shown in fields; they feed the own address in
            // request() and the printed protocol.
            m_bank = own.bank;
            m_street = own.strasse;
            m_postcode = own.plz;
            m_town = own.ort;
        },
        m_context.prompter());
}

void TfSEPA_Dlg::setFirstDate()
{
    // The first allowed date depends on the kind and on the clock's current day.
    m_date->setDate(FirstSepaDate(isDebit() ? SepaKind::Debit : SepaKind::Transfer, m_clock().date()));
}

SepaRequest TfSEPA_Dlg::request() const
{
    SepaRequest r;
    r.kind = isDebit() ? SepaKind::Debit : SepaKind::Transfer;
    r.format = SepaFormatFromSetting(m_context.settings().readString(Settings::SEPAFORMAT));
    r.initiator = {m_name->text().trimmed(), m_iban->text().remove(u' '), m_bic->text().remove(u' '),
                   m_creditorId->text().remove(u' ')};
    // Example: "RCUR = Folge-LS" gives "RCUR"; for transfers the hidden combo still gives "FRST".
    r.sequenceType = m_seq->currentText().left(4);
    r.date = m_date->date();
    r.now = m_clock();
    r.today = r.now.date();
    r.currency = m_context.settings().readString(Settings::KCURR);
    r.file = m_file->fileName();
    // The own address comes from the originator read at construction; its fourth part is left
    // empty.
    r.ownAddress = {m_street, m_postcode, m_town, QString()};
    r.federation = m_context.state().vVerband;
    return r;
}

// Every failure is already reported to the user when nullopt is returned. Order matters: the
// initiator's BIC must be present, candidates are chosen, BICs are filled by bank-code lookup, and
// void invoices are checked before any row check. The first row problem stops the run. Amounts are
// summed after rounding each to cents, and the count and sum are kept in m_count and m_sum.
std::optional<std::vector<TransferRow>> TfSEPA_Dlg::controlRun()
{
    Prompter& prompter = m_context.prompter();
    if (m_bic->text().trimmed().isEmpty()) {
        prompter.information(QStringLiteral("Bitte erst Auftraggeber bestimmen"));
        return std::nullopt;
    }
    const SepaRequest r = request();
    std::vector<TransferRow> candidates = SepaCandidates(m_rows, r.kind, r.initiator);
    db::Database& database = m_context.mainDatabase();
    if (!runGuarded([&] { FillBicsFromIbans(candidates, r.kind, [&](const QString& code) { return GetBICFromBLZ(database, code); }); },
                    prompter))
        return std::nullopt;
    const QString kindText = isDebit() ? QStringLiteral("Lastschriften") : QStringLiteral("Gutschriften");
    if (candidates.empty()) {
        prompter.information(QStringLiteral("Es wurden keine offenen %1 erkannt.").arg(kindText));
        return std::nullopt;
    }
    QString voided;
    // The void-invoice check reads the database in a unit of work of its own; an error there ends
    // the run like a found problem.
    if (!runGuarded([&] { voided = UnitOfWork::read(database, [&](db::Transaction& t) { return DebitsOfVoidInvoices(t, candidates); }); },
                    prompter))
        return std::nullopt;
    if (!voided.isEmpty()) {
        prompter.error(voided);
        return std::nullopt;
    }
    for (const TransferRow& row : candidates) {
        const QString problem = SepaRowProblem(row, r.kind, r.format, r.today);
        if (!problem.isEmpty()) {
            prompter.error(problem);
            return std::nullopt;
        }
    }
    Money sum;
    for (const TransferRow& row : candidates)
        sum += row.betrag.roundedToCents();
    m_count = int(candidates.size());
    m_sum = sum;
    // The singular wording is used for exactly one row; any other count takes the plural.
    const QString found = m_count == 1
                              ? QStringLiteral("Es wurde 1 offene %1 erkannt.")
                                    .arg(isDebit() ? QStringLiteral("Lastschrift") : QStringLiteral("Gutschrift"))
                              : QStringLiteral("Es wurden %1 offene %2 erkannt.").arg(m_count).arg(kindText);
    prompter.information(found + QStringLiteral("\nSumme der Beträge: %1").arg(sum.toDisplayString()));
    return candidates;
}

// True only when the control run found rows and none was refused.
bool TfSEPA_Dlg::Kontrolllauf()
{
    return controlRun().has_value();
}

// The control run comes first and shows its count and sum message before the date is even checked.
void TfSEPA_Dlg::Export()
{
    Prompter& prompter = m_context.prompter();
    const std::optional<std::vector<TransferRow>> rows = controlRun();
    if (!rows)
        return;
    if (!m_date->hasValidInput()) {
        prompter.error(m_date->inputError());
        return;
    }
    const SepaRequest r = request();
    const QString dateProblem = SepaDateProblem(r.kind, r.date, r.today);
    if (!dateProblem.isEmpty()) {
        prompter.error(dateProblem);
        m_date->clear();
        return;
    }
    // The initiator check runs before the own-address check; only the first problem found is
    // shown.
    for (const QString& problem : {SepaInitiatorProblem(r), SepaOwnAddressProblem(*rows, r)}) {
        if (!problem.isEmpty()) {
            prompter.error(problem);
            return;
        }
    }
    DtausWriter protocol;
    // The protocol is opened before the message number is drawn, so a protocol that cannot be
    // created stops the export before the database is touched. The kind is passed as 0 for debits
    // and 1 for transfers.
    if (!protocol.OpenDtausProtocol(m_protoFile->fileName(), isDebit() ? 0 : 1, r.today)) {
        prompter.error(QStringLiteral("Protokoll-Datei kann nicht erzeugt werden!"));
        return;
    }
    try {
        WaitCursor wait;
        const qint64 number = NextSepaMessageNumber(m_context.mainDatabase());
        SaveSepaFile(r.file, WriteSepaXml(BuildSepaDocument(*rows, r, number)));
    } catch (const std::exception& e) {
        protocol.CloseDtausProtocol(false);
        prompter.error(userMessage(e));
        return;
    }
    // Once the file is saved, a failure to close the protocol only warns.
    if (!protocol.CloseDtausProtocol())
        prompter.warning(QStringLiteral("Protokoll-Datei kann nicht erzeugt werden!"));
    if (m_printBox->isChecked())
        printProtocol(*rows, r.date);
    // Rows are marked with the execution date chosen in the dialog.
    if (prompter.confirm(MarkExportedQuestion)) {
        if (UnitOfWork::runReported(
                m_context.mainDatabase(), [&](db::Transaction& t) { MarkExported(t, *rows, r.date); }, prompter)) {
            // Kept for the whole dialog: a later try that finds nothing open must not make the
            // list forget to show these rows as exported (it would offer them for another file).
            m_marked.insert(m_marked.end(), rows->begin(), rows->end());
            // The dialog stays open: another export of it must not find these rows open again.
            for (TransferRow& row : m_rows)
                for (const TransferRow& written : *rows)
                    if (row.id == written.id)
                        row.lsDatum = r.date;
        }
    }
}

// Does nothing without a report engine. It works on a copy, so the bank names filled in here do
// not reach the caller's rows.
void TfSEPA_Dlg::printProtocol(const std::vector<TransferRow>& written, const QDate& date)
{
    TQELR* reports = m_context.reports();
    if (!reports)
        return;
    runGuarded(
        [&] {
            std::vector<TransferRow> shown = written;
            db::Database& database = m_context.mainDatabase();
            FillBankNamesFromIbans(shown, isDebit() ? SepaKind::Debit : SepaKind::Transfer,
                                   [&](const QString& code) { return GetBanknameFromBLZ(database, code); });
            TADBs& temp = m_context.tempTables();
            // Delete_ATAB runs before the table is built and again after the guarded block,
            // including when the block failed or the report did not load.
            temp.Delete_ATAB();
            std::vector<VarArray> lines;
            if (isDebit()) {
                temp.createTable(QStringLiteral("TEMP"), {ListField("ZahlPfl", Value::Type::Text, 27),
                                                          ListField("BANK_Z", Value::Type::Text, 40),
                                                          ListField("IBAN_Z", Value::Type::Text, 35),
                                                          ListField("BIC_Z", Value::Type::Text, 11),
                                                          ListField("BETRAG", Value::Type::Money)});
                for (const TransferRow& row : shown)
                    lines.push_back({row.zahlpfl.left(27), row.bankZ.left(40), row.ibanZ, row.bicZ, row.betrag});
            } else {
                temp.createTable(QStringLiteral("TEMP"), {ListField("Empf", Value::Type::Text, 27),
                                                          ListField("BANK_E", Value::Type::Text, 40),
                                                          ListField("IBAN_E", Value::Type::Text, 35),
                                                          ListField("BIC_E", Value::Type::Text, 11),
                                                          ListField("BETRAG", Value::Type::Money),
                                                          ListField("VZWECK", Value::Type::Text, 140)});
                for (const TransferRow& row : shown)
                    lines.push_back({row.empf.left(27), row.bankE.left(40), row.ibanE, row.bicE, row.betrag, row.vzweck});
            }
            temp.insertRows(QStringLiteral("TEMP"), lines);
            // The own account is printed on side "E" for debits and side "Z" for transfers.
            const QString side = isDebit() ? QStringLiteral("E") : QStringLiteral("Z");
            if (!reports->Load_Report(isDebit() ? QStringLiteral("SEPA_LASTSCHRIFT") : QStringLiteral("SEPA_GUTSCHRIFT")))
                return;
            reports->SetMemoText(QStringLiteral("lIBAN_") + side, m_iban->text());
            reports->SetMemoText(QStringLiteral("lLSDatum"), date.toString(QStringLiteral("dd.MM.yyyy")));
            reports->SetMemoText(QStringLiteral("lBANK_") + side, m_bank);
            reports->SetMemoText(QStringLiteral("lBIC_") + side, m_bic->text());
            reports->ShowReport();
        },
        m_context.prompter());
    m_context.tempTables().Delete_ATAB();
}

} // namespace qel
