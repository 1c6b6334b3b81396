#pragma once

#include <QString>

namespace qel {

// Why a SEPA creditor identifier is refused; empty when it is valid. The check digits (3-4)
// are ISO 7064 MOD 97-10 over characters 8 onward, the country code and "00" (letters count as
// 10 to 35); the business code at 5-7 is left out. A German identifier has 18 characters.
QString CreditorIdProblem(const QString& creditorId);

} // namespace qel
