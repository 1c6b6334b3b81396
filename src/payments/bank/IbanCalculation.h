#pragma once

#include <QString>

namespace qel {

namespace db { class Database; }

// The IBAN of the bank-account entry's button "IBAN aus KTO u. BLZ berechnen": built from
// BIC, bank code and account number (trailing blanks ignored), without blanks. An empty BIC
// is looked up by the bank code. When bank code, account number or BIC is missing, the
// qel::Error thrown names the last one missing ("BLZ", "KONTO", "BIC"); errors of BuildIBAN
// (characters other than letters and digits, ...) reach the caller the same way.
QString CalcIBANFromKtoBLZ(db::Database& database, const QString& bic, const QString& bankCode,
                           const QString& account);

} // namespace qel
