#pragma once

#include "billing/InvoiceLetterRules.h"
#include "billing/LetterParts.h"
#include "foundation/core/Money.h"

#include "foundation/db/Transaction.h"

#include <QDate>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace qel {

namespace db { class Database; }
class TQELR;
class TStorage;

// What became of one invoice of a batch.
enum class InvoicePrintResult {
    Printed, // prepared (and printed or filed), print date, target and state written
    Skipped, // nothing printed and the invoice unchanged; the batch goes on
    Stop,    // the user cancelled the form choice or the print date: the batch ends here
};

// The closing line of a run that left the payment code out of `count` direct-debit invoices
// ("Bei 3 Lastschrift-Rechnungen wurde kein Zahlungscode gedruckt."); empty for none.
QString DebitWithoutCodeText(int count);

// The invoice print (club to member, federation to club) over the report module: form set,
// sender, recipient with salutation, positions, payment text and payment code, then the
// output of the batch's mode. The invoice header gets its print date (a reprint keeps it),
// payment target and state in one transaction after its pages were made; a draft becomes
// open, a paid, cancelled or reset invoice keeps its state. Whatever went wrong or was left
// out (a missing form set, no payment code, a definition that does not load) is collected
// in notes(), one line per invoice, for the message at the end of the run.
//
// A batch: construct, startBatch(), then one call per invoice in the user's order; stop at
// Stop; afterwards the collected preview is TQELR::ShowPreparedReport() (mode Preview).
class InvoicePrinter {
public:
    // While one lives, the invoices' print dates, targets and states are written in shared
    // transactions, each committed once `maxAge` has passed since it began, before the printer
    // asks the user anything, and when the group ends, instead of a commit for each invoice (a
    // commit waits for its pages on disk). A commit that fails takes back the pages and files
    // of the invoices it held and notes them. End it before the collected pages are shown.
    class GroupedWriteBack {
    public:
        explicit GroupedWriteBack(InvoicePrinter& printer, std::chrono::milliseconds maxAge = std::chrono::milliseconds(250))
            : m_printer(printer)
        {
            m_printer.m_groupMaxAge = maxAge;
            m_printer.m_grouped = true;
        }
        ~GroupedWriteBack()
        {
            m_printer.m_grouped = false;
            m_printer.commitWriteBack();
        }
        // Commits what the group holds so far, before the caller waits for the user.
        void commitNow() { m_printer.commitWriteBack(); }
        GroupedWriteBack(const GroupedWriteBack&) = delete;
        GroupedWriteBack& operator=(const GroupedWriteBack&) = delete;

    private:
        InvoicePrinter& m_printer;
    };

    InvoicePrinter(TQELR& reports, db::Database& database, TStorage& settings, LetterQuestions questions);

    // Before the first invoice: no print date yet, a new collection (collected as one
    // "Sammelreport" from three invoices on), and the folder of the PDF files (mode File;
    // empty: the export folder).
    void startBatch(LetterOutput output, int count, const QString& pdfFolder = {});

    bool letterhead = false; // OHNEREKOPF: pre-printed paper, no sender, logo or page footer
    bool duplex = false;     // each invoice padded to an even page count

    // `formName` is the batch's invoice form (ReFormular); empty: the form chooser asks,
    // and the choice is kept for the rest of the batch. OK without a name chooses the standard
    // invoice ("VE_RECHNUNG", "VB_RECHNUNG"; its form data are noted missing).
    InvoicePrintResult Print_VE_Rechnung(qint64 idRe, int idVe, QString& formName);
    InvoicePrintResult Print_VB_Rechnung(qint64 idRe, QString& formName);

    const QStringList& notes() const { return m_notes; }
    int printedCount() const { return m_printed; }
    // Invoices printed without their payment code because they are collected by direct debit
    // (only counted while the code is switched on).
    int debitWithoutCodeCount() const { return m_debitWithoutCode; }
    // The PDF files written (mode File).
    const QStringList& files() const { return m_files; }

private:
    struct Letter;
    // A printed invoice whose write-back waits for its group's commit.
    struct Pending {
        QString renr;
        QString file;    // mode File: its file
        int pagesBefore; // collected: the pages before its own
        bool debitWithoutCode;
    };
    InvoicePrintResult guarded(qint64 idRe, const std::function<InvoicePrintResult()>& print);
    InvoicePrintResult printClubInvoice(qint64 idRe, int idVe, QString& formName);
    InvoicePrintResult printFederationInvoice(qint64 idRe, QString& formName);
    // The payment code of the invoice: what is still open of its positions, none for a direct debit.
    void placeInvoiceCode(Letter& letter, const QString& paymentKind, const InvoiceSums& sums, GiroCodeInput code);
    InvoicePrintResult finish(Letter& letter);
    // Writes the invoice's print date, target and state in the write-back transaction.
    void writeBack(const Letter& letter);
    // Commits the pending write-backs; false when that failed and they were taken back.
    bool commitWriteBack();
    // The print date of a letter, asked once per batch; the form chooser, for a print given no
    // form. Both commit the pending write-backs before they ask.
    QDate printDateFor(const QDate& stored, bool& cancelled);
    std::optional<QString> chooseForm(int id, const QString& standard);
    void note(const QString& renr, const QString& text);

    TQELR& m_reports;
    db::Database& m_db;
    LetterSettings m_letterSettings;
    LetterQuestions m_questions;
    LetterOutput m_output = LetterOutput::Preview;
    bool m_firstPrint = true;
    QStringList m_notes;
    QStringList m_files;
    int m_printed = 0;
    int m_debitWithoutCode = 0;
    bool m_grouped = false;
    std::chrono::milliseconds m_groupMaxAge{0};
    std::optional<db::Transaction> m_writeBack;
    QElapsedTimer m_writeBackAge;
    std::vector<Pending> m_pending;
};

} // namespace qel
