#include "bookkeeping/YearDeletion.h"

#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

namespace qel {

namespace {

// The lock procedure (P_F_SPERRE_FREI) reads these marks of the writing transaction.
void markTransaction(db::Transaction& transaction, const QString& mark)
{
    db::Statement allow(transaction, QStringLiteral("select rdb$set_context('USER_TRANSACTION', ?, '1') from rdb$database"));
    db::ResultSet rows = allow.open({mark});
    rows.next();
    rows.close();
}

} // namespace

void AllowDeletingBookkeepingYears(db::Transaction& transaction)
{
    markTransaction(transaction, QStringLiteral("QEL_FIBU_JAHRE_LOESCHEN"));
}

void AllowReplacingWholeBooks(db::Transaction& transaction)
{
    markTransaction(transaction, QStringLiteral("QEL_FIBU_BUECHER_ERSETZEN"));
}

} // namespace qel
