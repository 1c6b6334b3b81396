// Every template database grants each procedure its triggers and procedures call to every
// trigger and procedure that calls it, so that a login with rights on the tables and on the
// procedures the program calls itself reaches the whole chain, also a procedure a later
// structure adds.

#include "TestDatabase.h"

#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace qel {
namespace {

using test::Template;
using test::TestDatabase;

// The calls (RDB$DEPENDENCIES: a trigger or procedure on a procedure) that hold no right to
// execute what they call, as "caller -> called".
QStringList ungrantedCalls(db::Database& database)
{
    QStringList calls;
    db::Transaction t(database, db::Transaction::Mode::ReadOnly);
    db::Statement select(t, QStringLiteral(
        "select distinct trim(D.RDB$DEPENDENT_NAME), trim(D.RDB$DEPENDED_ON_NAME) from RDB$DEPENDENCIES D "
        "where D.RDB$DEPENDENT_TYPE in (2, 5) and D.RDB$DEPENDED_ON_TYPE = 5 "
        "and not exists (select 1 from RDB$TRIGGERS T where T.RDB$TRIGGER_NAME = D.RDB$DEPENDENT_NAME "
        "                and coalesce(T.RDB$SYSTEM_FLAG, 0) <> 0) "
        "and not exists (select 1 from RDB$USER_PRIVILEGES P where P.RDB$PRIVILEGE = 'X' "
        "                and P.RDB$RELATION_NAME = D.RDB$DEPENDED_ON_NAME and P.RDB$OBJECT_TYPE = 5 "
        "                and P.RDB$USER = D.RDB$DEPENDENT_NAME and P.RDB$USER_TYPE = D.RDB$DEPENDENT_TYPE) "
        "order by 1, 2"));
    db::ResultSet rows = select.open();
    while (rows.next())
        calls << rows.value(0).toString() + QStringLiteral(" -> ") + rows.value(1).toString();
    t.commit();
    return calls;
}

int callsOf(db::Database& database)
{
    db::Transaction t(database, db::Transaction::Mode::ReadOnly);
    db::Statement select(t, QStringLiteral("select count(*) from RDB$DEPENDENCIES where RDB$DEPENDENT_TYPE in (2, 5) "
                                           "and RDB$DEPENDED_ON_TYPE = 5"));
    db::ResultSet rows = select.open();
    rows.next();
    const int n = rows.value(0).toInt();
    t.commit();
    return n;
}

TEST(TemplateGrants, EveryCalledProcedureIsGrantedToEachOfItsCallers)
{
    const struct {
        Template kind;
        const char* name;
        bool calls; // whether its triggers or procedures call procedures at all
    } templates[] = {
        {Template::Main, "main", true}, {Template::Objects, "objects", false}, {Template::User, "user", false}, {Template::Fibu, "fibu", true},
    };
    for (const auto& c : templates) {
        SCOPED_TRACE(c.name);
        TestDatabase database(c.kind);
        // The check would pass on a template whose dependencies were not recorded at all.
        EXPECT_EQ(callsOf(database.db()) > 0, c.calls);
        const QStringList missing = ungrantedCalls(database.db());
        EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral("\n")).toStdString();
    }
}

} // namespace
} // namespace qel
