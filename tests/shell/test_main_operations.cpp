// The main window's shared operations apart from the window: value lists of marked rows,
// the progress bar, cells of the text export, the club box entries, stored queries (only
// selects, bound parameters), the version query and the remote-support module.

#include "TestDatabase.h"

#include "shell/mainwindow/ClubSelection.h"
#include "shell/mainwindow/QueryFile.h"
#include "shell/mainwindow/RemoteSupport.h"
#include "shell/mainwindow/SharedOperations.h"
#include "shell/mainwindow/VersionQuery.h"
#include "shell/tools/SelectGuard.h"

#include "foundation/core/Error.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/interaction/ScriptedPrompter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qel {
namespace {

// A list case holds the delimited list before the call, the value to add or remove, and the list
// expected afterwards.
struct ListCase {
    const char* list;
    const char* value;
    const char* expected;
};

TEST(MainFieldLists, AddFeldwertDistinctKeepsASortedUniqueList)
{
    // In every case the result is sorted, holds the value once and ends with the delimiter. Items
    // are matched whole: "AB,C," plus "B" gives "AB,B,C,", because B is a new item and not part of
    // AB, and sorting puts AB before B.
    const ListCase cases[] = {
        {"B,D,", "A", "A,B,D,"},
        {"A,B,D,", "B", "A,B,D,"},   // already there: only sorted
        {"D,B,", "B", "B,D,"},
        {"", "A", "A,"},
        {"B,D", "A", "A,B,D,"},      // a list without its last delimiter does not swallow the value
        {"AB,C,", "B", "AB,B,C,"},
    };
    for (const ListCase& c : cases)
        EXPECT_EQ(AddFeldwertDistinctText(c.list, c.value, ","), QString::fromUtf8(c.expected))
            << c.list << " + " << c.value;
}

TEST(MainFieldLists, DelFeldwertDistinctRemovesWholeItemsOnly)
{
    // Removal matches only whole items, is case-sensitive and drops only the first match. A list
    // missing its final delimiter comes back with it, so "A,B,C" minus "C" gives "A,B,".
    const ListCase cases[] = {
        {"A,B,C,", "A", "B,C,"},
        {"A,B,C,", "B", "A,C,"},
        {"A,B,C,", "C", "A,B,"},
        {"AB,C,", "B", "AB,C,"},     // B is part of AB, not an item
        {"A,B,B,", "B", "A,B,"},     // the first occurrence only
        {"A,B,C,", "b", "A,B,C,"},   // case-sensitive
        {"", "A", ""},
        {"A,B,C", "C", "A,B,"},
    };
    for (const ListCase& c : cases)
        EXPECT_EQ(DelFeldwertDistinctText(c.list, c.value, ","), QString::fromUtf8(c.expected))
            << c.list << " - " << c.value;
    // With ";;" as the delimiter, the call throws Error instead of returning a list.
    EXPECT_THROW(DelFeldwertDistinctText("A,B,", "A", ";;"), Error);
}

TEST(MainFieldLists, SetFieldOnRowsChangesTheGivenRowsInTheirOrder)
{
    // There are three rows with an integer key and a text column LISTE of width 40.
    RecordData data;
    data.fields = {FieldDef{"ID", Value::Type::Int}, FieldDef{"LISTE", Value::Type::Text, 40}};
    data.rows = {{1, "B,"}, {2, "A,C,"}, {3, "C,"}};
    RecordSet set;
    set.open(std::move(data));
    // The row ids are given as the third row and then the first, the reverse of the table order.
    const std::vector<RecordSet::RowId> rows{set.idAt(2), set.idAt(0)};
    QStringList order;
    // The callback records the value it is given and returns the new one, here the list with "A"
    // added.
    SetFieldOnRows(set, rows, "LISTE", [&](const Value& current) {
        order << current.toString();
        return Value(AddFeldwertDistinctText(current.toString(), "A", ","));
    });
    // The callback ran in the order of the ids passed in. Row 3 went from "C," to "A,C," and row 1
    // from "B," to "A,B,". Row 2 was not passed and keeps "A,C,".
    EXPECT_EQ(order, QStringList({"C,", "B,"}));
    EXPECT_EQ(set.value(0, 1).toString(), "A,B,");
    EXPECT_EQ(set.value(1, 1).toString(), "A,C,");
    EXPECT_EQ(set.value(2, 1).toString(), "A,C,");
    // After the changes the set is back in Browse, not left in an editing state.
    EXPECT_EQ(set.state(), RecordSet::State::Browse);
    // An unknown field name throws, even though the callback would change nothing.
    EXPECT_THROW(SetFieldOnRows(set, rows, "FEHLT", [](const Value& v) { return v; }), Error);
}

TEST(MainProgress, PercentRoundsHalvesToEvenWithoutDividingByZero)
{
    struct Case {
        qint64 position, total;
        int expected;
    };
    // Halves round to even: 12.5 gives 12, 37.5 gives 38, 0.5 gives 0 and 1.5 gives 2. A total of
    // 0 gives 0 for any position. A position past the total is held at 100, as 15/10 shows.
    const Case cases[] = {
        {0, 0, 0}, {5, 0, 0}, {0, 10, 0}, {1, 3, 33}, {2, 3, 67}, {1, 8, 12} /* 12.5 */,
        {3, 8, 38} /* 37.5 */, {1, 200, 0} /* 0.5 */, {3, 200, 2} /* 1.5 */, {10, 10, 100}, {15, 10, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgressPercent(c.position, c.total), c.expected) << c.position << "/" << c.total;
}

TEST(MainOperations, FreeFieldShortName)
{
    EXPECT_EQ(FreeFieldShortName("lF1"), "F1");
}

TEST(MainClubBox, EntryKeys)
{
    // A bar inside the club name does not disturb the key: "A|B Verein | 7" gives 7. An empty
    // entry, one without a bar, or one whose key is not a number all give -1.
    EXPECT_EQ(ClubKeyOfEntry("Gartenfreunde Nord | 12"), 12);
    EXPECT_EQ(ClubKeyOfEntry("A|B Verein | 7"), 7);
    EXPECT_EQ(ClubKeyOfEntry(""), -1);
    EXPECT_EQ(ClubKeyOfEntry("ohne Schlüssel"), -1);
    EXPECT_EQ(ClubKeyOfEntry("Verein | x"), -1);
}

TEST(MainClubBox, EntryOfAClubIsFoundByItsKey)
{
    // Index 0 is the empty entry. A key missing from the list, 0 and -1 all map to it.
    const QStringList entries{"", "Gartenfreunde Nord | 12", "KGV Sonnenhöhe e.V. | 1", "Am Hang | 7"};
    const struct {
        int key;
        int index;
    } cases[] = {
        {12, 1}, {1, 2}, {7, 3},
        {2, 0},  // no such club: the empty entry
        {0, 0}, {-1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClubEntryIndex(entries, c.key), c.index) << c.key;
}

TEST(MainQueryFile, NamedParametersBecomeMarkersOutsideLiteralsAndComments)
{
    // Comments, a quoted literal and a quoted identifier each hold a colon name. Only the two real
    // :JAHR occurrences become markers.
    const ParameterisedQuery q = ParameteriseQuery(
        "select * from T_MITGL -- :KOMMENTAR\n"
        "where JAHR = :JAHR and NAME = 'a:b' and \"X:Y\" = 1 /* :AUCH */ and J2 = :JAHR;\n");
    // The names come in order of appearance with duplicates kept, one per marker, so binding is
    // positional.
    EXPECT_EQ(q.names, QStringList({"JAHR", "JAHR"}));
    // The trailing semicolon and newline are cut, while both comments stay in the text unchanged.
    EXPECT_EQ(q.sql, "select * from T_MITGL -- :KOMMENTAR\n"
                     "where JAHR = ? and NAME = 'a:b' and \"X:Y\" = 1 /* :AUCH */ and J2 = ?");
}

// The fixture table has three rows. The third name contains an apostrophe, which the parameter
// test binds as a value.
class MainOpenSql : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ExecuteIBSQL(db(), "create table T_ABFRAGE (ID integer not null primary key, JAHR integer, "
                                       "NAME varchar(20))"));
        ASSERT_TRUE(ExecuteIBSQL(db(), "insert into T_ABFRAGE values (1, 2023, 'Adler')"));
        ASSERT_TRUE(ExecuteIBSQL(db(), "insert into T_ABFRAGE values (2, 2024, 'Becker')"));
        ASSERT_TRUE(ExecuteIBSQL(db(), "insert into T_ABFRAGE values (3, 2024, 'O''Neill')"));
    }
    // rows is used to prove that none of the refused statements changed the table.
    int rows() { return GetIBSQLResult(db(), "N", "select count(*) as N from T_ABFRAGE").toInt(); }

