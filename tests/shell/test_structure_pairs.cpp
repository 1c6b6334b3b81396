// Template/database pairs, one per kind of difference: the adaption brings the database to
// the template, a fresh comparison finds nothing left, and every row is still there.

#include "StructureTestSupport.h"

#include "foundation/sql/SqlHelpers.h"
#include "shell/structure/SchemaComparer.h"
#include "shell/structure/StructureAdapter.h"

using namespace qel;
using namespace qel::structure;
using namespace qel::structtest;

namespace {

// The members table both sides start from; a case changes one piece of it.
struct MemberTable {
    // The defaults give the base table. A case copies it and changes one field, so template and
    // database differ in just that piece.
    QString name = QStringLiteral("VARCHAR(20)");
    QString count = QStringLiteral("SMALLINT");
    QString fee = QStringLiteral("NUMERIC(9,2)");
    QString placeDefault = QStringLiteral("'Berlin'");
    // Inserted right after ANZAHL's type, so a non-empty value must begin with ", ". With it
    // empty, the table ends in "ANZAHL SMALLINT);".
    QString extra;

    QString ddl() const
    {
        // The arguments fill %1 to %5 in order: name type, place default, fee type, count type and
        // extra columns.
        return QStringLiteral("CREATE TABLE T_MITGLIED (ID INTEGER NOT NULL PRIMARY KEY, NAME %1, "
                              "ORT VARCHAR(30) DEFAULT %2, BEITRAG %3, ANZAHL %4%5);\n")
            .arg(name, placeDefault, fee, count, extra);
    }
};

// Row 3 gives only ID and NAME, so ORT takes the default 'Berlin' and the other columns stay NULL.
// Row 2 sets them to NULL explicitly. The checks below count on these three rows.
const QString Rows = QStringLiteral(
    "INSERT INTO T_MITGLIED (ID, NAME, ORT, BEITRAG, ANZAHL) VALUES (1, 'Müller', 'Köln', 12.50, 3);\n"
    "INSERT INTO T_MITGLIED (ID, NAME, ORT, BEITRAG, ANZAHL) VALUES (2, 'Schulz', NULL, NULL, NULL);\n"
    "INSERT INTO T_MITGLIED (ID, NAME) VALUES (3, 'Özdemir');\n");

// The procedure returns the number of members, 3 with the rows above.
const QString SumProcedure = QStringLiteral(
    "SET TERM ^ ;\n"
    "CREATE PROCEDURE P_ANZAHL RETURNS (N INTEGER) AS\n"
    "BEGIN\n"
    "  SELECT COUNT(*) FROM T_MITGLIED INTO :N;\n"
    "  SUSPEND;\n"
    "END^\n"
    "SET TERM ; ^\n");

const QString NamesView = QStringLiteral("CREATE VIEW V_NAMEN (ID, NAME) AS SELECT ID, NAME FROM T_MITGLIED;\n");
// The procedure reads through the view, so the view cannot be changed while the procedure depends
// on it.
const QString NamesCaller = QStringLiteral(
    "SET TERM ^ ;\n"
    "CREATE PROCEDURE P_NAMEN RETURNS (NAME VARCHAR(60)) AS\n"
    "BEGIN\n"
    "  FOR SELECT NAME FROM V_NAMEN INTO :NAME DO SUSPEND;\n"
    "END^\n"
    "SET TERM ; ^\n");

// P_OUTER always calls P_INNER with one argument, 2. A second parameter therefore needs a default
// to keep that call valid, and with Y = 10 and R = X + Y the result is 12.
QString innerProcedure(const QString& parameters, const QString& body)
{
    return QStringLiteral("SET TERM ^ ;\n"
                          "CREATE PROCEDURE P_INNER (%1) RETURNS (R INTEGER) AS\n"
                          "BEGIN\n  %2\n  SUSPEND;\nEND^\n"
                          "CREATE PROCEDURE P_OUTER RETURNS (R INTEGER) AS\n"
                          "BEGIN\n  SELECT R FROM P_INNER(2) INTO :R;\n  SUSPEND;\nEND^\n"
                          "SET TERM ; ^\n")
        .arg(parameters, body);
}

// One template/database pair. An empty `check` skips the query, and `checkValue` is compared with
// the query's integer result.
struct PairCase {
    const char* name;
    QString templ; // the template's DDL
    QString database; // the database's DDL (its rows follow)
    QString expected; // a piece of the statement that makes the difference good
    QString check; // a query that must give `checkValue` afterwards
    int checkValue = 0;
};

std::vector<PairCase> pairCases()
{
    const MemberTable base;
    // A nullable new column plus a NOT NULL one with a default. Existing rows must take 'A', so
    // the check counts all 3.
    MemberTable withPhone = base;
    withPhone.extra = QStringLiteral(", TELEFON VARCHAR(30), STATUS CHAR(1) DEFAULT 'A' NOT NULL");
    MemberTable wider = base;
    // All three changes widen: VARCHAR 20 to 60, SMALLINT to INTEGER, and NUMERIC 7 to 14 places
    // before the point.
    wider.name = QStringLiteral("VARCHAR(60)");
    wider.count = QStringLiteral("INTEGER");
    wider.fee = QStringLiteral("NUMERIC(18,4)");
    MemberTable otherDefault = base;
    otherDefault.placeDefault = QStringLiteral("'Hamburg'");
    MemberTable named = base;
    named.name = QStringLiteral("VARCHAR(20) NOT NULL");

    // Key column case: the database's STATUS key is VARCHAR(1) and referenced from T_MITGLIED. A
    // fourth row using 'A' is inserted before the common rows. Widening it to VARCHAR(2) must keep
    // the one foreign key.
    return {
        {"NewTable",
         base.ddl() + "CREATE TABLE T_PARZELLE (ID INTEGER NOT NULL PRIMARY KEY, "
                      "ID_MG INTEGER CONSTRAINT FK_PARZELLE_MG REFERENCES T_MITGLIED (ID), GROESSE NUMERIC(9,2));",
         base.ddl(), "CREATE TABLE \"T_PARZELLE\"",
         "select count(*) from RDB$RELATION_CONSTRAINTS where RDB$CONSTRAINT_NAME = 'FK_PARZELLE_MG'", 1},
        {"NewColumn", withPhone.ddl(), base.ddl(), "ADD \"TELEFON\"",
         "select count(*) from T_MITGLIED where STATUS = 'A'", 3},
        {"WidenedColumn", wider.ddl(), base.ddl(), "TYPE VARCHAR(60)",
         "select count(*) from T_MITGLIED where BEITRAG = 12.5", 1},
        {"WidenedKeyColumn",
         "CREATE TABLE T_STATUS (STATUS VARCHAR(2) NOT NULL PRIMARY KEY);\n"
             + MemberTable{.extra = QStringLiteral(", STATUS VARCHAR(2) REFERENCES T_STATUS (STATUS)")}.ddl(),
         "CREATE TABLE T_STATUS (STATUS VARCHAR(1) NOT NULL PRIMARY KEY);\nINSERT INTO T_STATUS VALUES ('A');\n"
             + MemberTable{.extra = QStringLiteral(", STATUS VARCHAR(1) REFERENCES T_STATUS (STATUS)")}.ddl()
             + "INSERT INTO T_MITGLIED (ID, NAME, STATUS) VALUES (4, 'Vorstand', 'A');\n",
         "ALTER TABLE \"T_STATUS\" ALTER COLUMN \"STATUS\" TYPE VARCHAR(2)",
         "select count(*) from RDB$RELATION_CONSTRAINTS where RDB$RELATION_NAME = 'T_MITGLIED' and RDB$CONSTRAINT_TYPE = 'FOREIGN KEY'", 1},
        {"ChangedDefault", otherDefault.ddl(), base.ddl(), "SET DEFAULT 'Hamburg'", {}, 0},
        {"NewIndex", base.ddl() + "CREATE DESCENDING INDEX IX_MITGLIED_NAME ON T_MITGLIED (NAME);", base.ddl(),
         "CREATE DESCENDING INDEX \"IX_MITGLIED_NAME\"", {}, 0},
        {"ChangedIndexAndCheck",
         base.ddl() + "CREATE INDEX IX_MITGLIED_NAME ON T_MITGLIED (NAME, ORT);\n"
                      "ALTER TABLE T_MITGLIED ADD CONSTRAINT CK_ANZAHL CHECK (ANZAHL BETWEEN 0 AND 99);\n",
         base.ddl() + "CREATE INDEX IX_MITGLIED_NAME ON T_MITGLIED (NAME);\n"
                      "ALTER TABLE T_MITGLIED ADD CONSTRAINT CK_ANZAHL CHECK (ANZAHL >= 0);\n",
         "DROP INDEX \"IX_MITGLIED_NAME\"", {}, 0},
        {"NewProcedure", base.ddl() + SumProcedure, base.ddl(), "CREATE OR ALTER PROCEDURE \"P_ANZAHL\"",
         "select N from P_ANZAHL", 3},
        {"ChangedProcedureBody", base.ddl() + SumProcedure,
         base.ddl() + QString(SumProcedure).replace("COUNT(*)", "COUNT(NAME) - 1"), "COUNT(*)",
         "select N from P_ANZAHL", 3},
        {"NewTrigger",
         base.ddl() + "SET TERM ^ ;\nCREATE TRIGGER T_MITGLIED_BI FOR T_MITGLIED BEFORE INSERT AS\n"
                      "BEGIN\n  NEW.NAME = UPPER(NEW.NAME);\nEND^\nSET TERM ; ^\n",
         base.ddl(), "CREATE OR ALTER TRIGGER \"T_MITGLIED_BI\" FOR \"T_MITGLIED\" ACTIVE BEFORE INSERT", {}, 0},
        {"NewViewOnNewColumn",
         withPhone.ddl() + "CREATE VIEW V_TELEFON AS SELECT ID, NAME, TELEFON FROM T_MITGLIED;", base.ddl(),
         "CREATE VIEW \"V_TELEFON\"", "select count(*) from V_TELEFON", 3},
        {"ChangedViewUsedByProcedure",
         base.ddl() + QString(NamesView).replace("FROM T_MITGLIED", "FROM T_MITGLIED WHERE ID > 1") + NamesCaller,
         base.ddl() + NamesView + NamesCaller, "DROP VIEW \"V_NAMEN\"", "select count(*) from P_NAMEN", 2},
        {"NewParameterWithCaller",
         base.ddl() + innerProcedure("X INTEGER, Y INTEGER = 10", "R = X + Y;"),
         base.ddl() + innerProcedure("X INTEGER", "R = X;"), "\"Y\" INTEGER = 10", "select R from P_OUTER", 12},
        {"NotNullWithoutEmptyValues", named.ddl(), base.ddl(), "SET NOT NULL", {}, 0},
        {"KeysChecksDomainsSequencesExceptions",
         MemberTable{.extra = QStringLiteral(", KASSE D_BETRAG, CONSTRAINT UQ_MITGLIED_NAME UNIQUE (NAME)")}.ddl()
             .prepend("CREATE DOMAIN D_BETRAG AS NUMERIC(18,2) DEFAULT 0;\n")
             + "ALTER TABLE T_MITGLIED ADD CONSTRAINT CK_ANZAHL CHECK (ANZAHL >= 0);\n"
               "CREATE SEQUENCE G_MITGLIED;\nCREATE EXCEPTION E_MITGLIED 'Mitglied fehlt';\n",
         base.ddl(), "ADD CONSTRAINT \"CK_ANZAHL\" CHECK",
         "select count(*) from T_MITGLIED where KASSE is null or KASSE = 0", 3},
        {"Grants", base.ddl() + "CREATE ROLE KASSE;\nGRANT SELECT ON T_MITGLIED TO ROLE KASSE;\n"
                                "GRANT UPDATE (ORT) ON T_MITGLIED TO USER KASSIERER WITH GRANT OPTION;\n",
         base.ddl(), "GRANT UPDATE (\"ORT\") ON TABLE \"T_MITGLIED\" TO USER \"KASSIERER\" WITH GRANT OPTION", {}, 0},
    };
}

// Each PairCase is one instance, and the instance name comes from its `name` field.
class StructurePairTest : public ::testing::TestWithParam<PairCase> {};

TEST_P(StructurePairTest, AdaptionLeavesNoDifferenceAndKeepsEveryRow)
{
    const PairCase& c = GetParam();
    ScratchDatabase templ(c.templ);
    // The common rows are appended after the database's own DDL, so they exist before adapting in
    // every case.
    ScratchDatabase database(c.database + Rows);
    const Snapshot before = takeSnapshot(database.db());

    StructureAdapter adapter(templ.db(), database.db());
    const AdaptionResult result = adapter.adapt();

    const QString script = result.script.toText();
    // The expected fragment shows which statement kind the difference was turned into, for example
    // a DROP VIEW for the changed view the procedure uses.
    EXPECT_TRUE(script.contains(c.expected)) << qPrintable(script);
    // ASSERT stops the case at the first failing statement, because the later checks would be
    // meaningless.
    ASSERT_TRUE(result.run.allExecuted()) << qPrintable(result.run.failedStatement) << "\n" << qPrintable(result.run.error);
    EXPECT_FALSE(result.remaining.hasStatements()) << qPrintable(result.remaining.toText());
    EXPECT_TRUE(result.success());
    // A comparison from scratch agrees.
    EXPECT_EQ(compareSchemas(readSchema(templ.db()), readSchema(database.db())).statementCount(), 0);

    EXPECT_EQ(retake(database.db(), before).rows, before.rows);
    // Guards the row comparison from passing on empty snapshots.
    EXPECT_GE(rowCount(before), 3);
    // Most checks prove that new logic runs on the existing rows. The old procedure body
    // COUNT(NAME) - 1 gives 2, and the template's gives 3. The view filtered to ID > 1 gives 2.
    if (!c.check.isEmpty()) {
        // The check runs as a scalar subquery against the single-row RDB$DATABASE, so every query,
        // count or procedure output comes back as one column N. For example: select (select N from
        // P_ANZAHL) as N from RDB$DATABASE.
        EXPECT_EQ(GetIBSQLResult(database.db(), QStringLiteral("N"), QStringLiteral("select (%1) as N from RDB$DATABASE").arg(c.check)).toInt(),
                  c.checkValue);
    }
}

// ValuesIn takes the whole vector built by pairCases when the suite is registered.
INSTANTIATE_TEST_SUITE_P(Kinds, StructurePairTest, ::testing::ValuesIn(pairCases()),
                         [](const ::testing::TestParamInfo<PairCase>& info) { return std::string(info.param.name); });

} // namespace
