#pragma once

#include "exchange/sheetimport/ImportKind.h"
#include "exchange/sheets/SheetData.h"
#include "foundation/db/Transaction.h"

#include <QString>
#include <exception>
#include <functional>

namespace qel::exchange {

// What a run tells while it goes: every line of the memo, and the rows done.
struct ImportProgress {
    std::function<void(const QString&)> memo;
    std::function<void(int done, int total)> step;
};

struct ImportResult {
    int sent = 0;     // rows sent to the database and stored (or found stored already)
    int failed = 0;   // rows listed as not imported
    int notSent = 0;  // rows the rules leave out (readings without a new value, 0 hours)
};

// A failure's reason as a line of the memo and the protocol tells it: the German text without
// the database's own technical detail, on one line.
QString failureReason(const std::exception& failure);

// The columns the kind needs that the file lacks: "Spalte X fehlt in der Datei" for the first.
// Throws Error before any row is sent.
void checkImportColumns(ImportKind kind, const SheetData& data);

// The club a members file belongs to, from its first row: by club number (VNR), else by the
// row's ID_VE. Throws Error with the message that ends the import.
int findMemberClub(db::Transaction& transaction, const SheetData& data);
// The short name of a club, for the question before members are archived.
QString importClubName(db::Transaction& transaction, int club);

// Imports the members of one club in the caller's transaction. With `archiveMissing`, every
// member of the club is archived first, each imported row makes its member active again, and
// the plots of the members the file did not contain are freed. A row that cannot be read or
// stored is rolled back to its own savepoint, listed, and the run goes on; its member is in the
// file all the same and keeps its archive flag and its plot. A failure of the
// archive or freeing step throws (the caller rolls the whole run back).
// The club's members whose mandate reference a SEPA file would refuse are listed in the memo
// (their references stay as imported).
ImportResult importMembers(db::Transaction& transaction, const SheetData& data, int club, bool archiveMissing,
                           const ImportProgress& progress);

// Imports the rows of every other kind in the caller's transaction. Clubs and land parcels:
// a failing row is rolled back to its savepoint, listed, and the run goes on. After clubs, the
// clubs whose mandate reference a SEPA file would refuse are listed in the memo. Plots, meters,
// readings and work hours: the first failing row throws Error naming row and column, and the
// caller rolls the whole run back.
ImportResult importSheetRows(db::Transaction& transaction, ImportKind kind, const SheetData& data,
                             const ImportProgress& progress);

} // namespace qel::exchange