    ScriptedPrompter m_prompter;
    ScopedPrompter m_scope{m_prompter};
};

TEST_F(MainOpenSql, RefusesEverythingButASelect)
{
    // The statements cover mixed case with a newline after the keyword, EXECUTE BLOCK with and
    // without RETURNS, a DDL statement, and a text that is only a comment.
    const char* refused[] = {
        "DELETE\nFROM T_ABFRAGE",
        "update T_ABFRAGE set NAME = 'x'",
        "insert into T_ABFRAGE values (9, 1, 'x')",
        "EXECUTE BLOCK RETURNS (N integer) AS BEGIN DELETE FROM T_ABFRAGE; N = 1; SUSPEND; END",
        "EXECUTE BLOCK AS BEGIN DELETE FROM T_ABFRAGE; END",
        "drop table T_ABFRAGE",
        "-- nur ein Kommentar",
    };
    for (const char* sql : refused) {
        // The prompter is cleared for each statement, so lastMessage belongs to the statement just
        // run.
        m_prompter.clear();
        EXPECT_FALSE(RunSelectQuery(db(), sql).has_value()) << sql;
        ASSERT_FALSE(m_prompter.messages().isEmpty()) << sql;
        EXPECT_EQ(m_prompter.lastMessage().text, SelectOnlyMessage()) << sql;
    }
    // Firebird reports a locking select as a select: the read-only transaction stops it.
    try {
        // Either outcome passes: no result at all, or an Error whose message names the read-only
        // transaction.
        EXPECT_FALSE(RunSelectQuery(db(), "select * from T_ABFRAGE with lock").has_value());
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("read-only")) << qPrintable(e.message());
    }
    // All three rows are still there after every refused or stopped statement.
    EXPECT_EQ(rows(), 3);
}

