// Tables copied to XML files and back: every column type survives; an import replaces the
// rows all at once or not at all.

#include "TestDatabase.h"

#include "foundation/core/Error.h"
#include "foundation/data/TableCopy.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/interaction/ScriptedPrompter.h"

#include <QFile>
#include <QTemporaryDir>

using namespace qel;

namespace {

// Fixture that creates T_COPY before each test and fills three rows. The first has awkward values
// in every type. The second has mostly empty but non-NULL values. The third has NULL everywhere
// but the key.
class TableCopy : public qel::test::DatabaseTest {
protected:
    void SetUp() override
    {
        // LAUT is computed from NAME and cannot be inserted. The insert column list leaves it out,
        // yet content() reads it with select *, so the comparisons include it.
        ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral(
            "create table T_COPY (ID bigint not null primary key, NAME varchar(40), FLAG char(1), "
            "KLEIN smallint, BETRAG numeric(18,4), CENTS numeric(15,2), F double precision, B boolean, "
            "D date, T time, TS timestamp, NOTIZ blob sub_type text, DATEN blob sub_type binary, "
            "LAUT computed by (NAME || '!'))")));
        // The binary blob holds every byte value from 0 to 255 once, in order.
        QByteArray bytes;
        for (int i = 0; i < 256; ++i)
            bytes.append(char(i));
        // Row 1 has a key above 2^32 (2^40 + 3), XML-special characters and quotes in NAME, and a
        // negative amount with four decimals. It also has a leap day, milliseconds in the
        // timestamp, and CR LF, tab and umlauts in the memo.
        const VarArray rows[] = {
            {(qint64(1) << 40) + 3, QStringLiteral("Müller & Söhne \"<Laube>\""), QStringLiteral("J"), -7,
             *Money::parse(QStringLiteral("-1234567.8912")), Money::fromCents(5), 0.1, true, QDate(2024, 2, 29),
             QTime(7, 8, 9), QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999)),
             QStringLiteral("Zeile 1\r\nZeile 2\tÄÖÜß"), Value::bytes(bytes)},
            {2, QString(), QString(), 0, Money(), Money(), 0.0, false, Value(), Value(), Value(), QString(),
             Value::bytes(QByteArray())},
            {3, Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value()},
        };
        for (const VarArray& row : rows)
            ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral(
                "insert into T_COPY (ID, NAME, FLAG, KLEIN, BETRAG, CENTS, F, B, D, T, TS, NOTIZ, DATEN) "
                "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"), row));
    }

    // The table's content, exactly (types included), in key order.
    std::vector<VarArray> content()
    {
        std::vector<VarArray> result;
        // The statement and result set live in an inner block so they are gone before the
        // read-only transaction is committed.
        db::Transaction t(db(), db::Transaction::Mode::ReadOnly);
        {
            db::Statement s(t, QStringLiteral("select * from T_COPY order by ID"));
            db::ResultSet rows = s.open();
            while (rows.next())
                result.push_back(rows.row());
        }
        t.commit();
        return result;
    }

    void expectContent(const std::vector<VarArray>& expected)
    {
        const auto now = content();
        ASSERT_EQ(now.size(), expected.size());
        // Comparing cell by cell lets a failure name the row and column and print the current
        // value.
        for (size_t r = 0; r < expected.size(); ++r)
            for (size_t c = 0; c < expected[r].size(); ++c)
                EXPECT_EQ(now[r][c], expected[r][c]) << "row " << r << " column " << c << ": "
                                                     << now[r][c].toString().toStdString();
    }

    // TableXmlFile maps a directory and table name to the file the export writes; the first test
    // shows it ends in /T_COPY_intern.xml.
    QString file() const { return TableXmlFile(m_dir.path(), QStringLiteral("T_COPY")); }

    QTemporaryDir m_dir;
    // Messages the code under test shows are recorded by m_prompter, which m_scope puts in place.
    // m_prompter is declared first, so it is built before and destroyed after the scope.
    ScriptedPrompter m_prompter;
    ScopedPrompter m_scope{m_prompter};
};

TEST_F(TableCopy, ExportAndImportGiveTheTableBackExactly)
{
    const auto before = content();
    ASSERT_TRUE(ExportTableToXML(db(), m_dir.path(), QStringLiteral("T_COPY")));
    EXPECT_TRUE(file().endsWith(QStringLiteral("/T_COPY_intern.xml")));

    // Three kinds of change follow the export: a deleted row, updated values including a blob set
    // to NULL, and an extra row. The import must restore the deleted row, bring back the old
    // values and remove row 99.
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("delete from T_COPY where ID = 2")));
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("update T_COPY set NAME = 'anders', DATEN = null")));
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_COPY (ID) values (99)")));

    ImportTableFromXML(db(), m_dir.path(), QStringLiteral("T_COPY"));
    expectContent(before);
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

