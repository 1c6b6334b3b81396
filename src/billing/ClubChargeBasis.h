#pragma once

#include "foundation/sql/BoundSelect.h"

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
    // Not empty when the club has no basis of the year: its rows were left as they were.
    QString skipped;
};

// The club step in the caller's transaction: the club's missing standard rows of the year
// (P_SET_VE_STANDARDSOLL), then quantity and unit price of each of its rows whose cost type is
// in `costTypes`, from the basis. Invoiced rows keep their values. qel::Error for club 0.
// A club that reported no basis for the year is skipped (its rows keep what was entered,
// instead of being set to 0), with "Keine Abrechnungsgrundlage für <club> im Jahr <year>" in
// `skipped`; an empty value of a basis that is there counts as 0.
BasisStepResult ApplyClubBasis(db::Transaction& transaction, int idVe, int year, const QList<int>& costTypes,
                               const BasisStep& step);

// "Keine Abrechnungsgrundlage für " + club + " im Jahr " + year.
QString NoBasisMessage(const QString& club, int year);

// --- The basis as the clubs report it ------------------------------------------------------

// One club's basis of the year (none or one row), for editing (base table T_VE_ABR_BASIS).
BoundSelect ClubBasisQuery(int idVe, int year);
// Every club's basis of the year with the club's number and name, in club-number order.
BoundSelect AllClubsBasisQuery(int year);
// The clubs without a basis of the year (ID_VE, VNR, VEREIN), for choosing one to add.
BoundSelect ClubsWithoutBasisQuery(int year);
// Whether the club has a basis of the year.
bool HasClubBasis(db::Transaction& transaction, int idVe, int year);
// Adds the club's basis of the year with every value 0, to be filled in. qel::Error when the
// club has one already.
void AddClubBasis(db::Transaction& transaction, int idVe, int year);

// The clubs a run over all clubs works, in key order.
QList<int> AllClubKeys(db::Database& database);

} // namespace qel
