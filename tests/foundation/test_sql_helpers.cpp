/*
 * Checks the SQL helpers against a three-row table T_X built fresh for each test. Statements run
 * through ExecuteIBSQL, and single values or one row's named columns are read back with
 * GetIBSQLResult and GetIBSQLResults. FillListFromSQL fills text and key lists. Empty SQL does
 * nothing and reports failure, and an unknown column throws an Error. More than one row is
 * reported to the prompter as ambiguous. The SqlLiterals cases check the text formatters
 * separately.
 */
#include "TestDatabase.h"

#include "foundation/db/DbError.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/sql/SqlLiterals.h"
#include "foundation/interaction/ScriptedPrompter.h"

#include <ostream>

using namespace qel;

namespace qel {
// Failure messages name the entries (found by argument lookup in the entry's namespace).
static void PrintTo(const ListEntry& e, std::ostream* os)
{
    *os << e.text.toStdString() << '/' << e.key;
}
} // namespace qel

namespace {

// Rows: Anna with 10.50, Bernd with a NULL amount, and Cäcilie with a default Money.
class SqlHelpers : public qel::test::DatabaseTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("create table T_X (ID integer, NAME varchar(40), BETRAG numeric(18,4))")));
        const VarArray rows[] = {{1, QStringLiteral("Anna"), Money::fromCents(1050)},
                                 {2, QStringLiteral("Bernd"), Value()},
                                 {3, QStringLiteral("Cäcilie"), Money()}};
        for (const VarArray& row : rows)
            ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_X values (?, ?, ?)"), row));
    }
    // Messages from the helpers go to the scripted prompter, so each test can check what was
    // reported.
    ScriptedPrompter m_prompter;
    ScopedPrompter m_scope{m_prompter};
};

TEST_F(SqlHelpers, EmptySqlTouchesNothing)
{
    EXPECT_FALSE(ExecuteIBSQL(db(), QString()));
    EXPECT_FALSE(ExecuteIBSQL(db(), QStringLiteral("   ")));
    EXPECT_TRUE(GetIBSQLResult(db(), QStringLiteral("ID"), QString()).isEmpty());
    VarArray row{1};
    // A row passed in is emptied even when the SQL is empty.
    EXPECT_FALSE(GetIBSQLResults(db(), QStringLiteral("ID"), QString(), row));
    EXPECT_TRUE(row.empty());
}

TEST_F(SqlHelpers, DoubleQuotesInCodeWrittenSqlBecomeLiterals)
{
    // The code's own literals may use double quotes; bound values are never rewritten.
    EXPECT_EQ(GetIBSQLResult(db(), QStringLiteral("ID"), QStringLiteral("select ID from T_X where NAME = \"Bernd\"")).toInt(), 2);
    // The value is bound, so its double quotes are stored as typed and read back unchanged.
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_X (ID, NAME) values (?, ?)"), {4, QStringLiteral("\"Zitat\"")}));
    EXPECT_EQ(GetIBSQLResult(db(), QStringLiteral("NAME"), QStringLiteral("select NAME from T_X where ID = ?"), {4}).toString(),
              QStringLiteral("\"Zitat\""));
}

