// What the comparer leaves alone: columns and tables only the database has, narrowing type
// changes, NOT NULL over existing empty values. They stay as they are and are named in the
// script's comments; the adaption still counts as done.

#include "StructureTestSupport.h"

#include "foundation/sql/SqlHelpers.h"
#include "shell/structure/SchemaComparer.h"
#include "shell/structure/StructureAdapter.h"

using namespace qel;
using namespace qel::structure;
using namespace qel::structtest;

namespace {

// Returns true as soon as one line holds `part` as a substring, so the checks below can match a
// message by a fragment without its full wording. An empty list gives false.
bool anyContains(const QStringList& lines, const QString& part)
{
    return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(part); });
}

// The database side is wider or larger everywhere except BEITRAG. It also has the extra NOTIZ
// column and the T_ALT table. Only the BEITRAG widening may become a statement.
TEST(StructureComparer, ColumnOnlyInDatabaseSurvivesAndNarrowingIsOnlyReported)
{
    ScratchDatabase templ(QStringLiteral(
        "CREATE TABLE T_MITGLIED (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20), BEITRAG NUMERIC(18,4), ANZAHL SMALLINT);"));
    // The inserted NAME holds 36 characters, more than the template's VARCHAR(20). ANZAHL holds
    // 100000, beyond the SMALLINT range of 32767. Narrowing either column would therefore lose or
    // reject existing data.
    ScratchDatabase database(QStringLiteral(
        "CREATE TABLE T_MITGLIED (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(80), BEITRAG NUMERIC(9,2), "
        "ANZAHL INTEGER, NOTIZ VARCHAR(200));\n"
        "CREATE TABLE T_ALT (X INTEGER);\n"
        "INSERT INTO T_MITGLIED VALUES (1, 'Kleingartenverein Sonnenschein e. V.', 12.34, 100000, 'bleibt');\n"
        "INSERT INTO T_ALT VALUES (7);\n"));
    // Rows are captured before adapting, so they can be compared after the script has run.
    const Snapshot before = takeSnapshot(database.db());

    // adapt() compares the two schemas, runs the resulting script on `database` and compares
    // again. The outcome is read from `script`, `run` and `remaining`.
    const AdaptionResult result = StructureAdapter(templ.db(), database.db()).adapt();

    // The streamed script text and run error are printed only when the assertion fails.
    ASSERT_TRUE(result.success()) << qPrintable(result.script.toText()) << qPrintable(result.run.error);
    const QStringList comments = result.script.comments();
    // The comparer names each case it leaves alone in a script comment, not a statement.
    EXPECT_TRUE(anyContains(comments, "Spalte T_MITGLIED.NOTIZ gibt es nur in der Datenbank")) << qPrintable(comments.join('\n'));
    EXPECT_TRUE(anyContains(comments, "Tabelle T_ALT gibt es nur in der Datenbank"));
    // The message carries both the database's and the template's type, so the reader can see what
    // was kept.
    EXPECT_TRUE(anyContains(comments, "T_MITGLIED.NAME ist in der Datenbank VARCHAR(80), in der Vorlage VARCHAR(20): der Typ wird nicht verkleinert"));
    EXPECT_TRUE(anyContains(comments, "T_MITGLIED.ANZAHL ist in der Datenbank INTEGER, in der Vorlage SMALLINT"));
    // The one widening is done; nothing is dropped or made smaller.
    EXPECT_EQ(result.script.statements(), QStringList{"ALTER TABLE \"T_MITGLIED\" ALTER COLUMN \"BEITRAG\" TYPE NUMERIC(18,4)"});

    // The schema is read back from the server, so these checks see what was really stored and not
    // what the script claimed.
    const Schema after = readSchema(database.db());
    // The type is rendered with the database's default character set passed in. It must still read
    // VARCHAR(80), the database's width, not the template's 20.
    EXPECT_EQ(after.table("T_MITGLIED")->column("NAME")->type.sql(after.defaultCharset), "VARCHAR(80)");
    EXPECT_EQ(after.table("T_MITGLIED")->column("ANZAHL")->type.sql(), "INTEGER");
    ASSERT_NE(after.table("T_MITGLIED")->column("NOTIZ"), nullptr);
    // retake rereads the same tables as `before`, and every value must be unchanged, including the
    // 36-character name and 100000.
    EXPECT_EQ(retake(database.db(), before).rows, before.rows);
    // The fresh comparison still names what stays, as comments only.
    EXPECT_FALSE(result.remaining.hasStatements());
    // The second comparison still reports NOTIZ. This shows the leftovers are reported again on
    // every run, yet never turn into statements.
    EXPECT_TRUE(anyContains(result.remaining.comments(), "T_MITGLIED.NOTIZ"));
}

