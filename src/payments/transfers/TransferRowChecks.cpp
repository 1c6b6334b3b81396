/*
 * Checks the amount, IBAN and BIC typed into a row of the transfer list. Each check returns an
 * empty text when the value can be kept, or a message, prefixed with the field's label for IBAN
 * and BIC.
 */
#include "payments/transfers/TransferRowChecks.h"

#include "payments/bank/Bic.h"
#include "payments/bank/Iban.h"

#include "foundation/core/Money.h"

namespace qel {

QString TransferAmountProblem(const Value& amount)
{
    // An empty value and any amount under one cent, zero and negatives included, give the same
    // message.
    if (amount.isEmpty() || amount.toMoney() < Money::fromCents(1))
        return QStringLiteral("Bitte geben Sie einen Betrag von mindestens 0,01 ein.");
    return {};
}

QString TransferIbanProblem(const QString& label, const QString& iban)
{
    const QString normalized = NormalizeIBAN(iban);
    // An IBAN that normalizes to empty is not checked here and passes.
    if (normalized.isEmpty())
        return {};
    const QString problem = IbanProblem(normalized);
    if (problem.isEmpty())
        return {};
    return label + QStringLiteral(": ") + problem;
}

QString TransferBicProblem(const QString& label, const QString& bic)
{
    const QString text = bic.trimmed().toUpper();
    // An empty BIC passes; otherwise CheckBIC decides on the trimmed, upper-cased text, which the
    // message also shows.
    if (text.isEmpty() || CheckBIC(text))
        return {};
    return label + QStringLiteral(": Die BIC \"") + text
           + QStringLiteral("\" ist ungültig. Eine BIC hat 8 oder 11 Stellen: 4 Buchstaben der Bank, 2 des Landes, "
                            "2 Zeichen des Orts und wahlweise 3 der Filiale.");
}

} // namespace qel
