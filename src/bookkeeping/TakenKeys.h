#pragma once

#include "foundation/core/Value.h"

#include <QString>
#include <QStringList>

namespace qel {

namespace db { class Database; }

// Keys the user types in the bookkeeping's masters (account numbers, groups, voucher circles,
// list positions). A key the table holds already is refused before the row is saved, with a
// message saying what is taken and what to do, instead of the database's refusal in the
// middle of writing the list.

// Whether `table` has a row whose `fields` hold `values` (table and field names come from
// code). A key with a part that is no value (null) is never taken: the table's unique key
// lets it repeat.
bool KeyTaken(db::Database& books, const QString& table, const QStringList& fields, const VarArray& values);

namespace TakenKeyMessages {
QString Account(const QString& account, int year);
QString AccountGroup(const QString& group, int year);
QString TemplateAccount(const QString& account);
QString TemplateGroup(const QString& group);
QString VoucherCircle(const QString& prefix, int year);
QString ListEntry(const QString& area, const QString& kind, const QString& position);
QString ListAccount(const QString& account);
} // namespace TakenKeyMessages

} // namespace qel