// Row 1 has a NULL NAME, so NAME cannot take the template's NOT NULL. PLZ is new, and every
// existing row would get it empty.
TEST(StructureComparer, NotNullIsNotForcedOverEmptyValues)
{
    ScratchDatabase templ(QStringLiteral(
        "CREATE TABLE T_MITGLIED (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20) NOT NULL, PLZ VARCHAR(5) NOT NULL);"));
    ScratchDatabase database(QStringLiteral(
        "CREATE TABLE T_MITGLIED (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20));\n"
        "INSERT INTO T_MITGLIED VALUES (1, NULL);\n"
        "INSERT INTO T_MITGLIED VALUES (2, 'Weber');\n"));
    const Snapshot before = takeSnapshot(database.db());

    const AdaptionResult result = StructureAdapter(templ.db(), database.db()).adapt();

    ASSERT_TRUE(result.success()) << qPrintable(result.script.toText()) << qPrintable(result.run.error);
    const QStringList comments = result.script.comments();
    EXPECT_TRUE(anyContains(comments, "Spalte T_MITGLIED.NAME enthält leere Werte (NULL): NOT NULL wird nicht gesetzt."));
    EXPECT_TRUE(anyContains(comments, "Spalte T_MITGLIED.PLZ wird ohne NOT NULL angelegt"));
    // PLZ is added without NOT NULL, and no statement touches NAME.
    EXPECT_EQ(result.script.statements(), QStringList{"ALTER TABLE \"T_MITGLIED\" ADD \"PLZ\" VARCHAR(5)"});
    EXPECT_EQ(retake(database.db(), before).rows, before.rows);

    // Once the empty value is filled, the next adaption sets NOT NULL.
    ExecuteIBSQL(database.db(), QStringLiteral("update T_MITGLIED set NAME = ? where NAME is null"), {QStringLiteral("Koch")});
    const AdaptionResult again = StructureAdapter(templ.db(), database.db()).adapt();
    EXPECT_TRUE(again.success());
    // contains is used rather than an exact list, so other statements in the second script do not
    // fail this check.
    EXPECT_TRUE(again.script.statements().contains("ALTER TABLE \"T_MITGLIED\" ALTER COLUMN \"NAME\" SET NOT NULL"));
}

// One classification case: column A gets `from`, column B gets `to`, and changing A's type into
// B's must give `expected`.
struct TypeCase {
    QString from;
    QString to;
    TypeChange expected;
};

class TypeChangeTest : public ::testing::TestWithParam<TypeCase> {
protected:
    // One scratch database is shared by all parameter instances of the suite and created and
    // dropped once. Each case therefore adds its own table rather than getting a fresh database.
    static void SetUpTestSuite() { s_database = new ScratchDatabase; }
    static void TearDownTestSuite() { delete s_database; }
    static ScratchDatabase* s_database;
};
ScratchDatabase* TypeChangeTest::s_database = nullptr;

// The types as the server stores them, read back from a table with both columns.
TEST_P(TypeChangeTest, ClassifiesWhatAChangeDoesToTheValues)
{
    // The counter is static across all instances and incremented before use. The first case
    // creates T_TYP1, the next T_TYP2, and so on. Without this, CREATE TABLE would clash in the
    // shared database.
    static int number = 0;
    const QString table = QStringLiteral("T_TYP%1").arg(++number);
    runScript(s_database->db(), QStringLiteral("CREATE TABLE %1 (A %2, B %3);").arg(table, GetParam().from, GetParam().to));
    // Both types are read back as the server stored them, not parsed from the text, so
    // classifyTypeChange sees the same form it sees in real comparisons.
    const Schema schema = readSchema(s_database->db());
    const Table* t = schema.table(table);
    EXPECT_EQ(classifyTypeChange(t->column("A")->type, t->column("B")->type), GetParam().expected)
        << qPrintable(GetParam().from) << " -> " << qPrintable(GetParam().to);
}

// The digits before the point decide the numeric cases. NUMERIC(9,2) has 7 and NUMERIC(18,4) has
// 14, so that change widens. (18,2) to (18,4) drops from 16 to 14, so it narrows even though the
// scale grows. INTEGER to NUMERIC(9,2) leaves 7 places for up to 10-digit integers.
INSTANTIATE_TEST_SUITE_P(Types, TypeChangeTest, ::testing::Values(
    TypeCase{"VARCHAR(20)", "VARCHAR(20)", TypeChange::Same},
    TypeCase{"VARCHAR(20)", "VARCHAR(21)", TypeChange::Widen},
    TypeCase{"CHAR(2)", "VARCHAR(2)", TypeChange::Widen},
    TypeCase{"VARCHAR(2)", "CHAR(2)", TypeChange::Incompatible},
    TypeCase{"VARCHAR(20)", "VARCHAR(19)", TypeChange::Narrow},
    TypeCase{"VARCHAR(20) CHARACTER SET UTF8", "VARCHAR(40) CHARACTER SET ISO8859_1", TypeChange::Incompatible},
    TypeCase{"SMALLINT", "BIGINT", TypeChange::Widen},
    TypeCase{"BIGINT", "INTEGER", TypeChange::Narrow},
    TypeCase{"NUMERIC(9,2)", "NUMERIC(18,4)", TypeChange::Widen},
    TypeCase{"NUMERIC(18,4)", "NUMERIC(18,2)", TypeChange::Narrow},
    TypeCase{"NUMERIC(18,2)", "NUMERIC(18,4)", TypeChange::Narrow}, // fewer places before the point
    TypeCase{"INTEGER", "NUMERIC(9,2)", TypeChange::Narrow},
    TypeCase{"INTEGER", "DOUBLE PRECISION", TypeChange::Widen},
    TypeCase{"FLOAT", "DOUBLE PRECISION", TypeChange::Widen},
    TypeCase{"DOUBLE PRECISION", "NUMERIC(18,4)", TypeChange::Narrow},
    TypeCase{"DATE", "TIMESTAMP", TypeChange::Incompatible},
    TypeCase{"INTEGER", "VARCHAR(20)", TypeChange::Incompatible},
    TypeCase{"BLOB SUB_TYPE TEXT", "BLOB SUB_TYPE BINARY", TypeChange::Incompatible}));

} // namespace
