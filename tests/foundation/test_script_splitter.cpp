/*
 * Checks splitScript, which cuts an SQL script into statements at the current terminator.
 * Terminators inside quoted strings, double-quoted names and comments do not count, and SET TERM
 * switches the terminator. Each statement comes back trimmed, without its terminator or leading
 * comments, together with the line it starts on. SET TERM lines yield no statement.
 */
#include "foundation/sql/ScriptSplitter.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace qel;

namespace {

// Keeps only the statement texts so that a whole result compares as one list.
QStringList texts(const QString& script)
{
    QStringList out;
    for (const auto& s : splitScript(script))
        out << s.text;
    return out;
}

TEST(ScriptSplitter, SplitsAtTerminatorsOutsideQuotesAndComments)
{
    const QString script = QStringLiteral(
        "-- Kopf; mit Semikolon\n"
        "create table A (X varchar(10) default 'a;b');\n"
        "/* Block; */ insert into A values ('it''s; fine');\n"
        "select \"Spalte;1\" from A;\n"
        "\n");
    EXPECT_EQ(texts(script), (QStringList{
        QStringLiteral("create table A (X varchar(10) default 'a;b')"),
        QStringLiteral("insert into A values ('it''s; fine')"),
        QStringLiteral("select \"Spalte;1\" from A")}));
}

TEST(ScriptSplitter, SetTermChangesTheTerminatorForProcedureBodies)
{
    const QString script = QStringLiteral(
        "create sequence G;\n"
        "SET TERM ^ ;\n"
        "create procedure P returns (ID bigint) as\nbegin\n  ID = next value for G;\n  suspend;\nend^\n"
        "SET TERM ; ^\n"
        "select ID from P;");
    const auto statements = splitScript(script);
    ASSERT_EQ(statements.size(), 3u);
    EXPECT_TRUE(statements[1].text.startsWith(QStringLiteral("create procedure P")));
    EXPECT_TRUE(statements[1].text.endsWith(QStringLiteral("end")));
    EXPECT_EQ(statements[1].line, 3);
    EXPECT_EQ(statements[2].text, QStringLiteral("select ID from P"));
    EXPECT_EQ(statements[2].line, 9);
}

TEST(ScriptSplitter, TerminatorsOfDifferentLengths)
{
    // With the two-character terminator "!!", the semicolon inside the trigger body stays part of
    // the text.
    const QString script = QStringLiteral(
        "SET TERM !! ;\n"
        "create trigger T for X before insert as begin new.A = 1; end!!\n"
        "SET TERM ; !!\n"
        "select 1 from X;");
    EXPECT_EQ(texts(script), (QStringList{QStringLiteral("create trigger T for X before insert as begin new.A = 1; end"),
                                          QStringLiteral("select 1 from X")}));
}

TEST(ScriptSplitter, LastStatementWithoutTerminatorAndCommentOnlyTail)
{
    EXPECT_EQ(texts(QStringLiteral("select 1 from X")), QStringList{QStringLiteral("select 1 from X")});
    // A comment after the last terminator makes no statement of its own, and a script of blanks
    // yields none.
    EXPECT_EQ(texts(QStringLiteral("select 1 from X;\n-- Ende\n")), QStringList{QStringLiteral("select 1 from X")});
    EXPECT_TRUE(texts(QStringLiteral("  \n")).isEmpty());
}

} // namespace
