// The runs of the invoice list: printing, PDF files, mail, reminders and the evaluations.

#include "billing/ui/TfRechnungen.h"

#include "billing/InvoiceEvaluations.h"
#include "billing/InvoiceMailing.h"
#include "bookkeeping/BookkeepingModule.h"
#include "billing/ReminderPrint.h"
#include "billing/ReminderRun.h"
#include "reports/ui/TfReformAuswahl.h"
#include "billing/ui/InvoicePrints.h"
#include "billing/ui/TfDirSelDlg.h"
#include "billing/ui/TfMailtext.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/MailService.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Value.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/interaction/WaitCursor.h"
#include "foundation/settings/Storage.h"
#include "foundation/tempdb/TempDatabase.h"
#include "reports/TQELR.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QDateTime>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace qel {

namespace {

// Key field of the invoice rows: refreshes keep the row with this value current, and the mail run
// locates each marked invoice by it so that it can unmark that row.
const QString RunKey = QStringLiteral("ID_RE");

// Adds a trailing slash unless the folder is empty or already ends in one, so an empty result
// still means "no folder"; for example "C:/out" becomes "C:/out/", while "C:/out/" and "" stay as
// they are.
QString withDelimiter(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(u'/'))
        return folder;
    return folder + u'/';
}

} // namespace

LetterOutput TfRechnungen::printMode() const
{
    // A single invoice goes to the printer only while the printer box is checked; otherwise it
    // goes to the preview.
    return m_printer->isChecked() ? LetterOutput::Print : LetterOutput::Preview;
}

// Each batch run calls this before it starts and endBatch after it ends: the abort flag is reset
// here, so an abort click from an earlier run does not stop this one.
void TfRechnungen::startBatch()
{
    m_abort = false;
    m_printAbort->setEnabled(true);
}

void TfRechnungen::endBatch()
{
    // Disabling the abort button and setting the progress to 0 of 0 leave the window as it was
    // before the run.
    m_printAbort->setEnabled(false);
    m_context.setPercent(0, 0);
}

void TfRechnungen::refreshAfterRun(qint64 idRe)
{
    // With the list closed there is nothing to refresh, and the positions are not reloaded either.
    if (!m_frame->CD().isOpen())
        return;
    m_frame->RefreshKeeping(RunKey, Value(idRe));
    // The positions are reloaded after every run, even when the current invoice stays the same.
    m_positionsOf = -1;
    loadPositions();
}

QString TfRechnungen::chooseFolder(const QString& folder, const QString& caption)
{
    // Returns "" when the dialog is cancelled or the entry is blank, and otherwise a path with
    // forward slashes and a trailing slash; for example " C:\out " becomes "C:/out/".
    TfDirSelDlg dialog(this);
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    dialog.Directory = folder;
    if (dialog.exec() != QDialog::Accepted || dialog.Directory.trimmed().isEmpty())
        return {};
    return withDelimiter(QDir::fromNativeSeparators(dialog.Directory.trimmed()));
}

// --- Printing -------------------------------------------------------------------------------------

void TfRechnungen::DruckeEinzelrechnung()
{
    const qint64 id = currentId();
    // An id of 0 or less means no saved row is current; pending edits are written first so that
    // the print sees them.
    if (id <= 0 || !m_context.reports() || !m_frame->ApplyPendingUpdates())
        return;
    // A club-level invoice with no club is only reported: the invoice is still printed.
    if (m_level == InvoiceLevel::Club && m_frame->CD().value(QStringLiteral("VEREIN")).toString().trimmed().isEmpty())
        m_context.prompter().error(QStringLiteral("Verein unbekannt"));
    InvoiceBatch batch;
    batch.output = printMode();
    batch.duplex = m_duplex->isChecked();
    batch.collective = false;
    // One id and no abort callback, so this print cannot be cancelled from the abort button.
    printInvoiceBatch(m_context, m_level, {id}, batch, this);
    refreshAfterRun(id);
}

