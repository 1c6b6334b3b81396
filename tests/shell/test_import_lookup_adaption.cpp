// A main database of the structure before the import's lookup indexes gains them, and the
// import procedures' lookups that sort their few matches, from the structure adaption.

#include "StructureTestSupport.h"

#include "TestDatabase.h"
#include "foundation/maintenance/StructureHooks.h"
#include "shell/structure/StructureAdapter.h"


using namespace qel;
using namespace qel::structure;
using namespace qel::structtest;

namespace {

// Collects each of the four lookup indexes that exists and is active as "index:table", sorted by
// that text so the list compares directly with an expected one; an index with a null inactive flag
// counts as active through the coalesce.
QStringList importLookupIndexes(db::Database& database)
{
    db::Transaction tx(database, db::Transaction::Mode::ReadOnly);
    db::Statement select(tx, QStringLiteral("select trim(RDB$INDEX_NAME) || ':' || trim(RDB$RELATION_NAME) from RDB$INDICES "
                                            "where RDB$INDEX_NAME in ('IX_MITGL_VE_MNR', 'IX_PARZ_VE_GARTEN', "
                                            "'IX_FLURST_VE_FLURSTUECK', 'IX_VEREINE_VNR') and coalesce(RDB$INDEX_INACTIVE, 0) = 0 "
                                            "order by 1"));
    db::ResultSet rows = select.open();
    QStringList found;
    while (rows.next())
        found << rows.value(0).toString();
    return found;
}

// Gives an empty string when the database holds no procedure of that name.
QString memberProcedureSource(db::Database& database)
{
    db::Transaction tx(database, db::Transaction::Mode::ReadOnly);
    db::Statement select(tx, QStringLiteral("select RDB$PROCEDURE_SOURCE from RDB$PROCEDURES where RDB$PROCEDURE_NAME = 'P_XLS_IMP_MITGL'"));
    db::ResultSet rows = select.open();
    return rows.next() ? rows.value(0).toString() : QString();
}

TEST(ImportLookupAdaption, AnOlderMainDatabaseGainsTheLookupIndexes)
{
    // The template stands for the current structure and is the model the adaption copies from; the
    // second copy starts equal and is turned back below.
    test::TestDatabase templ(test::Template::Main);
    test::TestDatabase database(test::Template::Main);
    db::Database& old = database.db();
    // Kept in the order "order by 1" yields: FLURST, MITGL, PARZ, VEREINE.
    const QStringList expected{QStringLiteral("IX_FLURST_VE_FLURSTUECK:T_FLURST"), QStringLiteral("IX_MITGL_VE_MNR:T_MITGL"),
                               QStringLiteral("IX_PARZ_VE_GARTEN:T_PARZ"), QStringLiteral("IX_VEREINE_VNR:T_VEREINE")};
    ASSERT_EQ(importLookupIndexes(templ.db()), expected);
    // The indexes came with the structure of 18.12.2026.
    EXPECT_FALSE(IsBeforeStructureDate(MainStructureDate, QStringLiteral("18.12.2026")));

    // The structure of 17.12.2026: none of the indexes, the member lookup ordered by the key.
    runScript(old, QStringLiteral("drop index IX_MITGL_VE_MNR;\ndrop index IX_PARZ_VE_GARTEN;\n"
                                  "drop index IX_FLURST_VE_FLURSTUECK;\ndrop index IX_VEREINE_VNR;\n"
                                  "update T_DB_VERSION set DBVERSION = '17.12.2026';"));
    // Read while the procedure still has the template's body, so this is the text the adaption has
    // to bring back.
    const QString current = memberProcedureSource(old);
    ASSERT_TRUE(current.contains(QStringLiteral("ORDER BY ID_MG + 0")));
    // Emptying the body leaves the adaption a difference to carry; without it the check at the end
    // would hold even if the procedure were never touched.
    runScript(old, QStringLiteral("set term ^ ;\nalter procedure P_XLS_IMP_MITGL as begin end^\nset term ; ^"));
    ASSERT_TRUE(importLookupIndexes(old).isEmpty());

    // The model comes first and the database to change second.
    const AdaptionResult result = StructureAdapter(templ.db(), old).adapt();
    ASSERT_TRUE(result.success()) << qPrintable(result.script.toText()) << "\nfailed: "
                                  << qPrintable(result.run.failedStatement) << "\n" << qPrintable(result.run.error);
    EXPECT_EQ(importLookupIndexes(old), expected);
    // The same source as before shows the procedure was recreated from the template.
    EXPECT_EQ(memberProcedureSource(old), current);
}

} // namespace
