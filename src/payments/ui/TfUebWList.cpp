/*
 * Builds and drives the transfer list window: a kind box for new rows, a command menu for marking,
 * bank-file exports and releasing export dates, and print entries that are enabled only when a
 * report engine exists. The grid shows T_UEBWLIST; rows are added and changed only through a row
 * form run by m_runner, and m_formOpen keeps new rows, forms and exports from starting while a
 * form or export dialog of this window is running. Export dialogs get the grid's rows as
 * TransferRow values after pending grid edits are saved, and when they mark rows the grid is read
 * again with the cursor kept on the same key. Prints fill report memos from the current row, or
 * copy the grid into a temporary table, and run inside runGuarded with the prompter.
 */
#include "payments/ui/TfUebWList.h"

#include "payments/bank/Iban.h"
#include "payments/transfers/TransferList.h"
#include "payments/transfers/ExportRows.h"
#include "payments/transfers/TransferRows.h"
#include "payments/ui/TfDTAUsdlg.h"
#include "payments/ui/TfSEPA_Dlg.h"
#include "payments/ui/TransferRowForm.h"
#include "reports/TQELR.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/data/UserValues.h"
#include "foundation/grid/DisplayFormat.h"
#include "foundation/grid/ui/BoundGrid.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/Storage.h"
#include "foundation/tempdb/TempDatabase.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace qel {

namespace {

// The same key goes to ListWindow and to OpenBoundGrid, so the window and its grid share it.
const QString FormKey = QStringLiteral("UEBERWEISUNGEN");
const QString F_ID_UEBW = QStringLiteral("ID_UEBW");
const QString F_TYP = QStringLiteral("TYP");
const QString F_LS_DATUM = QStringLiteral("LS_DATUM");

// Cell colors: the EMPF cell is yellow for credit transfers ("G") and red for every other kind;
// silver marks a row once it has an export date.
const QColor LightYellow(255, 255, 128);
const QColor LightRed(255, 128, 128);
const QColor Silver(192, 192, 192);

// The named field of the current row, trimmed, so padded values such as "G " compare equal to "G".
QString text(const RecordSet& rows, const char* field)
{
    return rows.value(QString::fromLatin1(field)).toString().trimmed();
}

} // namespace

TfUebWList::TfUebWList(AppContext& context, QWidget* parent)
    : ListWindow(context, QStringLiteral("Überweisungsliste"), QStringLiteral("fUebWList"), FormKey, parent)
{
    // The kind box, the menus and the cell handler are set up on m_frame first; only then is the
    // grid opened on the whole table.
    buildUi();
    OpenBoundGrid(*m_frame, m_context, QStringLiteral("select  U.* from T_UEBWLIST U "), {}, QStringLiteral("T_UEBWLIST"),
                  FormKey);
    placeAndScale();
}

TfUebWList::~TfUebWList() = default;

