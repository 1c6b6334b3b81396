#pragma once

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
};

// The catalog a column of a base table is bound to (names case-insensitive); none for the
// other columns.
std::optional<CatalogColumn> CatalogOfColumn(const QString& table, const QString& field);

// The catalog's values, sorted and without trailing blanks.
QStringList ReadCatalogValues(db::Transaction& transaction, const CatalogColumn& column);

} // namespace qel
