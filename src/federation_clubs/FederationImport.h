#pragma once

#include <QString>

#include <vector>

namespace qel {

struct MdbTable;
namespace db {
class Transaction;
}

// The federations table's import from the table "Tabelle_Verbände" of the garden-house
// insurance database, and its emptying. The federation row 1 (the federation the program
// works as, with its bank data, creditor id and forms) is never removed or replaced.

inline const QString kFederationSourceTable = QStringLiteral("Tabelle_Verbände");

// One federation of the source, in the columns it fills.
struct FederationRow {
    QString vbnr;            // "VerbandsNr"
    QString name;            // "Verbandsname"
    QString street;          // "Straße"
    QString postcode;        // "PLZ"
    QString place;           // "Wohnort"
    QString contact;         // "PAZeile2"
    QString federation;      // "PAZeile1"
};

// The rows of the source table; qel::Error naming the missing columns when it lacks any.
std::vector<FederationRow> FederationRowsFromSource(const MdbTable& source);

struct FederationImportResult {
    int added = 0;
    bool ownUpdated = false;  // a source row carried row 1's federation number
};

// Removes every federation but row 1, then writes the rows: a row whose federation number is
// row 1's updates the seven imported columns of row 1, the others are added with keys from
// P_GETNEXT_ID_VB. All in the caller's transaction.
FederationImportResult ImportFederations(db::Transaction& transaction, const std::vector<FederationRow>& rows);

// "Leeren": removes every federation but row 1. Returns the rows removed.
int ClearFederations(db::Transaction& transaction);

} // namespace qel
