/*
 * Builds the parameterized selects of the invoice list. invoiceListQuery starts from the header
 * select of the filter's level and adds a where clause of anded conditions, appending each bound
 * value to params in the same order as its question mark. invoicePositionsQuery selects one
 * invoice's positions by ID_RE.
 */
#include "billing/InvoiceListQuery.h"

#include <QStringList>

namespace qel {

QString openInvoiceCondition()
{
    return QStringLiteral("((K.STATUS = 'O') or (K.STATUS = 'B' and K.OSUMME <> 0)) and K.OSUMME > 0");
}

InvoiceListQuery invoiceListQuery(const InvoiceListFilter& filter)
{
    const bool member = filter.level == InvoiceLevel::Member;
    InvoiceListQuery query;
    // At member level the ID_VE column takes K.ID_ABS when it is set and falls back to the
    // member's club only when it is null.
    query.sql = member ? QStringLiteral("select K.*, M.MNR, coalesce(K.ID_ABS, M.ID_VE) as ID_VE from T_VE_REKOPF K "
                                        "left join T_MITGL M on M.ID_MG = K.ID_MG")
                       : QStringLiteral("select K.*, V.VNR, V.VEREIN from T_VB_REKOPF K "
                                        "left join T_VEREINE V on V.ID_VE = K.ID_VE");
    QStringList conditions;
    // Values bind by position, so each condition must push its params right after it is added to
    // the list.
    if (!filter.all) {
        if (filter.dueInYear) {
            conditions << QStringLiteral("K.ZAHLZIEL between ? and ?");
            query.params.emplace_back(QDate(filter.year, 1, 1));
            query.params.emplace_back(QDate(filter.year, 12, 31));
        }
        if (filter.openOnly)
            conditions << QStringLiteral("(") + openInvoiceCondition() + QStringLiteral(")");
        // A clubId of 0 or less adds nothing even when V is down, and then no parameter is pushed
        // either.
        if (filter.clubOnly && filter.clubId > 0) {
            conditions << (member ? QStringLiteral("K.ID_ABS = ?") : QStringLiteral("K.ID_VE = ?"));
            query.params.emplace_back(qint64(filter.clubId));
        }
        if (filter.newOnly)
            conditions << QStringLiteral("K.STATUS = 'E'");
    }
    // The date ranges sit outside the "All" branch, so they filter even with All down; "between"
    // includes both ends.
    const auto addRange = [&](const QString& column, const std::optional<DateRange>& range) {
        if (!range)
            return;
        conditions << QStringLiteral("K.%1 between ? and ?").arg(column);
        query.params.emplace_back(range->from);
        query.params.emplace_back(range->to);
    };
    addRange(QStringLiteral("DATUM"), filter.invoiceDate);
    addRange(QStringLiteral("DRUCKDATUM"), filter.printDate);
    // With no condition at all, the select returns every header of the level.
    if (!conditions.isEmpty())
        query.sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    return query;
}

InvoiceListQuery invoicePositionsQuery(InvoiceLevel level, qint64 idRe)
{
    // The table name comes from invoiceTables; the invoice id travels as the only parameter.
    return {QStringLiteral("select P.* from %1 P where P.ID_RE = ? order by P.POS").arg(invoiceTables(level).positions),
            {Value(idRe)}};
}

} // namespace qel
