/*
 * Checks a BIC's form against one anchored pattern, compiled once; no database lookup.
 */
#include "payments/bank/Bic.h"

#include <QRegularExpression>

namespace qel {

bool CheckBIC(const QString& bic)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Z]{6}[A-Z2-9][A-NP-Z0-9]([A-Z0-9]{3})?$"));
    return pattern.match(bic).hasMatch();
}

} // namespace qel
