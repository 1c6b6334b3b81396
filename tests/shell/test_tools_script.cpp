// The script runner: cutting a script into statements (SET TERM, procedure bodies, comments,
// quotes), checking it, and running it on a real database with the commit left to the user.

#include "TestDatabase.h"

#include "shell/tools/ScriptEngine.h"

#include "foundation/core/Error.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/interaction/ScriptedPrompter.h"

#include <gtest/gtest.h>

using namespace qel;

namespace {

// The sample script holds the splitter's hard cases: block and line comments that contain
// semicolons, a SET TERM switch to ^ so the semicolon inside the procedure body does not end the
// statement, a doubled quote inside a string, and a '--' inside quotes that must not start a
// comment.
const QString Script = QStringLiteral(
    "/* Skript; mit Kommentar */\n"
    "create table T_SKRIPT (ID integer not null primary key, TEXT varchar(40));\n"
    "-- Zeilenkommentar; auch mit Semikolon\n"
    "SET TERM ^ ;\n"
    "create procedure P_SKRIPT (N integer) as\n"
    "begin\n"
    "  insert into T_SKRIPT (ID, TEXT) values (:N, 'aus; Prozedur');\n"
    "end^\n"
    "SET TERM ; ^\n"
    "insert into T_SKRIPT (ID, TEXT) values (1, 'it''s; \"quoted\"');\n"
    "execute procedure P_SKRIPT(2);\n"
    "update or insert into T_SKRIPT (ID, TEXT) values (3, '--kein Kommentar') matching (ID);\n");

// Reads the count back by its alias N through GetIBSQLResult, so the alias in the select and the
// column name passed must match.
int rows(db::Database& db, const QString& table)
{
    return GetIBSQLResult(db, QStringLiteral("N"), QStringLiteral("select count(*) as N from %1").arg(table)).toInt();
}

TEST(ScriptParse, StatementsKindsAndLinesOfAScriptWithSetTermCommentsAndQuotes)
{
    const std::vector<ScriptItem> items = ParseScript(Script);
    // Five statements: the two SET TERM lines and the comments produce no items.
    ASSERT_EQ(items.size(), 5u);
    const struct { const char* kind; int line; const char* end; } expected[] = {
        {"CREATE TABLE", 2, "TEXT varchar(40))"},
        {"CREATE PROCEDURE", 5, "end"},
        {"INSERT", 10, "'it''s; \"quoted\"')"},
        {"EXECUTE PROCEDURE", 11, "P_SKRIPT(2)"},
        {"UPDATE OR INSERT", 12, "matching (ID)"},
    };
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].kind, QString::fromUtf8(expected[i].kind));
        EXPECT_EQ(items[i].line, expected[i].line) << items[i].text.toStdString();
        EXPECT_TRUE(items[i].text.endsWith(QString::fromUtf8(expected[i].end))) << items[i].text.toStdString();
        EXPECT_TRUE(items[i].error.isEmpty());
    }
    // The procedure text keeps its inner semicolon and newline, because ';' was not the terminator
    // there.
    EXPECT_TRUE(items[1].text.contains(QStringLiteral("'aus; Prozedur');\nend")));
    EXPECT_TRUE(ValidateScript(Script));
    // A protocol entry is a header naming the kind, then the statement text without its
    // terminator, then a newline.
    EXPECT_EQ(ProtocolEntry(items[3]), QStringLiteral("Processed Statement EXECUTE PROCEDURE\nexecute procedure P_SKRIPT(2)\n"));
}

TEST(ScriptParse, ErrorsAreFoundWithTheirLines)
{
    // Each case has one faulty statement. For an unclosed comment or quote, the line given is
    // where the opening mark stands, not the end of the script.
    const struct { const char* script; int line; const char* error; } cases[] = {
        {"select 1 from RDB$DATABASE;\nslect 2 from RDB$DATABASE;", 2, "Unbekannte Anweisung"},
        {"insert into T values ('offen);\nselect 1 from RDB$DATABASE;", 1, "Text in ' nicht abgeschlossen"},
        {"select 1 from RDB$DATABASE;\n/* offen\nselect 2 from RDB$DATABASE;", 2, "Kommentar nicht abgeschlossen"},
    };
    for (const auto& c : cases) {
        const QString script = QString::fromUtf8(c.script);
        EXPECT_FALSE(ValidateScript(script)) << c.script;
        bool found = false;
        for (const ScriptItem& item : ParseScript(script)) {
            // Only items with an error are checked, so the valid statements around them may still
            // be parsed.
            if (item.error.isEmpty())
                continue;
            found = true;
            EXPECT_EQ(item.line, c.line) << c.script;
            EXPECT_EQ(item.error, QString::fromUtf8(c.error));
            // The error entry starts with a header that names the same line as item.line.
            EXPECT_TRUE(ErrorEntry(item).startsWith(QStringLiteral("Error Line # %1\n").arg(c.line)));
        }
        EXPECT_TRUE(found) << c.script;
    }
    // A script with nothing but comments has no statement and does not validate.
    EXPECT_FALSE(ValidateScript(QStringLiteral("-- nichts\n")));
}