void TfUebWList::buildUi()
{
    auto* top = new QWidget(this);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(4, 2, 4, 2);
    auto* label = new QLabel(QStringLiteral("Typvorgabe f. neu. Beleg:"), top);
    m_typ = new QComboBox(top);
    m_typ->setObjectName(QStringLiteral("TypBox"));
    m_typ->addItems({QStringLiteral("Lastschriften"), QStringLiteral("Gutschriften")});
    m_typ->setCurrentIndex(0);
    m_typ->setToolTip(QStringLiteral("Art eines neuen Belegs: Lastschrift (Einzug) oder Gutschrift (Überweisung)"));
    label->setBuddy(m_typ);
    topLayout->addWidget(label);
    topLayout->addWidget(m_typ);
    topLayout->addStretch(1);

    // Index 0 puts the kind box above the grid.
    windowLayout()->insertWidget(0, top);

    m_commands = new QMenu(this);
    auto add = [this](const QString& caption, std::function<void()> run) {
        QAction* a = m_commands->addAction(caption);
        connect(a, &QAction::triggered, this, [run = std::move(run)] { run(); });
        return a;
    };
    add(QStringLiteral("alle offenen Lastschriften markieren"), [this] { MarkOpen(QStringLiteral("L")); });
    add(QStringLiteral("alle offenen Gutschriften markieren"), [this] { MarkOpen(QStringLiteral("G")); });
    m_commands->addSeparator();
    QAction* sepaDebit = add(QStringLiteral("aus markierten Zeilen SEPA-Lastschrift-Datei erzeugen"),
                             [this] { ExportSepa(QStringLiteral("L")); });
    sepaDebit->setToolTip(QStringLiteral("nur für Lastschriften - Überweisungen werden ignoriert"));
    sepaDebit->setStatusTip(sepaDebit->toolTip());
    add(QStringLiteral("aus markierten Zeilen SEPA-Gutschrift-Datei erzeugen"), [this] { ExportSepa(QStringLiteral("G")); });
    m_commands->addSeparator();
    add(QStringLiteral("aus markierten Zeilen DTAUS-Datei erzeugen"), [this] { ExportDtaus(); });
    // Without this, menus do not show action tooltips, so the hint on the SEPA debit entry would
    // stay hidden.
    m_commands->setToolTipsVisible(true);
    add(QStringLiteral("Ausführungsdatum rücksetzen"), [this] { ResetExportDate(); });
    m_frame->setupUB(1, QStringLiteral("Funktionen"), QStringLiteral("Markieren, Bankdateien, Ausführungsdatum rücksetzen"), {},
                     m_commands);

    // Without a report engine all three print entries are disabled; each print still checks for
    // the engine itself.
    const bool canPrint = m_context.reports() != nullptr;
    QAction* list = m_frame->AddPrintMenuItem(QStringLiteral("gesamte Tabelle als Liste"), QString(), [this] { PrintList(); });
    QAction* slip = m_frame->AddPrintMenuItem(QStringLiteral("Drucke einzelne Überweisung auf A4 unten"), QString(),
                                              [this] { PrintSlip(); });
    QAction* twice = m_frame->AddPrintMenuItem(QStringLiteral("Drucke zwei Überweisungen auf A4 Doppelträger"), QString(),
                                               [this] { PrintDoubleSlip(); });
    for (QAction* a : {list, slip, twice})
        a->setEnabled(canPrint);

    // The navigator's insert goes through NewRow, so a new row gets its key and defaults before
    // its form opens.
    m_frame->takeNavigatorAction(QStringLiteral("insert"), this, [this] { NewRow(); });
    m_frame->setEditedByForm([this] { frTabGridDblClick(); });
    // The rows are edited through the forms; the grid itself takes only the debit flag.
    m_frame->model()->setEditable(true);
    // Only LS can be edited in the grid, and only to J or N; every other field is changed through
    // the forms.
    m_frame->model()->setEditableFields({QStringLiteral("LS")});
    m_frame->model()->setCatalog(QStringLiteral("LS"), {QStringLiteral("J"), QStringLiteral("N")});

    // Field indexes are looked up on each call. The silver test runs second, so it overrides the
    // EMPF color: an exported credit transfer shows a silver EMPF cell, not a yellow one.
    m_frame->setCellParamsHandler([this](const CellContext& cell, CellColors& colors) {
        const RecordSet& rows = m_frame->CD();
        const int typ = rows.fieldIndex(F_TYP);
        const int exported = rows.fieldIndex(F_LS_DATUM);
        if (cell.fieldName == QLatin1String("EMPF") && typ >= 0)
            colors.background = rows.value(cell.row, typ).toString().trimmed() == QLatin1String("G") ? LightYellow : LightRed;
        if (exported >= 0 && !rows.value(cell.row, exported).isEmpty())
            colors.background = Silver;
    });
}

QMenu* TfUebWList::printMenu() const
{
    return m_frame->prntMenu();
}

// Searches the command menu, then the print menu, for an exact caption; the first match wins, and
// nullptr is returned when there is none.
QAction* TfUebWList::action(const QString& caption) const
{
    for (QMenu* menu : {m_commands, m_frame->prntMenu()})
        for (QAction* a : menu->actions())
            if (a->text() == caption)
                return a;
    return nullptr;
}

// --- Rows and their forms -------------------------------------------------------------------------

void TfUebWList::NewRow()
{
    RecordSet& set = m_frame->CD();
    // No second row while a form of this window is running or the grid is closed.
    if (m_formOpen || !set.isOpen())
        return;
    const QString typ = NewRowKind(m_typ->currentText());
    // The key comes from NextTransferId in its own unit of work on the main database; the second
    // lambda then fills the new row's defaults.
    const qint64 id = AppendKeyedRow(
        set, m_context.prompter(), F_ID_UEBW,
        [this] { return UnitOfWork::run(m_context.mainDatabase(), [](db::Transaction& t) { return NextTransferId(t); }); },
        [&] {
            set.setValue(F_TYP, typ);
            set.setValue(QStringLiteral("CURR"), QStringLiteral("EUR"));
            // A new debit may go to a DTAUS file; the user can still set it to N.
            set.setValue(QStringLiteral("LS"), typ == QLatin1String("L") ? QStringLiteral("J") : QStringLiteral("N"));
        });
    // A key of 0 means no form is opened.
    if (id == 0)
        return;
    openForm();
}

