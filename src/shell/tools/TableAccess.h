#pragma once

#include <QString>
#include <QStringList>

namespace qel {

namespace db { class Database; }

// The program's own tables of a database (user tables whose names start with T_), by name,
// without the log table T_LOGGING.
QStringList AccessibleTables(db::Database& database);

// "select * from <table>" for a table of that list; qel::Error for any other name.
QString TableAccessSql(db::Database& database, const QString& table);

// The grid layout key of a table in the table access: "TACCESS_" + table.
QString TableAccessModule(const QString& table);

} // namespace qel
