// A main database of the structure before the takeover recorded its runs gains the run records
// from the structure adaption, with the rights every login needs to record a run.

#include "StructureTestSupport.h"

#include "TestDatabase.h"
#include "foundation/maintenance/StructureHooks.h"
#include "shell/structure/StructureAdapter.h"

#include <QDate>
#include <QMap>

#include <algorithm>

using namespace qel;
using namespace qel::structure;
using namespace qel::structtest;

namespace {

// The run records' tables and sequence with the rights PUBLIC holds on them ("T_WUP_LAEUFE:DISU").
QStringList takeoverRunObjects(db::Database& database)
{
    db::Transaction tx(database, db::Transaction::Mode::ReadOnly);
    db::Statement select(tx, QStringLiteral(
        "select trim(O.NAME), trim(P.RDB$PRIVILEGE) from (select RDB$RELATION_NAME as NAME from RDB$RELATIONS "
        "where RDB$RELATION_NAME in ('T_WUP_LAEUFE', 'T_WUP_LAUF_SPERREN') union all select RDB$GENERATOR_NAME from "
        "RDB$GENERATORS where RDB$GENERATOR_NAME = 'G_ID_WUP_LAUF') O left join RDB$USER_PRIVILEGES P on "
        "P.RDB$RELATION_NAME = O.NAME and P.RDB$USER = 'PUBLIC'"));
    db::ResultSet rows = select.open();
    QMap<QString, QString> rights;
    while (rows.next()) {
        QString& held = rights[rows.value(0).toString()];
        if (!held.contains(rows.value(1).toString()))
            held += rows.value(1).toString();
    }
    QStringList found;
    for (auto it = rights.begin(); it != rights.end(); ++it) {
        QString held = it.value();
        std::sort(held.begin(), held.end());
        found << it.key() + QLatin1Char(':') + held;
    }
    return found;
}

TEST(TakeoverRunAdaption, AnOlderMainDatabaseGainsTheTakeoverRunRecords)
{
    test::TestDatabase templ(test::Template::Main);
    test::TestDatabase database(test::Template::Main);
    db::Database& old = database.db();
    const QStringList expected{QStringLiteral("G_ID_WUP_LAUF:G"), QStringLiteral("T_WUP_LAEUFE:DISU"),
                               QStringLiteral("T_WUP_LAUF_SPERREN:DISU")};
    ASSERT_EQ(takeoverRunObjects(templ.db()), expected);
    EXPECT_GE(QDate::fromString(MainStructureDate, QStringLiteral("dd.MM.yyyy")), QDate(2026, 12, 19));

    // The structure of 18.12.2026: no run records.
    runScript(old, QStringLiteral("drop table T_WUP_LAEUFE;\ndrop table T_WUP_LAUF_SPERREN;\ndrop sequence G_ID_WUP_LAUF;\n"
                                  "update T_DB_VERSION set DBVERSION = '18.12.2026';"));
    ASSERT_TRUE(takeoverRunObjects(old).isEmpty());

    const AdaptionResult result = StructureAdapter(templ.db(), old).adapt();
    ASSERT_TRUE(result.success()) << qPrintable(result.script.toText()) << "\nfailed: "
                                  << qPrintable(result.run.failedStatement) << "\n" << qPrintable(result.run.error);
    EXPECT_EQ(takeoverRunObjects(old), expected);
}

} // namespace
