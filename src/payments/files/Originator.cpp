/*
 * Reads the bank details and address that a bank file is made out for, either from T_VERBAND in
 * the federation edition or from the T_VEREINE row whose ID_VE is idVe. Without federation and
 * with idVe of 0 or less it runs no query and returns found false. The federation query has no
 * filter, so the first row by ID_VB is used.
 */
#include "payments/files/Originator.h"

#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

namespace qel {

Originator ReadOriginator(db::Transaction& transaction, bool federation, int idVe)
{
    Originator own;
    if (!federation && idVe <= 0)
        return own;
    const QString sql = federation
        ? QStringLiteral("select NAME, BLZ1, KTO1, BIC1, IBAN1, GLAEUBIGER_ID, BANK1, STRASSE, PLZ, ORT from T_VERBAND "
                         "order by ID_VB")
        : QStringLiteral("select VEREIN, BLZ, KTO, BIC, IBAN, GLAEUBIGER_ID, BANK, STRASSE, PLZ, ORT from T_VEREINE "
                         "where ID_VE = ?");
    db::Statement select(transaction, sql);
    db::ResultSet rows = federation ? select.open() : select.open({idVe});
    if (!rows.next())
        return own;
    // Removes only the blank character, so an IBAN typed in groups of four becomes one run; names
    // and address fields are trimmed only at their ends.
    const auto compact = [&rows](int column) { return rows.value(column).toString().remove(u' '); };
    own.name = rows.value(0).toString().trimmed();
    own.blz = compact(1);
    own.kto = compact(2);
    own.bic = compact(3);
    own.iban = compact(4);
    own.creditorId = compact(5);
    own.bank = rows.value(6).toString().trimmed();
    own.strasse = rows.value(7).toString().trimmed();
    own.plz = rows.value(8).toString().trimmed();
    own.ort = rows.value(9).toString().trimmed();
    own.found = true;
    return own;
}

} // namespace qel
