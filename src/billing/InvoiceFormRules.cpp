#include "billing/InvoiceFormRules.h"

namespace qel {

bool invoicePositionsReadOnly(InvoiceLevel level, const InvoiceFormHeader& header)
{
    if (header.status.trimmed() == QLatin1String("B"))
        return true;
    (void)level;
    // What came in on the positions: the total less what is still open of it (the open amount
    // less the fees still open).
    const Money openFees = (header.fee1 - header.feePaid1) + (header.fee2 - header.feePaid2);
    const Money paidOnPositions = header.summe.roundedToCents() - (header.osumme - openFees).roundedToCents();
    return paidOnPositions > Money() || header.feePaid1 > Money() || header.feePaid2 > Money();
}

bool reminderFeePaid(Money fee, Money paid)
{
    return paid > Money() && fee == paid;
}

QString invoiceStateName(const QString& status)
{
    const QString s = status.trimmed();
    if (s == QLatin1String("E"))
        return QStringLiteral("Entwurf");
    if (s == QLatin1String("O"))
        return QStringLiteral("Offen");
    if (s == QLatin1String("B"))
        return QStringLiteral("Bezahlt");
    if (s == QLatin1String("S"))
        return QStringLiteral("Storniert");
    if (s == QLatin1String("Z"))
        return QStringLiteral("Zurückgesetzt");
    return s;
}

} // namespace qel
