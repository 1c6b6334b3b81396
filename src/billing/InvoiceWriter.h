#pragma once

#include "billing/InvoiceLevel.h"
#include "billing/InvoiceNumber.h"
#include "billing/InvoiceRunPlan.h"
#include "foundation/core/Money.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace qel {

namespace db { class Database; }
class TStorage;

// Why an invoice was not written.
enum class InvoiceFailure {
    None,
    Number,   // the recipient's last invoice number is broken ("Letzte Rechnungsnr. fehlerhaft!")
    Header,   // the header could not be written ("Rechnung ... konnte nicht angelegt werden")
    Position, // a charge was refused as a position ("Position ... konnte nicht angelegt werden")
    Database, // the database reported an error
};

// What writing one invoice for one recipient gave.
struct InvoiceResult {
    enum class Outcome {
        Written,          // number, header, positions, marks and totals committed together
        NothingToInvoice, // no charge to bill: no number drawn, no header (carry-overs are marked)
        Failed,           // rolled back whole: nothing of this invoice stays
    };
    Outcome outcome = Outcome::NothingToInvoice;
    int recipient = 0; // ID_MG or ID_VE
    int idRe = 0;
    QString renr;
    int positions = 0;
    Money total;                   // SUMME of the invoice
    QList<qint64> alreadyInvoiced; // charges offered with an amount and a number: not billed again
    int carriedOver = 0;           // work hours marked "Umbuchung"
    int zeroAmount = 0;            // open charges of amount 0,00 left out (no work hours)
    InvoiceFailure failure = InvoiceFailure::None;
    QString message; // the German text for the user when the invoice failed

    bool written() const { return outcome == Outcome::Written; }
};

// What a run over many recipients gave, one result per recipient worked.
struct InvoiceRunResult {
    InvoiceLevel level = InvoiceLevel::Member;
    QList<InvoiceResult> results;
    int recipients = 0;   // recipients the run had to work
    bool cancelled = false; // the caller cancelled between recipients
    bool stopped = false;   // a failure stopped the run (the last result says which)

    int invoices() const;
    int positions() const;
    QList<const InvoiceResult*> failures() const;
    // The open charges left out for an amount of 0,00.
    int zeroAmountCharges() const;
    // A closing message: how many invoices and positions were written, how many charges of
    // 0,00 were left out and where their amounts come from, who failed, and whether the run
    // was stopped or cancelled.
    QString summary() const;
};

// "1 Position", "3 Positionen": the count of positions in the run's and the commands' messages.
QString PositionsText(int count);

// Called with the total first, after each recipient with the recipients done, and at least
// every fifth of a second while the run reads; return false to cancel (the run stops after the
// current recipient, every invoice written stays complete).
using InvoiceProgress = std::function<bool(int done, int total)>;

// Whether a failure of one recipient stops a run over many, as the forms' runs do: a header or
// position failure stops them; a broken last number stops only that recipient's invoice; a
// database error stops them except in the club form's run over all open charges, which goes on
// with the next member.
bool FailureStopsRun(InvoiceLevel level, ChargeScope scope, InvoiceFailure failure);

// Writes invoices from open target charges: the invoice runs of the club form (its members) and
// of the federation form (its clubs), and the invoice commands of the member form and the club
// form (charges into a new or an existing invoice, an empty invoice).
//
// An invoice is written whole or not at all: the number is drawn in the transaction that saves
// it (another seat that drew the same number makes this one take the next), then the header,
// the work-hour marks, the positions and the totals. A failure rolls that invoice back whole
// and is reported in its result. A charge is billed at most once: the position procedure
// refuses a charge that carries another number, also one another seat took meanwhile.
//
// A single invoice has a transaction of its own. A run over many recipients reads every open
// charge of its recipients at once and writes its invoices in transactions of a fraction of a
// second each, every invoice behind a savepoint of its own: a failing invoice is rolled back
// to its savepoint alone, an invoice never spans two transactions, and a cancel commits the
// invoices written so far. (Committing each invoice alone costs several times what writing it
// does.) While a commit writes, the run goes on reporting its progress. An invoice that meets a
// row another seat holds commits what the run has written, waits a moment and is planned anew
// from the charges as they are then.
//
// The numbers follow the settings (RENR_MIT_MANDNR: the member or club number instead of the
// key), read here so that every run and command numbers alike. Every new invoice carries the
// year it bills as its billing year (ABR_JAHR): the run's year, also where it bills open
// charges of earlier years, and for the forms' commands the year of the charges they show.
//
// Charges half computed (a charge run cut off, or one going on at another seat) are invoiced
// by none of them: the runs and the commands refuse with the run's message (qel::Error).
//
// Nothing here shows a message or asks a question; the windows show the results.
class InvoiceWriter {
public:
    InvoiceWriter(db::Database& database, const TStorage& settings);

    // Club form: one invoice per member of the club that is not archived, for the member's open
    // charges of the year (or up to the year). Members in key order. Refused (qel::Error) while
    // the club's charges of those years are half computed (CheckChargesComputedWhole); the same
    // holds for the federation's run over its clubs.
    InvoiceRunResult invoiceMembers(int idVe, int year, ChargeScope scope, const QDate& date,
                                    const InvoiceProgress& progress = {});

    // Federation form: one invoice per club for its open charges towards the federation.
    InvoiceRunResult invoiceClubs(int year, ChargeScope scope, const QDate& date,
                                  const InvoiceProgress& progress = {});

    // Member form and club form: the given charges (ID_SOLL, in the order given, e.g. the
    // marked or the shown rows) of one recipient into a new invoice of that date. Charges that
    // are not open are not billed again; those with an amount are listed in alreadyInvoiced.
    // `year` is the year the invoice bills, the year of the charges the form shows (0: the year
    // of `date`). Refused (qel::Error) while a club and year of the open ones among them are
    // half computed (CheckChargesComputedWhole).
    InvoiceResult invoiceCharges(InvoiceLevel level, int recipient, const QList<qint64>& charges, const QDate& date,
                                 int year = 0);

    // The same into an existing invoice (ID_RE); its totals are computed anew. Refused alike.
    InvoiceResult addToInvoice(InvoiceLevel level, int idRe, const QList<qint64>& charges);

    // An invoice without positions that the user asked for on purpose.
    InvoiceResult writeEmptyInvoice(InvoiceLevel level, int recipient, const QDate& date, int year = 0);

private:
    InvoiceRunResult run(const InvoiceRunScope& scope, const QDate& date, const InvoiceProgress& progress);

    db::Database& m_db;
    InvoiceNumbering m_numbering;
};

} // namespace qel
