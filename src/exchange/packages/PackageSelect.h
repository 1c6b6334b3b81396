#pragma once

#include "foundation/core/Value.h"
#include "foundation/db/Statement.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace qel {

namespace db { class Transaction; }

// The select commands a data package may carry, read by a strict grammar and never run as
// sent:
//   select T.* from TABLE T          (any alias, or "select * from TABLE")
//   [where CONDITION {and CONDITION}]
// with CONDITION one of
//   column op literal               op: = <> < > <= >= like; literal: a number or 'text'
//   column is null
//   column in (select column from TABLE [alias] [where ...])
// Keywords in any case, columns optionally prefixed by their level's alias. The statement
// the program runs is built from the parsed form: names from the database's catalogue,
// literals as bound parameters.
struct PackageCondition {
    enum class Kind { Compare, IsNull, InSelect };
    Kind kind = Kind::Compare;
    QString column;
    QString op;     // Compare: "=", "<>", "<", ">", "<=", ">=", "LIKE"
    Value literal;  // Compare
    // InSelect: the subquery's column, table and conditions.
    QString subColumn;
    QString subTable;
    std::vector<PackageCondition> subConditions;
};

struct PackageSelect {
    QString table;
    std::vector<PackageCondition> conditions;
};

// Reads a command; throws qel::Error naming what does not fit the grammar.
PackageSelect parsePackageSelect(const QString& command);

// The parsed command checked against the database: every table a base table of the user's
// (no system table, no view), every column one of its table. Names come back as the
// catalogue spells them. Throws qel::Error naming the table or column.
PackageSelect resolvePackageSelect(db::Transaction& transaction, const PackageSelect& select);

// The where clause (" where ..." or empty) and its parameters, for "select * from" and
// "delete from" the resolved table.
struct BuiltCondition {
    QString sql;
    db::Params params;
};
BuiltCondition buildPackageWhere(const PackageSelect& resolved);

// The "::" placeholders of a definition's command outside of quoted text, in order, as their
// offsets in the command.
std::vector<qsizetype> placeholderOffsets(const QString& command);

// A value typed for a placeholder as the command text shows it: digits (with an optional
// sign and decimal point) stay as they are, anything else becomes a quoted text with inner
// quotes doubled.
QString placeholderLiteral(const QString& value);

} // namespace qel