TEST_F(SqlHelpers, ResultsReadTheNamedColumnsOfTheSingleRow)
{
    VarArray row;
    // The column names are split at commas and trimmed, and the row holds them in the order named.
    ASSERT_TRUE(GetIBSQLResults(db(), QStringLiteral("ID, NAME ,BETRAG"), QStringLiteral("select * from T_X where ID = ?"), row, {2}));
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(row[0].toInt(), 2);
    EXPECT_EQ(row[1].toString(), QStringLiteral("Bernd"));
    EXPECT_TRUE(row[2].isEmpty());
    EXPECT_TRUE(m_prompter.messages().isEmpty());

    // No matching row gives a plain false with an emptied row and no message, unlike the two-row
    // case below.
    EXPECT_FALSE(GetIBSQLResults(db(), QStringLiteral("ID"), QStringLiteral("select ID from T_X where ID = 99"), row));
    EXPECT_TRUE(row.empty());
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

TEST_F(SqlHelpers, TwoRowsAreAmbiguous)
{
    VarArray row;
    // IDs 1 and 2 both match, so nothing is read and one message calls the query ambiguous.
    EXPECT_FALSE(GetIBSQLResults(db(), QStringLiteral("ID"), QStringLiteral("select ID from T_X where ID < 3"), row));
    EXPECT_TRUE(row.empty());
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_EQ(m_prompter.lastMessage().text, QStringLiteral("Abfrage mehrdeutig!"));
}

TEST_F(SqlHelpers, UnknownColumnReachesTheCaller)
{
    EXPECT_THROW(GetIBSQLResult(db(), QStringLiteral("NOPE"), QStringLiteral("select ID from T_X")), Error);
    VarArray row;
    EXPECT_THROW(GetIBSQLResults(db(), QStringLiteral("ID,NOPE"), QStringLiteral("select ID from T_X where ID = 1"), row), Error);
}

TEST_F(SqlHelpers, ListsKeepQueryOrderAndKeys)
{
    QList<ListEntry> list{{QStringLiteral("alt"), 9}};
    // The list is replaced, not appended to: "alt" is gone. The entries keep the select's
    // descending order, with ID as key.
    FillListFromSQL(db(), QStringLiteral("select ID, NAME from T_X order by NAME desc"), QStringLiteral("NAME"), list, QStringLiteral("ID"));
    EXPECT_EQ(list, (QList<ListEntry>{{QStringLiteral("Cäcilie"), 3}, {QStringLiteral("Bernd"), 2}, {QStringLiteral("Anna"), 1}}));

    // Without a key field every key is 0. The bound 1 leaves Bernd and Cäcilie.
    FillListFromSQL(db(), QStringLiteral("select NAME from T_X where ID > ? order by ID"), QStringLiteral("NAME"), list, {}, {1});
    EXPECT_EQ(list, (QList<ListEntry>{{QStringLiteral("Bernd"), 0}, {QStringLiteral("Cäcilie"), 0}}));
}

TEST_F(SqlHelpers, ListKeepsTheLinesReadBeforeAnError)
{
    QList<ListEntry> list;
    // The third row divides by zero while it is fetched.
    FillListFromSQL(db(), QStringLiteral("select NAME, 1 / (3 - ID) as Q from T_X order by ID"), QStringLiteral("NAME"), list);
    // Anna (3 - 1) and Bernd (3 - 2) are fetched before Cäcilie's 1 / 0 fails. The error does not
    // reach the caller, and the two lines stay.
    EXPECT_EQ(list, (QList<ListEntry>{{QStringLiteral("Anna"), 0}, {QStringLiteral("Bernd"), 0}}));

    // A select that fails at once leaves the list empty, so the two earlier entries were cleared
    // first.
    FillListFromSQL(db(), QStringLiteral("select X from NO_SUCH_TABLE"), QStringLiteral("X"), list);
    EXPECT_TRUE(list.isEmpty());
}

struct LiteralCase {
    const char* input;
    const char* expected;
};

TEST(SqlLiterals, FloatStr)
{
    // The comma becomes a dot and blanks go. Empty gives 0, and 1,5E-5 comes out as 0.0000 rather
    // than in exponent form.
    const LiteralCase cases[] = {{"12,5", "12.5"}, {"", "0"}, {"1,5E-5", "0.0000"}, {"3 ", "3"}, {"-0,25", "-0.25"}, {"7.5", "7.5"}};
    for (const auto& c : cases)
        EXPECT_EQ(SQLFloatStr(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
}

TEST(SqlLiterals, DateStr)
{
    // Valid dates are quoted as typed, with 1.2.2024 not padded. Empty, impossible or non-date
    // text gives the literal NULL.
    const LiteralCase cases[] = {{"31.12.2024", "'31.12.2024'"}, {"", "NULL"}, {"31.02.2024", "NULL"}, {"Montag", "NULL"}, {"1.2.2024", "'1.2.2024'"}};
    for (const auto& c : cases)
        EXPECT_EQ(SQLDateStr(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
}

TEST(SqlLiterals, FlagsAndQuotes)
{
    EXPECT_EQ(BoolToJN(true), QStringLiteral("J"));
    EXPECT_EQ(BoolToJN(false), QStringLiteral("N"));
    // StripQuotes removes apostrophes rather than doubling them.
    EXPECT_EQ(StripQuotes(QStringLiteral("O'Brien's")), QStringLiteral("OBriens"));
    EXPECT_EQ(StripQuotes(QStringLiteral("Müller")), QStringLiteral("Müller"));
}

} // namespace
