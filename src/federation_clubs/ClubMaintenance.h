#pragma once

#include "foundation/core/Money.h"
#include "foundation/db/Statement.h"

#include <QDate>
#include <QString>

namespace qel {

namespace db { class Database; class Transaction; }

// The club list's updates over all clubs and the club charge setters; each runs in the
// caller's transaction (or, for the setters, a transaction of its own).

// Lets the table's write logic run once for every club ("Update (Konsolidierung)").
void ConsolidateClubs(db::Transaction& transaction);
// Every club's mandate reference becomes its club number.
void SetMandateReferencesFromVnr(db::Transaction& transaction);
// Every club's invoice recipient is taken from its board (P_VE_COMPLETE_REMPF).
void CompleteInvoiceRecipients(db::Transaction& transaction);
// Every club but `idVe` gets the SEPA date (an invalid date clears it); a date after today is
// refused (qel::Error).
void SetSepaDateOfOtherClubs(db::Transaction& transaction, int idVe, const QDate& date);

// A call of a club charge setter: the statement with its values, and the same statement as
// text with the values written in (what the error message shows).
struct ClubChargeCall {
    QString sql;
    db::Params params;
    QString shownSql;
};
// The unit price of the club's target charge of that year and cost type
// (P_SET_VE_SOLL_EBETRAG), and its quantity (P_SET_VE_SOLL_BMENGE).
ClubChargeCall ClubChargePriceCall(int idVe, int idKa, int year, const QString& detail, const QDate& date,
                                   Money price);
ClubChargeCall ClubChargeQuantityCall(int idVe, int idKa, int year, const QString& detail, const QDate& date,
                                      double quantity);
// Runs the call in a transaction of its own; errors propagate.
void RunClubChargeCall(db::Database& database, const ClubChargeCall& call);

} // namespace qel
