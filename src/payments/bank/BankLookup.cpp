#include "payments/bank/BankLookup.h"

#include "foundation/sql/SqlHelpers.h"

namespace qel {

namespace {

// No bank code is longer than an IBAN; the cast keeps a longer typed text from failing
// against the width of the column instead of simply finding nothing.
constexpr int kLongestCode = 34;

QString bankColumn(db::Database& database, const QString& column, const QString& sql, const QString& bankCode)
{
    const QString code = QString(bankCode).remove(QLatin1Char(' '));
    if (code.size() > kLongestCode)
        return {};
    return GetIBSQLResult(database, column, sql, {code}).toString();
}

} // namespace

QString GetBanknameFromBLZ(db::Database& database, const QString& bankCode)
{
    return bankColumn(database, QStringLiteral("KURZBEZ"),
                      QStringLiteral("select first 1 KURZBEZ from T_BANKEN where BLZ = cast(? as varchar(34))"), bankCode);
}

QString GetBICFromBLZ(db::Database& database, const QString& bankCode)
{
    return bankColumn(database, QStringLiteral("BIC"),
                      QStringLiteral("select first 1 BIC from T_BANKEN where BLZ = cast(? as varchar(34))"), bankCode);
}

} // namespace qel