void TfUebWList::frTabGridDblClick()
{
    RecordSet& set = m_frame->CD();
    // A current id of 0 means there is no row to edit.
    if (m_formOpen || !set.isOpen() || set.currentId() == 0)
        return;
    openForm();
}

void TfUebWList::openForm()
{
    RecordSet& set = m_frame->CD();
    // The key is taken before the form runs, so FinishFormReturn can find the row afterwards.
    const qint64 id = set.value(F_ID_UEBW).toInt64();
    const bool sepaOn = m_context.settings().readBool(Settings::SEPAON);
    int result = QDialog::Rejected;
    // The form is destroyed at the end of the inner block, before the flag drops and before
    // FinishFormReturn runs.
    m_formOpen = true;
    {
        std::unique_ptr<TransferRowForm> form =
            CreateTransferRowForm(m_context, set, TransferFormFor(sepaOn, text(set, "TYP")), this);
        form->FormActivate();
        result = RunDialog(m_runner, *form);
    }
    m_formOpen = false;
    FinishFormReturn(*m_frame, m_context.prompter(), F_ID_UEBW, id, result == QDialog::Accepted);
}

// --- Commands -------------------------------------------------------------------------------------

void TfUebWList::MarkOpen(const QString& typ)
{
    RecordSet& set = m_frame->CD();
    if (!set.isOpen())
        return;
    // A row is open when its trimmed TYP equals typ and LS_DATUM is empty. Earlier marks are
    // replaced, not extended, and the cursor goes back to the first row.
    const int kind = set.fieldIndex(F_TYP);
    const int exported = set.fieldIndex(F_LS_DATUM);
    std::vector<RecordSet::RowId> open;
    for (int row = 0; row < set.rowCount(); ++row)
        if (set.value(row, kind).toString().trimmed() == typ && set.value(row, exported).isEmpty())
            open.push_back(set.idAt(row));
    set.clearMarks();
    set.markRows(open);
    set.first();
}

void TfUebWList::ExportSepa(const QString& typ)
{
    RecordSet& set = m_frame->CD();
    if (m_formOpen || !set.isOpen())
        return;
    // The mark check comes before saving pending edits, so "Nichts markiert!" never saves
    // anything.
    if (set.markCount() == 0) {
        m_context.prompter().error(QStringLiteral("Nichts markiert!"));
        return;
    }
    // Pending grid edits are saved first so the dialog sees the current values; if saving fails,
    // no dialog opens.
    if (!m_frame->ApplyPendingUpdates())
        return;
    bool marked = false;
    m_formOpen = true;
    {
        TfSEPA_Dlg dialog(m_context, typ, TransferRowsOf(set), this);
        RunDialog(m_exportRunner, dialog);
        // The dialog's result is read inside the block, before the dialog is destroyed.
        marked = !dialog.markedRows().empty();
    }
    m_formOpen = false;
    afterExport(marked);
}

void TfUebWList::ExportDtaus()
{
    RecordSet& set = m_frame->CD();
    // Unlike ExportSepa, no mark check happens here; the dialog gets the current row's TYP.
    if (m_formOpen || !set.isOpen() || !m_frame->ApplyPendingUpdates())
        return;
    bool marked = false;
    m_formOpen = true;
    {
        TfDTAUsdlg dialog(m_context, TransferRowsOf(set), text(set, "TYP"), this);
        RunDialog(m_exportRunner, dialog);
        marked = !dialog.markedRows().empty();
    }
    m_formOpen = false;
    afterExport(marked);
}

void TfUebWList::afterExport(bool marked)
{
    if (!marked)
        return;
    // The read again keeps the cursor on the key that was current before the refresh.
    const qint64 current = m_frame->CD().value(F_ID_UEBW).toInt64();
    m_frame->RefreshKeeping(F_ID_UEBW, Value(current));
}

