// Running the adaption: statement by statement with log lines and progress, stopping at the
// first failure with the statement and the server's message, and counting the adaption as
// done only when a fresh comparison finds nothing left. The script text reads back as the
// same statements.

#include "StructureTestSupport.h"

#include "shell/structure/StructureAdapter.h"

using namespace qel;
using namespace qel::structure;
using namespace qel::structtest;

namespace {

const QString Members = QStringLiteral("CREATE TABLE T_MITGLIED (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20));\n");

// Procedures with ";" in their bodies, one with "^" in a comment, a trigger, a view and a
// column: the text needs SET TERM with more than one terminator.
const QString Template = Members + QStringLiteral(
    "ALTER TABLE T_MITGLIED ADD ORT VARCHAR(30) DEFAULT 'Berlin';\n"
    "CREATE VIEW V_ORTE AS SELECT DISTINCT ORT FROM T_MITGLIED;\n"
    "SET TERM ~ ;\n"
    "CREATE PROCEDURE P_HOCH (X INTEGER) RETURNS (Y INTEGER) AS\n"
    "BEGIN\n"
    "  Y = X * X; -- X^2, kein Terminator\n"
    "  SUSPEND;\n"
    "END~\n"
    "CREATE TRIGGER T_MITGLIED_BI FOR T_MITGLIED BEFORE INSERT AS\n"
    "BEGIN\n"
    "  IF (NEW.NAME = '') THEN NEW.NAME = NULL;\n"
    "END~\n"
    "SET TERM ; ~\n");

struct Recorder {
    QStringList lines;
    std::vector<std::pair<int, int>> steps;

    StructureCallbacks callbacks()
    {
        return {[this](const QString& l) { lines << l; }, [this](int p, int m) { steps.emplace_back(p, m); }};
    }
};

TEST(StructureRunner, ScriptTextReadsBackAsTheSameStatementsAndRuns)
{
    ScratchDatabase templ(Template);
    ScratchDatabase database(Members + "INSERT INTO T_MITGLIED VALUES (1, 'Fischer');");
    const UpdateScript script = StructureAdapter(templ.db(), database.db()).compare();
    ASSERT_GE(script.statementCount(), 5);

    const QString text = script.toText();
    EXPECT_TRUE(text.contains("SET TERM ^ ;")) << qPrintable(text);
    EXPECT_TRUE(text.contains("SET TERM ~ ")) << qPrintable(text);
    EXPECT_TRUE(text.trimmed().endsWith("SET TERM ; ^")) << "the script ends with the normal terminator";
    EXPECT_EQ(UpdateScript::fromText(text).statements(), script.statements());

    Recorder recorder;
    const AdaptionResult result = StructureAdapter(templ.db(), database.db(), recorder.callbacks()).execute(text);
    EXPECT_TRUE(result.success()) << qPrintable(result.run.failedStatement) << qPrintable(result.run.error);
    EXPECT_EQ(result.run.executed, script.statementCount());
    // One line per statement, numbered, and the progress runs up to all statements.
    const int total = script.statementCount();
    EXPECT_TRUE(recorder.lines.contains(QStringLiteral("[1/%1] %2").arg(total).arg(script.statements().first().section('\n', 0, 0))));
    EXPECT_TRUE(recorder.lines.contains(QStringLiteral("Die Datenbank entspricht der Vorlage.")));
    ASSERT_FALSE(recorder.steps.empty());
    EXPECT_TRUE(std::find(recorder.steps.begin(), recorder.steps.end(), std::make_pair(total, total)) != recorder.steps.end());
}

TEST(StructureRunner, StopsAtTheFirstFailureWithStatementAndMessage)
{
    ScratchDatabase templ(Members + "ALTER TABLE T_MITGLIED ADD ORT VARCHAR(30);\n"
                                    "ALTER TABLE T_MITGLIED ADD CONSTRAINT UQ_NAME UNIQUE (NAME);\n"
                                    "CREATE INDEX IX_ORT ON T_MITGLIED (ORT);\n");
    ScratchDatabase database(Members + "INSERT INTO T_MITGLIED VALUES (1, 'Fischer');\n"
                                       "INSERT INTO T_MITGLIED VALUES (2, 'Fischer');\n");
    const Snapshot before = takeSnapshot(database.db());
    Recorder recorder;

    const AdaptionResult result = StructureAdapter(templ.db(), database.db(), recorder.callbacks()).adapt();

    EXPECT_FALSE(result.success());
    EXPECT_FALSE(result.run.allExecuted());
    EXPECT_EQ(result.run.failedStatement, "ALTER TABLE \"T_MITGLIED\" ADD CONSTRAINT \"UQ_NAME\" UNIQUE (\"NAME\")");
    EXPECT_TRUE(result.run.error.contains("UQ_NAME")) << qPrintable(result.run.error);
    // The column came before the key and stays; the index after it never ran.
    EXPECT_EQ(result.run.executed, 1);
    EXPECT_EQ(result.run.total, 3);
    EXPECT_TRUE(std::any_of(recorder.lines.begin(), recorder.lines.end(),
                            [](const QString& l) { return l.startsWith("Fehler bei Anweisung 2: "); }));
    EXPECT_EQ(retake(database.db(), before).rows, before.rows);
}

TEST(StructureRunner, NotDoneWhileTheFreshComparisonStillFindsDifferences)
{
    ScratchDatabase templ(Members + "CREATE SEQUENCE G_MITGLIED;");
    ScratchDatabase database(Members);
    StructureAdapter adapter(templ.db(), database.db());

    // A script that was emptied (or edited) before running does not adapt anything.
    const AdaptionResult result = adapter.execute(UpdateScript());

    EXPECT_TRUE(result.run.allExecuted());
    EXPECT_FALSE(result.success());
    EXPECT_EQ(result.remaining.statements(), QStringList{"CREATE SEQUENCE \"G_MITGLIED\""});
}

} // namespace
