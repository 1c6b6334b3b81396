/*
 * Keeps the sort template of each level's invoice positions and re-orders unprinted invoices by
 * it, each function running its statements in the caller's transaction. At every call the level
 * picks the VE or VB variant of a table or procedure, and table() is the one place that builds the
 * template table names. The fill and append functions only call stored procedures. renumber and
 * shift read the rows in POS, ID_TPL order and write POS back row by row, so rows with equal POS
 * keep their ID_TPL order. sortInvoice checks the invoice's print date before it calls the sort
 * procedure.
 */
#include "billing/PositionTemplates.h"

#include "foundation/core/Error.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <vector>

namespace qel::PositionTemplates {

namespace {

bool member(InvoiceLevel level)
{
    return level == InvoiceLevel::Member;
}

// For statements that return no rows; params default to none because the fill procedures take no
// arguments.
void run(db::Transaction& t, const QString& sql, const db::Params& params = {})
{
    db::Statement(t, sql).execute(params);
}

} // namespace

QString table(InvoiceLevel level)
{
    return member(level) ? QStringLiteral("T_VE_REPOS_TEMPLATE") : QStringLiteral("T_VB_REPOS_TEMPLATE");
}

QString select(InvoiceLevel level)
{
    return QStringLiteral("select * from ") + table(level) + QStringLiteral(" order by POS, ID_TPL");
}

void fillFromPositions(db::Transaction& t, InvoiceLevel level)
{
    run(t, member(level) ? QStringLiteral("execute procedure P_FILL_VE_REPOS_TEMPLATE")
                         : QStringLiteral("execute procedure P_FILL_VB_REPOS_TEMPLATE"));
}

void fillFromCostTypes(db::Transaction& t, InvoiceLevel level)
{
    run(t, member(level) ? QStringLiteral("execute procedure P_FILL_VE_REPOS_TEMPLATE_AKA")
                         : QStringLiteral("execute procedure P_FILL_VB_REPOS_TEMPLATE_AKA"));
}

void appendUsed(db::Transaction& t, InvoiceLevel level)
{
    run(t, member(level) ? QStringLiteral("execute procedure P_APPEND_VE_REPOS_TEMPLATE")
                         : QStringLiteral("execute procedure P_APPEND_VB_REPOS_TEMPLATE"));
}

void renumber(db::Transaction& t, InvoiceLevel level)
{
    std::vector<qint64> rows;
    {
        db::Statement read(t, QStringLiteral("select ID_TPL from ") + table(level) + QStringLiteral(" order by POS, ID_TPL"));
        db::ResultSet r = read.open();
        while (r.next())
            rows.push_back(r.value(0).toInt64());
    }
    db::Statement write(t, QStringLiteral("update ") + table(level) + QStringLiteral(" set POS = ? where ID_TPL = ?"));
    // Numbers start at 1. Rows with POS 5, 5, 9 become 1, 2, 3, and the two 5s keep their ID_TPL
    // order.
    for (size_t i = 0; i < rows.size(); ++i)
        write.execute({qint64(i + 1), rows[i]});
}

int shift(db::Transaction& t, InvoiceLevel level, qint64 idTpl, int direction)
{
    // The rows in their order; the neighbour is the row before or after this one.
    std::vector<std::pair<qint64, int>> rows;
    {
        db::Statement read(t, QStringLiteral("select ID_TPL, POS from ") + table(level)
                                  + QStringLiteral(" order by POS, ID_TPL"));
        db::ResultSet r = read.open();
        while (r.next())
            rows.emplace_back(r.value(0).toInt64(), int(r.value(1).toInt64()));
    }
    size_t at = 0;
    while (at < rows.size() && rows[at].first != idTpl)
        ++at;
    // The row was deleted or never existed, so there is nothing to move.
    if (at == rows.size())
        throw Error(QStringLiteral("Die Vorgabe-Position gibt es nicht mehr."));
    const bool up = direction < 0;
    // Moving the first row up or the last row down writes nothing and returns the current number.
    if ((up && at == 0) || (!up && at + 1 == rows.size()))
        return rows[at].second;
    const auto& other = rows[up ? at - 1 : at + 1];
    int mine = rows[at].second;
    int theirs = other.second;
    // Example: both rows have 4 and the row moves up. It gets 4 and its neighbour gets 5. Moving
    // down, it gets 4 and the neighbour gets 3.
    if (mine == theirs) // equal numbers: make the order visible
        mine = up ? theirs + 1 : theirs - 1;
    db::Statement write(t, QStringLiteral("update ") + table(level) + QStringLiteral(" set POS = ? where ID_TPL = ?"));
    // The row takes the neighbour's number, and the neighbour takes the row's old or adjusted
    // number.
    write.execute({qint64(theirs), idTpl});
    write.execute({qint64(mine), other.first});
    return theirs;
}

bool sortInvoice(db::Transaction& t, InvoiceLevel level, qint64 idRe)
{
    const InvoiceTables& tables = invoiceTables(level);
    db::Statement printed(t, QStringLiteral("select DRUCKDATUM from ") + tables.header + QStringLiteral(" where ID_RE = ?"));
    db::ResultSet r = printed.open({idRe});
    // An unknown invoice, or one with a valid print date, returns false and is left untouched.
    if (!r.next() || r.value(0).toDate().isValid())
        return false;
    r.close();
    // The procedure gets the level as "VE" or "VB".
    run(t, QStringLiteral("execute procedure P_SORT_RECHNUNG(?, ?)"),
        {idRe, member(level) ? QStringLiteral("VE") : QStringLiteral("VB")});
    return true;
}

} // namespace qel::PositionTemplates
