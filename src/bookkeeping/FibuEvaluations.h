#pragma once

#include "bookkeeping/EalDefinitions.h"
#include "bookkeeping/Period.h"
#include "foundation/core/Error.h"
#include "foundation/core/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace qel {

namespace db { class Database; }
class TADBs;

// The rows of the bookkeeping evaluations in the temporary table TEMP. Dates, accounts and
// years reach the bookkeeping database as bound parameters; every amount is exact.

// Where the names of paid invoices come from: the main database's club or federation invoices.
struct InvoiceSource {
    db::Database& main;
    bool federation = false;
};

// The journal of the period (BUCHUNGSLISTE_K2) in `order`: column names of the journal,
// others are ignored; none gives date and voucher order.
void FillJournal(TADBs& temp, db::Database& fibu, const Period& period, const QString& neutralAccount,
                 const QStringList& order = {});
// The journal summed per voucher ("Belegsumme"): a voucher with one booking in the year keeps
// its text, a payment shows the name and number of its invoice.
void FillCompressedJournal(TADBs& temp, db::Database& fibu, const InvoiceSource& invoices, const Period& period,
                           const QString& neutralAccount);

// Accounts used in the year (booked, or with an opening balance): opening balances (TYP 0,
// "Anfangsbestände"), movements (1, "Umsätze") and closing balances (2, "Endbestände").
void FillShortAnnualReport(TADBs& temp, db::Database& fibu, int year);

// Every account with an opening balance or a booking in the year up to the period's end:
// ANFSTAND at the start of the period (the year's opening balance from 1 January), UMSATZ
// within it, SALDO at its end.
void FillTrialBalance(TADBs& temp, db::Database& fibu, const Period& period);

// A comparison definition that is empty or whose positions have no accounts: a note to the
// user about the definition, not a failure of the program.
class EalDefinitionError : public Error {
public:
    using Error::Error;
};

// The income/expense comparison up to the cut-off date: income and expense positions of each
// area side by side. `paired` is the older form: positions without accounts and expense
// positions without an income position of the same number drop out. A broken definition
// throws EalDefinitionError with its message; accounts whose movements could not be read count 0 and are
// returned with their messages.
QStringList FillComparison(TADBs& temp, db::Database& fibu, EalList list, bool paired, const QDate& cutoff);

// Asset (GRUPPE 1), 0800 to 0899 (2) and money accounts (3) with a balance in the period.
void FillAssetValues(TADBs& temp, db::Database& fibu, int year, const Period& period);

struct SurplusSums {
    Money income;   // SumE
    Money expense;  // SumA
};
// Income and expense accounts with their bookings of the period summed; the sums of the
// shown cent amounts.
SurplusSums FillSurplus(TADBs& temp, db::Database& fibu, const Period& period);
// Accounts 2000 to 9999 with a balance in the period.
void FillSurplus2(TADBs& temp, db::Database& fibu, int year, const Period& period);

// The bookings of one account in the period; with `voucherSums` summed per voucher
// ("Belegsumme"; a voucher with one booking keeps its text, a payment shows its invoice, an
// incoming invoice of the prefix `incomingPrefix` with one booking in `voucherYear` its
// text), ordered by date when `byDate`, else by voucher.
struct StatementChoice {
    bool voucherSums = false;
    bool byDate = false;
    QString incomingPrefix;   // setting KER
    int voucherYear = 0;      // the year vouchers are looked up in
};
void FillStatement(TADBs& temp, db::Database& fibu, const InvoiceSource& invoices, const QString& account,
                   const Period& period, const StatementChoice& choice);

// The cash book rows of the period, and the balance it opens with: the year's opening balance
// when the period starts on 1 January, else the balance at the end of the day before.
void FillCashBook(TADBs& temp, db::Database& fibu, const QString& account, const Period& period);
Money CashBookOpening(db::Database& fibu, const QString& account, const QDate& from);

} // namespace qel