class ScriptRun : public test::DatabaseTest {
protected:
    // scope is declared after prompter, so it is built after it and destroyed before it. The
    // scripted prompter answers all questions while the test runs.
    ScriptedPrompter prompter;
    ScopedPrompter scope{prompter};
};

TEST_F(ScriptRun, WholeScriptRunsAndTheUserCommits)
{
    ScriptRunnerSession session(db());
    QStringList done;
    // The callback gets each finished statement in order, so all five kinds arrive.
    ASSERT_TRUE(session.execute(Script, [&](const ScriptItem& item) { done << item.kind; }));
    EXPECT_EQ(done.size(), 5);
    // execute leaves its work open. Only AskCommit ends it.
    EXPECT_TRUE(session.hasUncommittedWork());
    prompter.expectQuestion(Prompter::Answer::Yes);
    // AskCommit asks once, and the scripted Yes commits.
    AskCommit(session);
    EXPECT_EQ(prompter.questions(), QStringList{QStringLiteral("Commit ausführen?")});
    // Three rows: ID 1 from the insert, 2 from the procedure, 3 from update or insert.
    EXPECT_EQ(rows(db(), QStringLiteral("T_SKRIPT")), 3);
    // The doubled quote arrives in the table as a single quote, and the semicolon inside the
    // string stays part of the value.
    EXPECT_EQ(GetIBSQLResult(db(), QStringLiteral("TEXT"), QStringLiteral("select TEXT from T_SKRIPT where ID = 1")).toString(),
              QStringLiteral("it's; \"quoted\""));
}

TEST_F(ScriptRun, NoToTheCommitTakesBackTheRowsButNotTheDefinitions)
{
    ScriptRunnerSession session(db());
    // Without a callback, execute runs the same way and reports nothing per statement.
    ASSERT_TRUE(session.execute(Script));
    prompter.expectQuestion(Prompter::Answer::No);
    AskCommit(session);
    // The table was committed when it was made (later statements needed it); its rows were not.
    EXPECT_EQ(rows(db(), QStringLiteral("T_SKRIPT")), 0);
}

TEST_F(ScriptRun, AFailingStatementRollsBackWhatIsOpenAndNamesItsLine)
{
    // This row is committed before the session starts, so the rollback can be seen by the name
    // going back to Alt.
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_VEREINE (ID_VE, VEREIN) values (1, 'Alt')")));
    ScriptRunnerSession session(db());
    // The update runs, the second statement fails, and the delete is never reached.
    const QString script = QStringLiteral("update T_VEREINE set VEREIN = 'Neu';\n"
                                          "insert into T_VEREINE (ID_VE) values (1);\n"
                                          "delete from T_VEREINE;\n");
    EXPECT_FALSE(session.execute(script));
    EXPECT_EQ(session.failure().line, 2);
    // executed counts only finished statements, here the update alone.
    EXPECT_EQ(session.executed(), 1);
    EXPECT_FALSE(session.failure().message.isEmpty());
    // The failure rolled the update back, so nothing is left open.
    EXPECT_FALSE(session.hasUncommittedWork());
    AskCommit(session); // nothing left to ask about
    EXPECT_TRUE(prompter.questions().isEmpty());
    // The update is undone, so the name is still Alt.
    EXPECT_EQ(GetIBSQLResult(db(), QStringLiteral("VEREIN"), QStringLiteral("select VEREIN from T_VEREINE")).toString(),
              QStringLiteral("Alt"));
}

TEST_F(ScriptRun, CommitInTheScriptAndScriptErrorsBeforeAnythingRuns)
{
    ScriptRunnerSession session(db());
    // The script's own COMMIT ends the transaction, and the select after it still runs.
    ASSERT_TRUE(session.execute(QStringLiteral("insert into T_VEREINE (ID_VE) values (5);\ncommit;\nselect * from T_VEREINE;")));
    session.rollback(); // the COMMIT of the script stays

    // The insert is counted because the script committed it before the rollback.
    EXPECT_EQ(rows(db(), QStringLiteral("T_VEREINE")), 1);

    // The misspelled second statement makes the whole script invalid before anything runs. So
    // executed is 0 and the insert of 6 never happens.
    EXPECT_FALSE(session.execute(QStringLiteral("insert into T_VEREINE (ID_VE) values (6);\nslect * from T_VEREINE;")));
    EXPECT_EQ(session.executed(), 0);
    EXPECT_EQ(rows(db(), QStringLiteral("T_VEREINE")), 1);
}

} // namespace