void TfUebWList::ResetExportDate()
{
    // The input starts with today; a cancel or an invalid date ends the command before any pending
    // edit is saved.
    QDate date = QDate::currentDate();
    if (!m_context.inputDate(QStringLiteral("Rückzusetzendes Ausführungsdatum"), date) || !date.isValid())
        return;
    if (!m_frame->ApplyPendingUpdates())
        return;
    const qint64 current = m_frame->CD().value(F_ID_UEBW).toInt64();
    TransferRelease release;
    // On failure runReported reports through the prompter; the grid is refreshed in either case,
    // but the summary appears only when the unit of work succeeded.
    const bool done = UnitOfWork::runReported(
        m_context.mainDatabase(), [&](db::Transaction& t) { release = ReleaseExportDate(t, date); }, m_context.prompter());
    m_frame->RefreshKeeping(F_ID_UEBW, Value(current));
    if (done)
        m_context.prompter().information(ReleaseMessage(release, date));
}

// --- Prints ---------------------------------------------------------------------------------------

void TfUebWList::PrintList()
{
    TQELR* reports = m_context.reports();
    if (!reports || !m_frame->CD().isOpen() || !m_frame->ApplyPendingUpdates())
        return;
    runGuarded(
        [&] {
            // The report reads the grid's rows from the temporary table "TEMP"; if the copy fails
            // nothing is printed.
            if (!m_context.tempTables().CopyCDSToAbs(m_frame->CD(), QStringLiteral("TEMP")))
                return;
            reports->Print_Report_from_ATAB(QStringLiteral("UEBERWEISUNGSLISTE"));
        },
        m_context.prompter());
}

bool TfUebWList::loadSlip(const QString& report, const QStringList& suffixes)
{
    TQELR* reports = m_context.reports();
    const RecordSet& set = m_frame->CD();
    if (!reports || !set.isOpen() || set.currentId() == 0 || !reports->Load_Report(report))
        return false;
    // The amount uses the pattern ",0.00", so a value of 1234.5 would show with a group separator
    // and two decimals.
    const QString amount = formatValue(set.value(QStringLiteral("BETRAG")), QStringLiteral(",0.00"));
    // The payer's box of the slip takes the IBAN; rows of the older form have the account number only.
    const QString payerAccount = text(set, "IBAN_Z").isEmpty() ? text(set, "KONTO_Z") : FormatIBAN(text(set, "IBAN_Z"));
    const QList<std::pair<QString, QString>> memos{
        {QStringLiteral("sBeguenstigter"), text(set, "EMPF")}, {QStringLiteral("sIBAN"), FormatIBAN(text(set, "IBAN_E"))},
        {QStringLiteral("sBIC"), text(set, "BIC_E")},          {QStringLiteral("sBetrag"), amount},
        {QStringLiteral("sREFNR"), text(set, "REFNR")},        {QStringLiteral("sVZweck"), text(set, "VZWECK")},
        {QStringLiteral("sKontoInhaber"), text(set, "ZAHLPFL")}, {QStringLiteral("sIBAN2"), payerAccount}};
    // Each memo is set once per suffix: the single slip passes only "", the double slip passes ""
    // and "1", so sBetrag and sBetrag1 both get the amount and fill both halves.
    for (const auto& [memo, value] : memos)
        for (const QString& suffix : suffixes)
            reports->SetMemoText(memo + suffix, value);
    return true;
}

void TfUebWList::PrintSlip()
{
    runGuarded(
        [&] {
            // Once loadSlip succeeds, the report engine exists, so dereferencing it below is
            // covered.
            if (!loadSlip(QStringLiteral("UEBERWEISUNG_FORM_A4U"), {QString()}))
                return;
            TQELR& reports = *m_context.reports();
            // The receipt part of the slip.
            const RecordSet& set = m_frame->CD();
            reports.SetMemoText(QStringLiteral("sZahlungsempf_B"), text(set, "EMPF"));
            reports.SetMemoText(QStringLiteral("sIBAN_B"), FormatIBAN(text(set, "IBAN_E")));
            reports.SetMemoText(QStringLiteral("sBetrag_B"), formatValue(set.value(QStringLiteral("BETRAG")), QStringLiteral(",0.00")));
            reports.SetMemoText(QStringLiteral("sVZweck_B"), text(set, "VZWECK"));
            reports.SetMemoText(QStringLiteral("sKontoInhaber_B"), text(set, "ZAHLPFL"));
            // The receipt's date box is left blank.
            reports.SetMemoText(QStringLiteral("sDatum_B"), QString());
            reports.ShowReport();
        },
        m_context.prompter());
}

void TfUebWList::PrintDoubleSlip()
{
    runGuarded(
        [&] {
            if (loadSlip(QStringLiteral("UEBERWEISUNG_FORM_A4_2X"), {QString(), QStringLiteral("1")}))
                m_context.reports()->ShowReport();
        },
        m_context.prompter());
}

} // namespace qel
