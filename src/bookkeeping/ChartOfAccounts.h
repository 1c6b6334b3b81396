#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qel {

namespace db { class Transaction; }

// The edition's templates a year's chart comes from: "VB" (federation) or "VE" (club).
QString ChartEdition(bool federation);

// Fills the year's accounts, then its groups, from the edition's templates: unbooked accounts
// are set back to the template, booked ones stay as they are.
void CreateChartForYear(db::Transaction& transaction, const QString& edition, int year);
void CreateGroupsForYear(db::Transaction& transaction, const QString& edition, int year);

// Copies the groups and accounts of `oldYear` into `newYear` in the caller's transaction:
// money and asset accounts open with their balance at 31 December of the old year, income and
// expense accounts with 0. Accounts of the new year keep their bookings; their balance follows
// from the new opening balance. Running it again carries a corrected balance. A failing row
// throws "Übernahmefehler bei …" (the caller rolls the copy back whole); a target year that is
// not after `oldYear`, or that is locked for `client`, is refused before anything is written.
void CloneKONTEN_Jahr(db::Transaction& transaction, int client, int oldYear, int newYear);

// A lessor or club a ledger account is created for.
struct LedgerOwner {
    QString number;  // VPNR or VNR; the account takes its first four characters
    QString name;
    QString town;
};

// Creates one ledger account per owner in the year (lessors: expense accounts, clubs: income
// accounts). A number that exists already is left as it is; the returned lines name each
// owner that got no account.
QStringList CreateLedgerAccounts(db::Transaction& transaction, const QList<LedgerOwner>& owners, int year,
                                 const QString& kind);

// The number a ledger account gets for an owner's number.
QString LedgerAccountNumber(const QString& ownerNumber);

// True when the account has bookings or batch rows in the year.
bool AccountIsBooked(db::Transaction& transaction, const QString& account, int year);

} // namespace qel
