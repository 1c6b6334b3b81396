#pragma once

#include "foundation/core/Value.h"

#include <QString>

namespace qel {

// The checks a row form of the transfer list runs before it saves; each gives the German
// message, or an empty text when the value is fine.

// The amount must be at least 0,01.
QString TransferAmountProblem(const Value& amount);

// An IBAN may be left empty (the SEPA export names what is missing); a typed one must be a
// valid IBAN of any country (5 to 34 characters, its check digits right). `label` names the
// field ("IBAN des Zahlungspflichtigen").
QString TransferIbanProblem(const QString& label, const QString& iban);

// A BIC may be left empty; a typed one must have 8 or 11 characters of the BIC's form.
QString TransferBicProblem(const QString& label, const QString& bic);

} // namespace qel