// A text pasted from a word processor can hold its line break, a vertical tab, which XML
// cannot carry: the copy keeps it all the same.
TEST_F(TableCopy, TextsWithCharactersXmlCannotCarryComeBackAsTheyWere)
{
    // \v is the vertical tab (0x0B) and \x01 another control character; XML 1.0 text allows
    // neither.
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("update T_COPY set NAME = ? where ID = 2"),
                             {QStringLiteral("Pacht\vGarten 12\x01")}));
    const auto before = content();
    ASSERT_TRUE(ExportTableToXML(db(), m_dir.path(), QStringLiteral("T_COPY")));
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("update T_COPY set NAME = 'anders'")));

    ImportTableFromXML(db(), m_dir.path(), QStringLiteral("T_COPY"));
    expectContent(before);
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

TEST_F(TableCopy, AnImportThatFailsHalfwayLeavesTheTableAsItWas)
{
    ASSERT_TRUE(ExportTableToXML(db(), m_dir.path(), QStringLiteral("T_COPY")));
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("update T_COPY set NAME = 'aktuell'")));
    const auto current = content();

    // The file's third row now repeats the key of its second: the third insert fails after
    // the old rows were deleted and two new ones written.
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray xml = f.readAll();
    f.close();
    // Row 3 is NULL in every column but ID, so it is written as an empty ROW element with only its
    // key. The assertion guards the text this edit depends on.
    ASSERT_TRUE(xml.contains("<ROW ID=\"3\"/>"));
    xml.replace("<ROW ID=\"3\"/>", "<ROW ID=\"2\"/>");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(xml);
    f.close();

    // The failure comes after the delete and two inserts, yet the table must equal its state
    // before the import, not the file's rows and not an empty table.
    EXPECT_THROW(ImportTableFromXML(db(), m_dir.path(), QStringLiteral("T_COPY")), Error);
    EXPECT_EQ(content(), current);
}

TEST_F(TableCopy, AFileLackingAColumnIsRefusedBeforeAnythingChanges)
{
    ASSERT_TRUE(ExportTableToXML(db(), m_dir.path(), QStringLiteral("T_COPY")));
    // NEU now exists in the table but not in the file, and the error message must name it.
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("alter table T_COPY add NEU integer")));
    const auto current = content();
    try {
        ImportTableFromXML(db(), m_dir.path(), QStringLiteral("T_COPY"));
        FAIL() << "missing column accepted";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("NEU"))) << e.message().toStdString();
    }
    EXPECT_EQ(content(), current);
}

TEST_F(TableCopy, AFileWithRowsBeforeItsFieldsIsRefusedBeforeAnythingChanges)
{
    ASSERT_TRUE(ExportTableToXML(db(), m_dir.path(), QStringLiteral("T_COPY")));
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray xml = f.readAll();
    f.close();
    // The rows moved in front of the metadata, as a hand-edited or foreign file may have them.
    const qsizetype rowsFrom = xml.indexOf("<ROWDATA");
    const qsizetype rowsTo = xml.indexOf("</ROWDATA>") + qsizetype(strlen("</ROWDATA>"));
    ASSERT_GT(rowsFrom, 0);
    const QByteArray rows = xml.mid(rowsFrom, rowsTo - rowsFrom);
    xml.remove(rowsFrom, rowsTo - rowsFrom);
    xml.insert(xml.indexOf("<METADATA"), rows);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(xml);
    f.close();

    const auto current = content();
    EXPECT_THROW(ImportTableFromXML(db(), m_dir.path(), QStringLiteral("T_COPY")), Error);
    EXPECT_EQ(content(), current);
}

TEST_F(TableCopy, NoFileOrAnEmptyFileLeavesTheTable)
{
    const auto current = content();
    // No file exists yet. The import does not throw; it shows exactly one message and leaves the
    // table unchanged.
    ImportTableFromXML(db(), m_dir.path(), QStringLiteral("T_COPY"));
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_EQ(m_prompter.lastMessage().text, QStringLiteral("Import von T_COPY fehlgeschlagen"));

    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("create table T_LEER (ID integer)")));
    ASSERT_TRUE(ExportTableToXML(db(), m_dir.path(), QStringLiteral("T_LEER")));
    // An export of the empty table T_LEER is renamed to T_COPY's file. Importing a file without
    // rows leaves T_COPY unchanged, throws nothing and adds no second message, even though the
    // file's fields are not T_COPY's.
    ASSERT_TRUE(QFile::rename(TableXmlFile(m_dir.path(), QStringLiteral("T_LEER")), file()));
    ImportTableFromXML(db(), m_dir.path(), QStringLiteral("T_COPY"));
    EXPECT_EQ(content(), current);
    EXPECT_EQ(m_prompter.messages().size(), 1);
}

TEST_F(TableCopy, OnlyTablesOfTheDatabaseAreCopiedAndAFailedExportLeavesNoOldFile)
{
    // The name carries SQL text and names no table of the database, so the export must throw
    // Error.
    const QString name = QStringLiteral("T_COPY where 1=0; --");
    const QString old = TableXmlFile(m_dir.path(), name);
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<DATAPACKET Version=\"2.0\"/>");
    f.close();
    EXPECT_THROW(ExportTableToXML(db(), m_dir.path(), name), Error);
    // The file already at that name's path is removed, although the export fails.
    EXPECT_FALSE(QFile::exists(old));
}

} // namespace
