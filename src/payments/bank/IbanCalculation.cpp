/*
 * Builds the stored, blank-free IBAN from the bank-account entry's fields. It trims trailing
 * blanks, looks up a missing BIC by bank code, and throws when a field is still missing;
 * everything else is left to BuildIBAN.
 */
#include "payments/bank/IbanCalculation.h"

#include "payments/bank/BankLookup.h"
#include "payments/bank/Iban.h"
#include "foundation/core/Error.h"
#include "foundation/util/StringUtils.h"

namespace qel {

QString CalcIBANFromKtoBLZ(db::Database& database, const QString& bic, const QString& bankCode,
                           const QString& account)
{
    QString theBic = TrimBlanksRight(bic);
    const QString theBankCode = TrimBlanksRight(bankCode);
    const QString theAccount = TrimBlanksRight(account);

    // Only one field is named: the last one missing in the order bank code, account, BIC.
    QString missing;
    // Later checks overwrite earlier ones. For example, a BIC with empty bank code and account
    // reports "KONTO", and if the BIC is empty as well it reports "BIC".
    if (theBankCode.isEmpty())
        missing = QStringLiteral("BLZ");
    if (theAccount.isEmpty())
        missing = QStringLiteral("KONTO");
    // A BIC the user typed is never replaced. The lookup runs only when there is a bank code to
    // look up with.
    if (theBic.isEmpty() && !theBankCode.isEmpty())
        theBic = TrimBlanksRight(GetBICFromBLZ(database, theBankCode));
    if (theBic.isEmpty())
        missing = QStringLiteral("BIC");

    if (!missing.isEmpty())
        throw Error(missing + QStringLiteral(" unbekannt, Berechnung nicht möglich!"));
    // BuildIBAN's print form "DE89 37040044 0532013000" loses its blanks here and becomes
    // "DE89370400440532013000".
    return BuildIBAN(theBic, theBankCode, theAccount).remove(QLatin1Char(' '));
}

} // namespace qel
