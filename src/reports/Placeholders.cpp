#include "reports/Placeholders.h"

namespace qel::reports {

QString maskedIban(const QString& iban)
{
    const QString ending = iban.contains(u' ') ? iban.right(5) : iban.right(4);
    return iban.left(4) + QStringLiteral(" XXXX XXX XXX XXX XX") + ending;
}

QString maskedBic(const QString& bic)
{
    return bic.left(2) + QStringLiteral("XXXXX") + bic.mid(6, 10);
}

QString Fill_Platzhalter(const QString& text, const PlaceholderValues& values, bool maskBankData)
{
    const QString iban = maskBankData ? maskedIban(values.iban) : values.iban;
    const QString bic = maskBankData ? maskedBic(values.bic) : values.bic;
    const qsizetype comma = values.plots.indexOf(u',');
    const QString plots = comma >= 0 ? values.plots.left(comma) : values.plots;
    const std::pair<QString, QString> replacements[] = {
        {QStringLiteral("[GNR]"), plots},
        {QStringLiteral("[DATUM]"), values.date.isValid() ? values.date.toString(QStringLiteral("dd.MM.yyyy")) : QString()},
        {QStringLiteral("[BIC]"), bic},
        {QStringLiteral("[IBAN]"), iban},
        {QStringLiteral("[GLÄUBIGER_ID]"), values.creditorId},
        {QStringLiteral("[MANDANTEN_ID]"), values.mandateRef},
    };
    QString result = text;
    for (const auto& [placeholder, value] : replacements) {
        const qsizetype at = result.indexOf(placeholder);
        if (at >= 0)
            result.replace(at, placeholder.size(), value);
    }
    return result;
}

} // namespace qel::reports
