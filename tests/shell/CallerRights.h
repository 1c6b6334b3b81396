#pragma once

// The structure before this program's, for the upgrade tests: the triggers and procedures held
// no right on the procedures they call (granted since).

#include "foundation/db/Database.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/sql/SqlHelpers.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace qel::test {

// Revokes every right a trigger or procedure holds on a procedure; the number revoked.
inline int revokeCallerRights(db::Database& database)
{
    QStringList revokes;
    {
        db::Transaction t(database, db::Transaction::Mode::ReadOnly);
        db::Statement select(t, QStringLiteral(
            "select trim(RDB$RELATION_NAME), trim(RDB$USER), RDB$USER_TYPE from RDB$USER_PRIVILEGES "
            "where RDB$PRIVILEGE = 'X' and RDB$USER_TYPE in (2, 5)"));
        db::ResultSet rows = select.open();
        while (rows.next())
            revokes << QStringLiteral("revoke execute on procedure %1 from %2 %3")
                           .arg(rows.value(0).toString(), rows.value(2).toInt() == 2 ? QStringLiteral("trigger") : QStringLiteral("procedure"),
                                rows.value(1).toString());
        t.commit();
    }
    for (const QString& sql : revokes)
        EXPECT_TRUE(ExecuteIBSQL(database, sql)) << sql.toStdString();
    return int(revokes.size());
}

} // namespace qel::test