int TfRechnungen::DruckeMarkierteRechnungen(LetterOutput output)
{
    if (!m_context.reports())
        return 0;
    const QList<qint64> ids = markedIds();
    if (ids.isEmpty()) {
        m_context.prompter().error(QStringLiteral("Nichts markiert"));
        return 0;
    }
    if (!m_frame->ApplyPendingUpdates())
        return 0;
    startBatch();
    InvoiceBatch batch;
    batch.output = output;
    batch.duplex = m_duplex->isChecked();
    batch.pdfFolder = m_context.reports()->PDF_Path;
    // The batch polls this callback and stops once the abort button has set m_abort.
    batch.aborted = [this] { return m_abort; };
    const int handled = printInvoiceBatch(m_context, m_level, ids, batch, this);
    endBatch();
    // Refreshes with id 0 and then makes the first row current, if the list has any rows.
    refreshAfterRun(0);
    if (m_frame->CD().rowCount() > 0)
        m_frame->CD().gotoId(m_frame->CD().idAt(0));
    return handled;
}

void TfRechnungen::exportPdfFiles()
{
    TQELR* reports = m_context.reports();
    if (!reports)
        return;
    const QString folder = chooseFolder(withDelimiter(m_context.exportDir()));
    if (folder.isEmpty())
        return;
    // The reports object carries the target folder and the single-file mode into the print run;
    // Sammeldruck false means no collective print.
    reports->PDF_Path = folder;
    reports->Sammeldruck = false;
    if (DruckeMarkierteRechnungen(LetterOutput::File) > 0)
        m_context.prompter().information(QStringLiteral("Die exportierten Dateien befinden sich im Verzeichnis: ")
                                         + reports->PDF_Path);
}

// --- Mail -----------------------------------------------------------------------------------------

