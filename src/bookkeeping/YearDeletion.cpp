#include "bookkeeping/YearDeletion.h"

#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

namespace qel {

void AllowDeletingBookkeepingYears(db::Transaction& transaction)
{
    db::Statement allow(transaction, QStringLiteral("select rdb$set_context('USER_TRANSACTION', 'QEL_FIBU_JAHRE_LOESCHEN', '1') "
                                                    "from rdb$database"));
    db::ResultSet rows = allow.open();
    rows.next();
    rows.close();
}

} // namespace qel
