#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace qel {

namespace db { class Transaction; }

// A column whose values come from a catalog table (a member's salutation and status, the
// function of a board member, the district of a land parcel, ...): a grid that edits the
// column in place offers the catalog's values and takes no other.
struct CatalogColumn {
    QString table;
    QString field;
    QString catalogTable;
    QString catalogField;
    // Empty: one catalog for every row. Otherwise the catalog depends on the row: the values
    // whose catalog row has the same value in this column as the edited row (a cost type's
    // group comes from the groups of its level, BEZUG).
    QString keyField;
    // A column that takes only a few fixed values (no catalog table): those values.
    QStringList fixedValues;
};

// The catalog a column of a base table is bound to (names case-insensitive); none for the
// other columns.
std::optional<CatalogColumn> CatalogOfColumn(const QString& table, const QString& field);

// The catalog's values, sorted and without trailing blanks.
QStringList ReadCatalogValues(db::Transaction& transaction, const CatalogColumn& column);

// A row-dependent catalog's values by the key column's value (trimmed), each list sorted.
QHash<QString, QStringList> ReadKeyedCatalogValues(db::Transaction& transaction, const CatalogColumn& column);

} // namespace qel