TEST_F(MainOpenSql, AsksEachParameterAndBindsTheTypedValue)
{
    // Answers are used in the order the parameters appear, first :JAHR and then :NAME.
    m_prompter.expectText("2024");
    m_prompter.expectText("O'Neill");
    const std::optional<RecordData> data =
        RunSelectQuery(db(), "select ID from T_ABFRAGE where JAHR = :JAHR and NAME <> :NAME order by ID;");
    ASSERT_TRUE(data.has_value());
    ASSERT_EQ(data->rows.size(), 1u);
    EXPECT_EQ(data->rows[0][0].toInt(), 2);
    // Each prompt is the parameter name with its colon, followed by an equals sign.
    EXPECT_EQ(m_prompter.questions(), QStringList({":JAHR=", ":NAME="}));

    // A value that tries to break out of the literal stays a value.
    m_prompter.expectText("x' or '1'='1");
    const std::optional<RecordData> none = RunSelectQuery(db(), "select ID from T_ABFRAGE where NAME = :NAME");
    ASSERT_TRUE(none.has_value());
    // No row has that name, so the result is present but empty. The whole input was compared as
    // one name.
    EXPECT_TRUE(none->rows.empty());
}

TEST_F(MainOpenSql, CancellingAParameterRunsNothing)
{
    // nullopt stands for cancelling the text prompt.
    m_prompter.expectText(std::nullopt);
    EXPECT_FALSE(RunSelectQuery(db(), "select ID from T_ABFRAGE where JAHR = :JAHR").has_value());
    EXPECT_TRUE(m_prompter.allAnswersUsed());
    // A cancelled parameter shows no message, unlike a refused statement.
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

TEST(MainVersionQuery, AddressAndAnswer)
{
    // An empty text means the address is accepted. Among these cases only the https address
    // passes; empty, http and ftp addresses each return a reason.
    EXPECT_FALSE(CheckUpdateUrl("").isEmpty());
    EXPECT_FALSE(CheckUpdateUrl("http://example.org/version.txt").isEmpty());
    EXPECT_FALSE(CheckUpdateUrl("ftp://example.org/version.txt").isEmpty());
    EXPECT_TRUE(CheckUpdateUrl("https://example.org/qel/version.txt").isEmpty());
    // A query that gets no answer yields no value, not an empty version.
    EXPECT_FALSE(QueryDownloadVersion("http://127.0.0.1:9/version").has_value());

    // The first non-empty line is taken and trimmed, including its trailing dot. Text with markup,
    // or no text at all, gives an empty version.
    EXPECT_EQ(ParseVersionText("\n 2.4.11. \r\nmehr Text"), "2.4.11.");
    EXPECT_EQ(ParseVersionText("<html>2.4.11.</html>"), "");
    EXPECT_EQ(ParseVersionText(""), "");
    // 2.4.10. is the version shown in the start-up title, so it gives the fixed "matches" text. A
    // different version gives a message naming both the address and that version.
    EXPECT_EQ(VersionComparisonMessage("2.4.10.", "https://x"),
              "Ihre Programmversion entspricht der aktuellen Downloadversion.");
    EXPECT_TRUE(VersionComparisonMessage("2.4.11.", "https://x").contains("Downloadversion: (https://x) 2.4.11."));
}

TEST(MainRemoteSupport, OnlyModulesOfTheInstallationFolderStart)
{
    // Each module is a shell script that exits at once, so starting it leaves nothing running.
    QTemporaryDir dir;
    auto make = [&](const QString& name, bool executable) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nexit 0\n");
        file.close();
        // Only owner permissions are set, and the execute bit is what separates a module from the
        // non-executable one made below.
        if (executable)
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    // An empty folder gives no modules.
    EXPECT_TRUE(RemoteSupportModules(dir.path()).isEmpty());
    make("uvnc2me_x86", true);
    make("uvnc2me_x64", true);
    make("uvnc2me_nicht_ausfuehrbar", false);
    make("anderes_programm", true);
    const QStringList modules = RemoteSupportModules(dir.path());
    // Listed are only the executable files that carry the module prefix, in sorted order. The
    // executable file with another name and the prefixed file that is not executable are both left
    // out.
    EXPECT_EQ(modules, QStringList({"uvnc2me_x64", "uvnc2me_x86"}));
    // true proposes the x64 module, false the x86 one.
    EXPECT_EQ(ProposedRemoteSupportModule(modules, true), "uvnc2me_x64");
    EXPECT_EQ(ProposedRemoteSupportModule(modules, false), "uvnc2me_x86");

    // An empty return text means the module was started.
    EXPECT_EQ(StartRemoteSupport(dir.path(), "uvnc2me_x64"), "");
    EXPECT_EQ(StartRemoteSupport(dir.path(), "uvnc2me_fehlt"), "Modul für Fernwartung nicht gefunden.");
    EXPECT_EQ(StartRemoteSupport(dir.path(), "anderes_programm"), "Modul für Fernwartung nicht gefunden.");
    // A name that leaves the folder through ".." is refused with the same text as an unknown
    // module.
    EXPECT_EQ(StartRemoteSupport(dir.path(), "uvnc2me_x64/../../bin/sh"), "Modul für Fernwartung nicht gefunden.");
    // A prefixed file that exists but cannot be executed gets its own text, different from a
    // missing module.
    EXPECT_EQ(StartRemoteSupport(dir.path(), "uvnc2me_nicht_ausfuehrbar"), "Fernwartung kann nicht gestartet werden");
}

} // namespace
} // namespace qel
