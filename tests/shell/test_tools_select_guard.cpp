// The guard for queries that users type or store: only plain selects by the server's own
// statement type, read-only, with their :PARAMETERS bound as values.

#include "TestDatabase.h"

#include "shell/tools/SelectGuard.h"
#include "shell/tools/SqlText.h"

#include "foundation/core/Error.h"
#include "foundation/db/Transaction.h"
#include "foundation/sql/SqlHelpers.h"

#include <gtest/gtest.h>

using namespace qel;

namespace {

// Seeds three clubs with bound values. clubs() lets each test show that nothing changed them.
class SelectGuard : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (?, ?, ?)"),
                                     {i, QStringLiteral("V%1").arg(i), QStringLiteral("Gartenfreunde %1").arg(i)}));
    }
    int clubs() { return GetIBSQLResult(db(), QStringLiteral("N"), QStringLiteral("select count(*) as N from T_VEREINE")).toInt(); }
};

TEST_F(SelectGuard, AcceptsOnlyPlainSelectsByTheServersStatementType)
{
    // Words like update or delete in comments do not matter, because the server's statement type
    // decides. A CTE counts as a select. Locking selects, execute block (even one that returns
    // rows), merge and procedures are refused.
    const struct {
        const char* sql;
        bool accepted;
    } cases[] = {
        {"select * from T_VEREINE", true},
        {"/* update T_VEREINE set VEREIN = 'x' */\nSELECT -- delete from T_VEREINE\n VEREIN from T_VEREINE", true},
        {"with V as (select * from T_VEREINE) select count(*) from V", true},
        {"select * from T_VEREINE where ID_VE = ?", true}, // a parameter, as :ID becomes
        {"delete\nfrom T_VEREINE", false},
        {"execute block returns (N integer) as begin delete from T_VEREINE; N = 1; suspend; end", false},
        {"update T_VEREINE set VEREIN = 'x'", false},
        {"merge into T_VEREINE T using (select 9 as ID from RDB$DATABASE) S on T.ID_VE = S.ID "
         "when not matched then insert (ID_VE) values (S.ID)",
         false},
        {"drop table T_VEREINE", false},
        {"select * from T_VEREINE for update", false},
        {"execute procedure P_UPDATE_DB('26.07.2024')", false},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh read-only transaction, so one case cannot affect the next.
        db::Transaction transaction(db(), db::Transaction::Mode::ReadOnly);
        EXPECT_EQ(IsPlainSelect(transaction, QString::fromUtf8(c.sql)), c.accepted) << c.sql;
    }
    // All three clubs are still there after every refused statement was checked.
    EXPECT_EQ(clubs(), 3);
}

TEST_F(SelectGuard, RefusedStatementsNeverRun)
{
    for (const char* sql : {"delete\nfrom T_VEREINE", "execute block as begin delete from T_VEREINE; end",
                            "update T_VEREINE set VEREIN = :NEU"}) {
        try {
            // Each statement must throw before it runs. If it returns, the loop records a failure
            // for that statement.
            RunUserSelect(db(), QString::fromUtf8(sql), {{QStringLiteral(":NEU"), QStringLiteral("x")}});
            ADD_FAILURE() << sql;
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), SelectOnlyMessage());
        }
    }
    // The count is unchanged, so none of the refused statements ran.
    EXPECT_EQ(clubs(), 3);
}

TEST_F(SelectGuard, ASelectThatLocksFailsInTheReadOnlyTransaction)
{
    // Only an Error is required here, not the select-only message.
    EXPECT_THROW(RunUserSelect(db(), QStringLiteral("select * from T_VEREINE with lock")), Error);
}

TEST_F(SelectGuard, ParametersAreBoundValuesNeverSqlText)
{
    const QString sql = QStringLiteral("select VEREIN from T_VEREINE where VNR = :VNR or ID_VE = :ID order by ID_VE");
    // The quotes around V2 are taken off before binding, and the empty :ID adds no rows, so only
    // club 2 comes back.
    RecordData data = RunUserSelect(db(), sql, {{QStringLiteral(":VNR"), QStringLiteral("'V2'")}, {QStringLiteral(":ID"), QString()}});
    ASSERT_EQ(data.rows.size(), 1u);
    EXPECT_EQ(data.rows[0][0].toString(), QStringLiteral("Gartenfreunde 2"));

    // Typed SQL stays a value: no row has that number.
    data = RunUserSelect(db(), sql, {{QStringLiteral(":VNR"), QStringLiteral("x' or '1'='1")}, {QStringLiteral(":ID"), QString()}});
    // The whole typed text is compared as one VNR value, so its quote and or do not widen the
    // condition.
    EXPECT_TRUE(data.rows.empty());
}

TEST(SqlText, ParametersOutsideQuotesAndCommentsNamedOnce)
{
    // names holds each parameter once, in first-seen order. occurrences holds every use, and each
    // use becomes a '?' in sql. Text inside comments and quotes is left unchanged.
    const ParameterizedSql p = ExtractParameters(QStringLiteral(
        "select * from T where D >= :VON and D <= :BIS /* :KOMMENTAR */ and T = ':TEXT' and E > :VON -- :REST"));
    EXPECT_EQ(p.names, (QStringList{QStringLiteral(":VON"), QStringLiteral(":BIS")}));
    EXPECT_EQ(p.occurrences, (QStringList{QStringLiteral(":VON"), QStringLiteral(":BIS"), QStringLiteral(":VON")}));
    EXPECT_EQ(p.sql, QStringLiteral("select * from T where D >= ? and D <= ? /* :KOMMENTAR */ and T = ':TEXT' and E > ? -- :REST"));
}

TEST(SqlText, LeadingKeywordsSkipCommentsAndUnclosedPartsAreFound)
{
    // The count 2 asks for the first two words after the comments. They come back in upper case,
    // even across a line break.
    EXPECT_EQ(LeadingKeywords(QStringLiteral("-- x\n /* y */ execute\n block as"), 2),
              (QStringList{QStringLiteral("EXECUTE"), QStringLiteral("BLOCK")}));
    EXPECT_TRUE(IsBlankSql(QStringLiteral(" -- nur Kommentar\n/* */ ")));
    // UnclosedPart returns the opening mark of a part left open, or an empty string. A doubled
    // quote closes nothing by itself, and a line comment running to the end is not counted as
    // open.
    const struct { const char* sql; const char* open; } cases[] = {
        {"select 'a' from X", ""}, {"select 'it''s' from X", ""}, {"select 'offen from X", "'"},
        {"select \"Spalte from X", "\""}, {"select 1 /* offen", "/*"}, {"select 1 /**/ from X -- ende", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnclosedPart(QString::fromUtf8(c.sql)), QString::fromUtf8(c.open)) << c.sql;
}

} // namespace