void TfRechnungen::mailInvoices()
{
    TQELR* reports = m_context.reports();
    // The SMTP settings are checked before anything else, so a mail run never starts without them.
    MailService* mail = m_context.mail();
    if (!reports || !mail || !mail->CheckSMTPDaten())
        return;
    const QList<qint64> ids = markedIds();
    if (ids.isEmpty()) {
        m_context.prompter().error(QStringLiteral("Nichts markiert!"));
        return;
    }
    const QString exportFolder = withDelimiter(m_context.exportDir());
    QString folder = chooseFolder(exportFolder, QStringLiteral("Verzeichnis für PDF-Dateien"));
    // A cancelled folder choice here falls back to the export folder instead of ending the run.
    if (folder.isEmpty())
        folder = exportFolder;
    reports->PDF_Path = folder;
    reports->Sammeldruck = false;
    Prompter& ask = m_context.prompter();
    if (ask.askYesNo(QStringLiteral("Rechnungen als PDF erst erzeugen?\n(Sonst werden vorhandene PDF-Dateien in ") + folder
                     + QStringLiteral(" genutzt)"))
        == Prompter::Answer::Yes) {
        DruckeMarkierteRechnungen(LetterOutput::File);
        // The chosen folder is set again after the print run, so the next question and the mail
        // run use this folder.
        reports->PDF_Path = folder;
        ask.information(QStringLiteral("Die Rechnungen als PDF-Dateien wurden erzeugt und befinden sich im Verzeichnis: ")
                        + folder);
    }
    if (ask.askYesNo(QStringLiteral("PDF-Dateien in ") + reports->PDF_Path
                     + QStringLiteral(" werden jetzt direkt als Mail-Anhang (PDF) verschickt.\nWeiter?"))
        != Prompter::Answer::Yes)
        return;

    // Subject and text: the stored text (or the default, which is kept for the next run).
    const int year = m_year->value();
    // A failed read counts as no stored text: the default is proposed and then stored after the
    // dialog.
    QString stored;
    try {
        stored = m_context.settings().readString(QStringLiteral("QEL"), QStringLiteral("MAILTEXT"));
    } catch (const Error&) {
    }
    const bool storeText = stored.trimmed().isEmpty();
    const QString proposed = storeText ? defaultMailText(year) : mailTextFromSetting(stored);
    const qint64 current = currentId();
    // The dialog previews the text filled in with the current invoice's values; with no current
    // row (id 0 or less), the text is shown as typed.
    TfMailtext dialog([this, current](const QString& text) {
        return current > 0 ? SubstituteMailtext(text, readMailTextValues(m_context.mainDatabase(), m_level, current)) : text;
    }, this);
    QString sender;
    // The sender name comes from the first marked invoice; if reading it fails, the failure is
    // reported and the subject is built with an empty sender.
    runGuarded([&] { sender = mailSenderName(m_context.mainDatabase(), m_level, ids.front()); }, m_context.prompter());
    dialog.ESubject()->setText(defaultMailSubject(year, sender));
    // Stored texts may use CRLF line ends; the plain-text editor gets bare LF.
    dialog.EText()->setPlainText(QString(proposed).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    if (dialog.exec() != QDialog::Accepted)
        return;
    InvoiceMailRun run(m_context.mainDatabase(), m_context.tempTables(), *mail, m_level, reports->PDF_Path);
    run.subject = dialog.ESubject()->text();
    run.text = dialog.EText()->toPlainText();
    run.extraFiles = dialog.attachments();
    // Only the first run, when nothing is stored yet, writes the text, so texts edited in later
    // runs do not replace the stored one.
    if (storeText) {
        try {
            m_context.settings().WriteItem(QStringLiteral("QEL"), QStringLiteral("MAILTEXT"), mailTextForSetting(run.text));
        } catch (const Error&) {
            // The text is proposed again next time; the run does not depend on it.
        }
    }

    startBatch();
    bool stopped = false;
    RecordSet& rows = m_frame->CD();
    // runGuarded reports an exception and returns false; the protocol and the cleanup below still
    // run in that case.
    const bool completed = runGuarded([&] {
        run.start();
        for (int i = 0; i < ids.size(); ++i) {
            if (m_abort) {
                stopped = true;
                break;
            }
            // Progress runs from 0 to n-1 of n-1, so the last invoice shows 100%; for example 5
            // invoices give 0/4 to 4/4, and a single invoice gives 0 of 1 to avoid a maximum of 0.
            m_context.setPercent(i, ids.size() > 1 ? ids.size() - 1 : 1);
            // The row is located before sending, and it is unmarked only when the send succeeded
            // and the row was found.
            const bool located = rows.locate(RunKey, Value(ids.at(i)));
            // A refused recipient is logged and the run goes on; a failing transport ends it
            // with its message.
            if (run.send(ids.at(i)) && located)
                rows.setMarked(rows.currentId(), false); // a second run never mails it again
            // Lets the abort button's click reach m_abort between two invoices.
            QCoreApplication::processEvents();
        }
    }, m_context.prompter());
    // Every marked invoice is in the protocol, those the run did not reach as well.
    run.finish(ids, stopped ? QStringLiteral("Der Versand wurde abgebrochen.")
                    : !completed ? QStringLiteral("Der Versand wurde nach einem Fehler beendet.")
                                 : QString());

    // The protocol and the recipients, also after a failure.
    QStringList lines = run.protocol();
    const QDateTime now = QDateTime::currentDateTime();
    // The name carries the date and time to the minute, so two runs in the same minute give the
    // same file name.
    m_context.showText(QStringLiteral("TXT"),
                       QStringLiteral("Sendeprotokoll_") + now.toString(QStringLiteral("yyMMdd_HHmm")) + QStringLiteral(".TXT"),
                       m_context.state().paths.HomeDir, QStringLiteral("Sendeprotokoll"), &lines, true);
    endBatch();
    // The recipient list is printed after every run, including one that failed.
    runGuarded([&] { reports->Print_Mailempfaenger_RE(); }, m_context.prompter());
    // TEMPRE is dropped if it is present, so the next run does not find it.
    if (m_context.tempTables().tableExists(QStringLiteral("TEMPRE")))
        m_context.tempTables().dropTable(QStringLiteral("TEMPRE"));
    // However the run ended, the invoices sent have lost their marks and those not sent keep
    // theirs for the next run.
    QList<qint64> notSent;
    // Invoices that were sent are left out of the marks stored here; all other marked ids,
    // including those never reached, stay marked.
    for (qint64 id : ids)
        if (!run.sentInvoices().contains(id))
            notSent << id;
    // Failing to store the marks is reported, and the list is still refreshed on the invoice that
    // was current before the run.
    UnitOfWork::runReported(m_context.mainDatabase(), [&](db::Transaction& t) { m_marks.store(t, notSent); },
                            m_context.prompter());
    refreshAfterRun(current);
}

// --- Reminders ------------------------------------------------------------------------------------

void TfRechnungen::markForReminder(int level)
{
    // Pending edits must be written and the filter dates must be readable before anything is
    // marked.
    if (!m_frame->ApplyPendingUpdates() || !filterDatesReadable())
        return;
    WaitCursor wait;
    // The first level respects the list's filters (its buttons even while "All" is down), the
    // second takes every invoice due.
    InvoiceListFilter within = filter();
    // Turning off "all" makes the query follow the filter fields even while "All" is down.
    within.all = false;
    const BoundSelect select = invoiceListQuery(within);
    // At member level only the current club's invoices are marked; at club level the fixed value 1
    // is passed.
    const int club = m_level == InvoiceLevel::Member ? m_context.state().pID_VE : 1;
    // All grid marks are cleared before the new ones are set.
    m_frame->CD().clearMarks();
    const QDate today = QDate::currentDate();
    qint64 count = 0;
    ReminderDoubts doubts;
    // The marks and the doubts are read in one transaction; if it fails, the run ends before the
    // grid shows any marks.
    if (!UnitOfWork::runReported(m_context.mainDatabase(), [&](db::Transaction& t) {
            count = m_marks.markDue(t, level, today, club, level == 1 ? &select : nullptr);
            doubts = m_marks.reminderDoubts(t, today);
        }, m_context.prompter()))
        return;
    // Invoices a debit file collected already (or not yet due) are asked about before they stay
    // marked; No keeps the others.
    if (!doubts.empty() && m_context.prompter().askYesNo(doubts.question(QStringLiteral("markieren")), {}, true)
                               != Prompter::Answer::Yes) {
        if (!UnitOfWork::runReported(m_context.mainDatabase(), [&](db::Transaction& t) { m_marks.unmark(t, doubts.all()); },
                                     m_context.prompter()))
            return;
        // The count is lowered by the number of doubted invoices, which assumes that each of them
        // was among those markDue counted.
        count -= doubts.all().size();
    }
    Markiere_SEL();
    m_context.prompter().information(ReminderMarkingSummary(level, count));
}

void TfRechnungen::DruckeMahnungen(int level, LetterOutput output)
{
    TQELR* reports = m_context.reports();
    if (!reports)
        return;
    startBatch();
    // The guard ends the batch and refreshes on every return below, including the early ones after
    // startBatch.
    const auto finish = qScopeGuard([this] {
        endBatch();
        refreshAfterRun(currentId());
    });
    QList<qint64> ids = markedIds();
    if (ids.isEmpty()) {
        m_context.prompter().information(QStringLiteral("Keine zu mahnende Rechnung markiert!"));
        return;
    }
    if (!m_frame->ApplyPendingUpdates())
        return;
    QDate date = QDate::currentDate();
    // Cancelling the date dialog, or entering an invalid date, ends the run before any mark is
    // written.
    if (!m_context.inputDate(QStringLiteral("Mahndatum"), date) || !date.isValid())
        return;
    // The run works on these marks: another seat's marks stay as they are. Marked invoices not
    // yet due at the reminder date or collected by debit already are asked about; No reminds the
    // others.
    ReminderDoubts doubts;
    if (!UnitOfWork::runReported(m_context.mainDatabase(), [&](db::Transaction& t) {
            m_marks.store(t, ids);
            doubts = m_marks.reminderDoubts(t, date);
        }, m_context.prompter()))
        return;
    if (!doubts.empty() && m_context.prompter().askYesNo(doubts.question(QStringLiteral("mahnen")), {}, true)
                               != Prompter::Answer::Yes) {
        for (qint64 id : doubts.all())
            ids.removeAll(id);
        // Once the doubted invoices are removed, the stored marks are the reduced list; if that
        // list is empty the run ends here.
        if (!UnitOfWork::runReported(m_context.mainDatabase(), [&](db::Transaction& t) { m_marks.store(t, ids); },
                                     m_context.prompter()))
            return;
        if (ids.isEmpty()) {
            m_context.prompter().information(QStringLiteral("Keine zu mahnende Rechnung markiert!"));
            return;
        }
    }
    QList<ReminderLetter> letters;
    if (!runGuarded([&] {
            // Planning errors for single invoices are shown through the callback; an exception
            // ends the run.
            letters = planReminderLetters(m_context.mainDatabase(), m_level, level, ids, date,
                                          [this](const QString& message) { m_context.prompter().error(message); });
        }, m_context.prompter()))
        return;
    // The question comes once, at the first letter with a zero fee, and covers every letter; No
    // ends the run before anything is written.
    for (const ReminderLetter& letter : letters)
        if (letter.fee.amount.isZero()) {
            if (m_context.prompter().askYesNo(QStringLiteral("Mahngebühr = 0\nTrotzdem drucken?"), {}, true)
                != Prompter::Answer::Yes)
                return;
            break;
        }

    // The letters are printed together at the end, after each recipient's fee and dates were
    // written with the letter: the printer is chosen before anything is written, so that a
    // cancelled choice leaves every invoice as it was.
    if (output == LetterOutput::Print && !reports->ChoosePrinter())
        return;

    LetterQuestions questions;
    questions.chooseForm = [this](int id, const QString& kind) { return Choose_Formular(m_context.pickers(), id, kind, this); };
    ReminderPrinter printer(*reports, m_context.mainDatabase(), m_context.settings(), questions);
    // A failed read keeps the printer's default letterhead setting.
    try {
        printer.letterhead = m_context.settings().readBool(QStringLiteral("QEL"), QStringLiteral("OHNEREKOPF"));
    } catch (const Error&) {
    }
    // With collect on and the prepared pages cleared, every letter is added to one prepared
    // report, which is shown or printed after the loop.
    printer.collect = true;
    printer.startRun(output, output == LetterOutput::File ? reports->PDF_Path : QString());
    reports->frxReport().preparedPages().clear();
    QStringList notes;
    for (int i = 0; i < letters.size(); ++i) {
        m_context.setPercent(i, letters.size());
        QCoreApplication::processEvents();
        const ReminderLetter& letter = letters.at(i);
        const qsizetype notesBefore = printer.notes().size();
        // The page count before this recipient marks where its pages start, so they can be cut off
        // if its transaction fails.
        const int pagesBefore = reports->frxReport().preparedPages().pageCount();
        // Fee, dates and letter of one recipient stand or fall together.
        bool made = false;
        try {
            // Fee, dates and letter of one recipient share one transaction; Abort rolls it back
            // when no letter was made, and that is not reported as an error.
            UnitOfWork::run(m_context.mainDatabase(), [&](db::Transaction& t) {
                remindRecipient(t, m_context.tempTables(), m_level, level, date, letter);
                made = m_level == InvoiceLevel::Club
                           ? printer.Print_VB_MahnListe(level, date, letter.formName)
                           : printer.Print_VE_MahnListe(level, date, letter.formName, letter.senderClub);
                if (!made)
                    throw Abort(); // nothing of this recipient is kept
            });
        } catch (const Abort&) {
        } catch (const std::exception& e) {
            // The letter was made but not its fee and dates: its pages go again.
            reports->frxReport().preparedPages().pages.resize(size_t(pagesBefore));
            made = false;
            notes << userMessage(e);
        }
        // The temporary table is closed after each recipient, whether or not the letter was made.
        m_context.tempTables().ATAB().close();
        // A note is added only when the printer added none for this recipient, so a failure is
        // reported once.
        if (!made && printer.notes().size() == notesBefore)
            notes << QStringLiteral("Mahnung an Empfänger %1 nicht erstellt").arg(letter.recipient);
        // Abort is checked only between recipients, so one recipient is never left half done.
        if (m_abort)
            break;
    }
    m_context.setPercent(0, 0);
    if (!reports->frxReport().preparedPages().isEmpty()) {
        // For file output, nothing more is done here with the collected pages.
        if (output == LetterOutput::Preview)
            runGuarded([&] { reports->ShowPreparedReport(); }, m_context.prompter());
        else if (output == LetterOutput::Print) {
            bool printed = false;
            runGuarded([&] { printed = reports->PrintPreparedReport(false); }, m_context.prompter());
            if (!printed)
                notes << QStringLiteral("Die Mahnungen konnten nicht gedruckt werden; Mahngebühren und Mahndaten sind "
                                        "eingetragen. Ein neuer Lauf dieser Mahnstufe druckt sie ohne eine zweite Gebühr.");
        }
    }
    // The pages are cleared in every case, so the next report starts empty.
    reports->frxReport().preparedPages().clear();
    // The printer's notes come first, then the notes of this run.
    notes = printer.notes() + notes;
    if (!notes.isEmpty())
        m_context.prompter().warning(QStringLiteral("Bei den Mahnungen ist aufgefallen:\n") + notes.join(u'\n'));
}

void TfRechnungen::remindersAsPdf(int level)
{
    TQELR* reports = m_context.reports();
    if (!reports)
        return;
    const QString folder = chooseFolder(withDelimiter(m_context.exportDir()));
    if (folder.isEmpty())
        return;
    reports->PDF_Path = folder;
    reports->Sammeldruck = false;
    DruckeMahnungen(level, LetterOutput::File);
    m_context.prompter().information(QStringLiteral("Die exportierten Dateien befinden sich im Verzeichnis: ") + reports->PDF_Path);
}

// --- Evaluations ----------------------------------------------------------------------------------

namespace {

// Shows TEMP in the report with the list's year.
void showYearReport(TQELR& reports, TADBs& temp, const QString& name, int year)
{
    // The report reads the table named TEMP; the guard closes it on every return, including a
    // failed load.
    temp.ATAB().setTableName(QStringLiteral("TEMP"));
    const auto closed = qScopeGuard([&temp] { temp.ATAB().close(); });
    if (!reports.Load_Report(name))
        return;
    // The report's sgJahr field gets the list's year as text.
    reports.SetMemoText(QStringLiteral("sgJahr"), QString::number(year));
    reports.ShowReport();
}

} // namespace

void TfRechnungen::printOpenInvoices()
{
    TQELR* reports = m_context.reports();
    if (!reports)
        return;
    runGuarded([&] {
        WaitCursor wait;
        // At member level the current club is passed; at club level 0 is passed.
        const int club = m_level == InvoiceLevel::Member ? m_context.state().pID_VE : 0;
        // A count of 0 leaves only the lambda, so no report is loaded.
        if (BuildOpenInvoiceList(m_context.mainDatabase(), m_context.tempTables(), m_level, m_year->value(), club) == 0) {
            m_context.prompter().information(QStringLiteral("Nichts gefunden"));
            return;
        }
        showYearReport(*reports, m_context.tempTables(),
                       m_level == InvoiceLevel::Club ? QStringLiteral("OFFENE_RECHNUNGEN_VB") : QStringLiteral("OFFENE_RECHNUNGEN_VE"),
                       m_year->value());
    }, m_context.prompter());
}

void TfRechnungen::printYearOverview()
{
    TQELR* reports = m_context.reports();
    TDMBu* books = m_context.bookkeeping();
    // The bookkeeping module must exist and its connection must succeed, or nothing is built.
    if (!reports || !books || !m_context.connectBookkeeping())
        return;
    runGuarded([&] {
        WaitCursor wait;
        // Builds the year overview from the main database and the bookkeeping data into the
        // temporary tables; the report then reads TEMP.
        BuildYearOverview(m_context.mainDatabase(), books->FB(), m_context.tempTables(), m_level, m_year->value());
        showYearReport(*reports, m_context.tempTables(),
                       m_level == InvoiceLevel::Club ? QStringLiteral("JAHRESBERICHT_GESAMT_VB")
                                                     : QStringLiteral("JAHRESBERICHT_GESAMT_VE"),
                       m_year->value());
    }, m_context.prompter());
}

void TfRechnungen::printYearOverviewPerRecipient(char order)
{
    TQELR* reports = m_context.reports();
    TDMBu* books = m_context.bookkeeping();
    if (!reports || !books || !m_context.connectBookkeeping())
        return;
    runGuarded([&] {
        WaitCursor wait;
        // A current club id of 0 or less is passed as -1; order goes to the builder unchanged.
        const int club = m_context.state().pID_VE > 0 ? m_context.state().pID_VE : -1;
        BuildYearOverviewPerRecipient(m_context.mainDatabase(), books->FB(), m_context.tempTables(), m_level,
                                      m_year->value(), club, order);
        showYearReport(*reports, m_context.tempTables(),
                       m_level == InvoiceLevel::Club ? QStringLiteral("JAHRESUEBERSICHT_VE") : QStringLiteral("JAHRESUEBERSICHT_MG"),
                       m_year->value());
    }, m_context.prompter());
}

} // namespace qel
