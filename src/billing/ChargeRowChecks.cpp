/*
 * Answers the checks a charge-row dialog makes before saving: whether an account kind is refused,
 * whose charges a grid row belongs to, and how many open rows of a cost type that owner already
 * has in a year. ChargeOwnerOf picks the owner from whichever key field the row carries, and
 * OpenRowsOfCostType builds the count query for that owner's table from it.
 */
#include "billing/ChargeRowChecks.h"

#include "foundation/dataset/RecordSet.h"
#include "foundation/sql/SqlHelpers.h"

namespace qel {

bool IsRefusedAccountKind(const QString& kind)
{
    // Case and surrounding blanks are ignored, so " v " is refused like "V".
    const QString k = kind.trimmed().toUpper();
    return k == QLatin1String("V") || k == QLatin1String("G");
}

std::optional<ChargeOwner> ChargeOwnerOf(const RecordSet& row, const QString& level)
{
    const int year = int(row.value(QStringLiteral("JAHR")).toInt64());
    auto keyOf = [&](const char* field) -> std::optional<qint64> {
        const QString name = QString::fromLatin1(field);
        // A field missing from the row's set yields nullopt; a field that is present counts even
        // when its value is 0.
        if (row.fieldIndex(name) < 0)
            return std::nullopt;
        return row.value(name).toInt64();
    };
    // The order decides the owner: a row carrying ID_MG is a member's charge even if it also has
    // ID_VB or ID_VE.
    if (auto member = keyOf("ID_MG"))
        return ChargeOwner{ChargeOwner::Table::Member, *member, year, level};
    if (auto federation = keyOf("ID_VB"))
        return ChargeOwner{ChargeOwner::Table::Federation, *federation, year, level};
    if (auto club = keyOf("ID_VE"))
        return ChargeOwner{ChargeOwner::Table::Club, *club, year, level};
    return std::nullopt;
}

int OpenRowsOfCostType(db::Database& database, const ChargeOwner& owner, int idKa)
{
    const QString open = QStringLiteral(" and ((RENR is NULL) or (RENR = ''))");
    QString sql;
    db::Params params;
    switch (owner.table) {
    case ChargeOwner::Table::Member:
        sql = QStringLiteral("select count(*) as ANZ from T_MG_SOLL where JAHR = ? and ID_MG = ? and ID_KA = ?") + open;
        params = {owner.year, owner.key, idKa};
        break;
    case ChargeOwner::Table::Federation:
        sql = QStringLiteral("select count(*) as ANZ from T_KA_VB where JAHR = ? and ID_VB = ? and ID_KA = ?");
        params = {owner.year, owner.key, idKa};
        break;
    case ChargeOwner::Table::Club:
        sql = QStringLiteral("select count(*) as ANZ from T_VE_SOLL where JAHR = ? and ID_VE = ? and BEZUG = ? "
                             "and ID_KA = ?") + open;
        // The club query also binds the owner's level as BEZUG, so rows of another level are not
        // counted.
        params = {owner.year, owner.key, owner.level, idKa};
        break;
    }
    return GetIBSQLResult(database, QStringLiteral("ANZ"), sql, params).toInt();
}

} // namespace qel
