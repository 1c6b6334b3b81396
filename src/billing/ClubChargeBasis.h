#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace qel {

namespace db { class Database; class Transaction; }

// The club charges towards the federation taken from the billing basis a club reports
// (T_VE_ABR_BASIS): quantities and unit prices of the program-computed cost types.

// A cost type the dialog offers: level "V", computed by the program (TYP "P").
struct BasisCostType {
    int idKa = 0;
    QString text;
};
QList<BasisCostType> BasisCostTypes(db::Database& database);

struct BasisStep {
    QDate date;             // the date written into the rows
    bool quantity = true;   // "Bezugsmengen"
    bool price = true;      // "Kostensätze zum:"
};

// What one club gave.
struct BasisStepResult {
    int rowsSet = 0;
    QStringList errors; // German messages (a lease row without a land parcel in DETAIL)
};

// The club step in the caller's transaction: the club's missing standard rows of the year
// (P_SET_VE_STANDARDSOLL), then quantity and unit price of each of its rows whose cost type is
// in `costTypes`, from the basis. Invoiced rows keep their values. qel::Error for club 0.
BasisStepResult ApplyClubBasis(db::Transaction& transaction, int idVe, int year, const QList<int>& costTypes,
                               const BasisStep& step);

// The clubs a run over all clubs works, in key order.
QList<int> AllClubKeys(db::Database& database);

} // namespace qel
