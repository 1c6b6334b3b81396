/*
 * Tests TADBs, which keeps a temporary database of its own next to the test database, together
 * with its report tables ATAB and ATAB2. TempDbFirebird creates T_X in the test database and
 * copies query results into the temporary database with CreateIBSQLResult, checking values, types,
 * field sizes, duplicate names and refused input. TempDb works on the temporary database alone:
 * building and filling tables, exact money amounts, single-value lookups, one-statement execution,
 * and copying grid rows and marked rows from a RecordSet. The helpers at the top build field
 * definitions and pull whole columns out of RecordData by name.
 */
#include "TestDatabase.h"

#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/tempdb/TempDatabase.h"
#include "foundation/interaction/ScriptedPrompter.h"

using namespace qel;

namespace {

// One text holding umlauts, ß, a double quote, an en dash and an apostrophe, used to check that
// all of them survive a copy unchanged.
const QString Umlauts = QStringLiteral("Gärtnerstraße 5, \"Zur Laube\" – O'Brien: äöüÄÖÜß");

// Sets only name, type and size; size 0 is what fields without a length get here. Precision and
// scale keep FieldDef's defaults unless the caller sets them afterwards.
FieldDef fieldOf(const QString& name, Value::Type type, int size = 0)
{
    FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    return f;
}

// Names come back in field order, so comparing these lists checks order as well as content.
QStringList fieldNames(const FieldDefs& fields)
{
    QStringList names;
    for (const FieldDef& f : fields)
        names << f.name;
    return names;
}

// The values of one column over all rows.
VarArray column(const RecordData& data, const QString& name)
{
    // The name match ignores case and the last matching field wins. An unknown name gives an empty
    // array, which then fails the caller's size or equality check instead of crashing.
    int index = -1;
    for (size_t i = 0; i < data.fields.size(); ++i)
        if (data.fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            index = int(i);
    VarArray values;
    if (index < 0)
        return values;
    // row.at turns a row shorter than the field list into an exception instead of a read past its
    // end.
    for (const VarArray& row : data.rows)
        values.push_back(row.at(size_t(index)));
    return values;
}

// A grid's rows as a list window delivers them: fetched when the set opens.
class FixedRows : public RecordProvider {
public:
    // fetch hands out a copy of the stored data each time, and applyUpdates does nothing, so edits
    // made through the grid never reach m_data.
    explicit FixedRows(RecordData data) : m_data(std::move(data)) {}
    RecordData fetch() override { return m_data; }
    void applyUpdates(RecordSet&) override {}

private:
    RecordData m_data;
};

// Three rows stored in key order 3, 1, 2, with trailing blanks in two names and in one memo. They
// also hold an amount of -0,0001 and NULLs in BETRAG and NOTIZ.
RecordData members()
{
    RecordData data;
    data.fields = {fieldOf(QStringLiteral("ID_MG"), Value::Type::Int),
                   fieldOf(QStringLiteral("NAME"), Value::Type::Text, 40),
                   fieldOf(QStringLiteral("BETRAG"), Value::Type::Money),
                   fieldOf(QStringLiteral("NOTIZ"), Value::Type::Text)};
    // Index 2 is BETRAG, declared with 18 digits and 4 decimals.
    data.fields[2].precision = 18;
    data.fields[2].scale = 4;
    data.rows = {{3, QStringLiteral("Müller   "), Money::fromCents(1050), QStringLiteral("Memo  ")},
                 {1, QStringLiteral("Özdemir"), *Money::parse(QStringLiteral("-0,0001")), Value()},
                 {2, QStringLiteral("Schäfer "), Value(), QStringLiteral("x")}};
    return data;
}

class TempDb : public ::testing::Test {
protected:
    // m_prompter precedes m_scope so it exists for the scope's whole life. m_adbs is declared last
    // and is therefore destroyed first.
    ScriptedPrompter m_prompter;
    ScopedPrompter m_scope{m_prompter};
    TADBs m_adbs;
};

class TempDbFirebird : public qel::test::DatabaseTest {
protected:
    void SetUp() override
    {
        // T_X has one column for each kind the copy maps: bigint, varchar, two numeric scales,
        // date, timestamp, double, char(1) and a text blob.
        ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral(
            "create table T_X (ID bigint, NAME varchar(60), BETRAG numeric(18,4), ANTEIL numeric(9,2), "
            "DATUM date, ZEIT timestamp, FLAECHE double precision, KZ char(1), NOTIZ blob sub_type text)")));
        // Row 1 holds a 12-digit negative amount with four decimals, a leap day, a timestamp with
        // 125 ms, and a memo with a newline and non-ASCII characters.
        const VarArray rows[] = {
            {1, Umlauts, *Money::parse(QStringLiteral("-123456789012,3456")), Money::fromCents(1999),
             QDate(2024, 2, 29), QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58, 125)), 1234.5,
             QStringLiteral("J"), QStringLiteral("Zeile 1\nZeile 2 – ü")},
            {2, QStringLiteral("Bernd"), Value(), Value(), Value(), Value(), Value(), QStringLiteral("N"), Value()},
        };
        for (const VarArray& row : rows)
            ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_X values (?, ?, ?, ?, ?, ?, ?, ?, ?)"), row));
    }
    ScriptedPrompter m_prompter;
    ScopedPrompter m_scope{m_prompter};
    TADBs m_adbs;
};

TEST_F(TempDbFirebird, QueryResultKeepsValuesAndTypes)
{
    // CreateIBSQLResult runs the select on the test database and stores its result as TEMP in
    // m_adbs's temporary database; readQuery reads it back from there.
    ASSERT_TRUE(m_adbs.CreateIBSQLResult(db(), QStringLiteral("TEMP"), QStringLiteral("select * from T_X order by ID")));
    const RecordData data = m_adbs.readQuery(QStringLiteral("select * from TEMP"));
    ASSERT_EQ(data.rows.size(), 2u);

    // The second row holds NULL in every column but ID, NAME and KZ.
    const struct {
        const char* field;
        Value::Type type;
        Value first;
        bool secondEmpty;
    } cases[] = {
        {"ID", Value::Type::Int, qint64(1), false},
        {"NAME", Value::Type::Text, Umlauts, false},
        {"BETRAG", Value::Type::Money, *Money::parse(QStringLiteral("-123456789012,3456")), true},
        {"ANTEIL", Value::Type::Money, Money::fromCents(1999), true},
        {"DATUM", Value::Type::Date, QDate(2024, 2, 29), true},
        {"ZEIT", Value::Type::DateTime, QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58, 125)), true},
        {"FLAECHE", Value::Type::Double, 1234.5, true},
        {"KZ", Value::Type::Text, QStringLiteral("J"), false},
        {"NOTIZ", Value::Type::Text, QStringLiteral("Zeile 1\nZeile 2 – ü"), true},
    };
    // Both numeric scales come back as Money, char(1) and the text blob as Text, bigint as Int,
    // and timestamp as DateTime with its milliseconds intact.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const VarArray values = column(data, QString::fromLatin1(c.field));
        ASSERT_EQ(values.size(), 2u);
        EXPECT_EQ(values[0], c.first);
        EXPECT_EQ(values[0].type(), c.type);
        EXPECT_EQ(values[1].isEmpty(), c.secondEmpty);
    }
    // Field sizes and decimals travel with the copy (the grid and the reports use them).
    const FieldDefs fields = m_adbs.tableFields(QStringLiteral("TEMP"));
    // Indexes follow T_X's column order. Index 1 is NAME (varchar(60)), 3 is ANTEIL with scale 2,
    // and 8 is the text blob NOTIZ, which has no size.
    EXPECT_EQ(fields[1].size, 60);
    EXPECT_EQ(fields[3].scale, 2);
    EXPECT_EQ(fields[8].size, 0);
}

TEST_F(TempDbFirebird, EmptyResultGivesEmptyTableWithTheQueryFields)
{
    // The parameter 99 matches no row, yet TEMP is still created with the select's three columns,
    // the alias SUMME included.
    ASSERT_TRUE(m_adbs.CreateIBSQLResult(db(), QStringLiteral("TEMP"),
                                         QStringLiteral("select ID, NAME, BETRAG as SUMME from T_X where ID > ?"), {99}));
    EXPECT_TRUE(m_adbs.tableExists(QStringLiteral("TEMP")));
    EXPECT_EQ(fieldNames(m_adbs.tableFields(QStringLiteral("TEMP"))),
              (QStringList{QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("SUMME")}));
    EXPECT_EQ(m_adbs.GetAbsSQLResult(QStringLiteral("N"), QStringLiteral("select count(*) as N from TEMP")).toInt(), 0);
    // ATAB is bound to TEMP. Opened on the empty table, it has zero rows but all three fields.
    m_adbs.ATAB().open();
    EXPECT_EQ(m_adbs.ATAB().data().rowCount(), 0);
    EXPECT_EQ(m_adbs.ATAB().data().fieldCount(), 3);
}

TEST_F(TempDbFirebird, TempIsReplacedAndReadResultsStayValid)
{
    ASSERT_TRUE(m_adbs.CreateIBSQLResult(db(), QStringLiteral("TEMP"), QStringLiteral("select ID, NAME from T_X order by ID")));
    TempTable& atab = m_adbs.ATAB();
    atab.open();
    // Both held and atab read the first TEMP; the checks after the replacement show they keep
    // those rows.
    std::unique_ptr<RecordSet> held = m_adbs.openQuery(QStringLiteral("select * from TEMP"));

    // Code-written literals in double quotes; the second copy has other fields.
    ASSERT_TRUE(m_adbs.CreateIBSQLResult(db(), QStringLiteral("temp"),
                                         QStringLiteral("select KZ, BETRAG from T_X where NAME = \"Bernd\"")));
    // The lower-case name still addresses TEMP, whose fields are now KZ and BETRAG and which holds
    // only Bernd's row.
    EXPECT_EQ(fieldNames(m_adbs.tableFields(QStringLiteral("TEMP"))), (QStringList{QStringLiteral("KZ"), QStringLiteral("BETRAG")}));
    EXPECT_EQ(m_adbs.GetAbsSQLResult(QStringLiteral("N"), QStringLiteral("select count(*) as N from TEMP")).toInt(), 1);

    // What was read before keeps its rows until it is opened again.
    EXPECT_EQ(held->rowCount(), 2);
    EXPECT_EQ(held->value(1, 1).toString(), QStringLiteral("Bernd"));
    EXPECT_EQ(atab.data().rowCount(), 2);
    EXPECT_EQ(atab.data().value(0, 1).toString(), Umlauts);
    // Only reopening atab reads the new TEMP, which has one row and the new field KZ.
    atab.open();
    EXPECT_EQ(atab.data().rowCount(), 1);
    EXPECT_EQ(atab.data().value(QStringLiteral("KZ")).toString(), QStringLiteral("N"));
}

TEST_F(TempDbFirebird, RefusedInputLeavesTheTableAlone)
{
    ASSERT_TRUE(m_adbs.CreateIBSQLResult(db(), QStringLiteral("TEMP"), QStringLiteral("select ID from T_X")));
    // An empty table name or a blank select returns false. An unknown column, or a table name
    // carrying further SQL, throws. After all four, TEMP still holds the two rows copied first.
    EXPECT_FALSE(m_adbs.CreateIBSQLResult(db(), QString(), QStringLiteral("select ID from T_X")));
    EXPECT_FALSE(m_adbs.CreateIBSQLResult(db(), QStringLiteral("TEMP"), QStringLiteral("  ")));
    EXPECT_THROW(m_adbs.CreateIBSQLResult(db(), QStringLiteral("TEMP"), QStringLiteral("select NOPE from T_X")), Error);
    EXPECT_THROW(m_adbs.CreateIBSQLResult(db(), QStringLiteral("TEMP; drop table X"), QStringLiteral("select ID from T_X")), Error);
    EXPECT_EQ(m_adbs.GetAbsSQLResult(QStringLiteral("N"), QStringLiteral("select count(*) as N from TEMP")).toInt(), 2);
}

TEST_F(TempDbFirebird, ColumnsNamedTwiceGetNumberedNames)
{
    // The self join yields ID and NAME twice. The first occurrences keep their names and the
    // second get the suffix _1.
    ASSERT_TRUE(m_adbs.CreateIBSQLResult(db(), QStringLiteral("TEMP"),
                                         QStringLiteral("select A.ID, A.NAME, B.ID, B.NAME from T_X A join T_X B on B.ID = A.ID")));
    EXPECT_EQ(fieldNames(m_adbs.tableFields(QStringLiteral("TEMP"))),
              (QStringList{QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("ID_1"), QStringLiteral("NAME_1")}));
}

// Read into memory, a select gives what its copy in the temporary database gives back: the
// same fields, types, numbered names and values, NULLs included.
TEST_F(TempDbFirebird, ResultReadIntoMemoryEqualsItsCopy)
{
    // Row 3 adds an empty NAME and NOTIZ and a single blank in KZ, so empty strings and blanks
    // take part in the comparison, not only NULLs.
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_X (ID, NAME, KZ, NOTIZ) values (3, '', ' ', '')")));
    // The select combines A.*, a repeated B.ID and B.NAME, a cast constant, a computed column and
    // a bound parameter. This covers the name numbering and derived columns on both paths.
    const QString sql = QStringLiteral("select A.*, B.ID, B.NAME, cast(' ' as varchar(40)) as GARTEN, A.ID * 2 as DOPPELT "
                                       "from T_X A join T_X B on B.ID = A.ID where A.ID < ? order by A.ID");
    ASSERT_TRUE(m_adbs.CreateIBSQLResult(db(), QStringLiteral("TEMP"), sql, {10}));
    m_adbs.ATAB().open();
    const RecordData copied = m_adbs.ATAB().data().data();
    // ReadIBSQLResult is called on the class, not on m_adbs, and reads the same select with the
    // same parameter into memory.
    const RecordData read = TADBs::ReadIBSQLResult(db(), sql, {10});
    ASSERT_EQ(fieldNames(read.fields), fieldNames(copied.fields));
    EXPECT_TRUE(fieldNames(read.fields).contains(QStringLiteral("NAME_1")));
    for (size_t f = 0; f < read.fields.size(); ++f) {
        SCOPED_TRACE(read.fields[f].name.toStdString());
        EXPECT_EQ(read.fields[f].type, copied.fields[f].type);
        EXPECT_EQ(read.fields[f].size, copied.fields[f].size);
        EXPECT_EQ(read.fields[f].precision, copied.fields[f].precision);
        EXPECT_EQ(read.fields[f].scale, copied.fields[f].scale);
    }
    ASSERT_EQ(read.rows.size(), 3u);
    ASSERT_EQ(copied.rows.size(), 3u);
    for (size_t r = 0; r < read.rows.size(); ++r)
        for (size_t f = 0; f < read.fields.size(); ++f) {
            SCOPED_TRACE(QStringLiteral("row %1, %2").arg(r).arg(read.fields[f].name).toStdString());
            EXPECT_EQ(read.rows[r][f].type(), copied.rows[r][f].type());
            EXPECT_EQ(read.rows[r][f], copied.rows[r][f]);
        }
}

TEST_F(TempDb, MoneySurvivesExactlyAndSumsInSql)
{
    m_adbs.createTable(QStringLiteral("KONTEN"), {fieldOf(QStringLiteral("KONTO"), Value::Type::Int),
                                                  fieldOf(QStringLiteral("BETRAG"), Value::Type::Money)});
    // The amounts have one, three, two and four decimals, plus the largest and smallest amounts
    // Money allows. Each must come back typed Money with exactly the value stored.
    const Money amounts[] = {Money::fromUnits(1), *Money::parse(QStringLiteral("-12,345")), Money::fromCents(10),
                             *Money::parse(QStringLiteral("99999999999,9999")),
                             Money::fromUnits(Money::MaxUnits), Money::fromUnits(-Money::MaxUnits)};  // the extremes
    // KONTO is the array index, so the later filter KONTO < 3 picks the first three amounts, all
    // above -13. The expected sum -12,2449 works out only if a unit is a ten-thousandth: 0,0001 -
    // 12,345 + 0,10.
    std::vector<VarArray> rows;
    for (size_t i = 0; i < std::size(amounts); ++i)
        rows.push_back({qint64(i), amounts[i]});
    m_adbs.insertRows(QStringLiteral("KONTEN"), rows);

    const VarArray read = column(m_adbs.readQuery(QStringLiteral("select * from KONTEN order by KONTO")), QStringLiteral("BETRAG"));
    ASSERT_EQ(read.size(), std::size(amounts));
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].type(), Value::Type::Money);
        EXPECT_EQ(read[i].toMoney(), amounts[i]);
    }
    // Amounts compare and add as numbers in the temporary database's SQL.
    EXPECT_EQ(m_adbs.GetAbsSQLResult(QStringLiteral("S"),
                                     QStringLiteral("select sum(BETRAG) as S from KONTEN where KONTO < 3 and BETRAG > -13"))
                  .toMoney(),
              *Money::parse(QStringLiteral("-12,2449")));
}

TEST_F(TempDb, TableRebuiltFromAQueryOnItself)
{
    m_adbs.createTable(QStringLiteral("TLIST"), {fieldOf(QStringLiteral("TYP"), Value::Type::Text, 1),
                                                 fieldOf(QStringLiteral("KONTO"), Value::Type::Int),
                                                 fieldOf(QStringLiteral("SALDO"), Value::Type::Money)});
    m_adbs.insertRows(QStringLiteral("TLIST"), {{QStringLiteral("B"), 200, Money::fromCents(-5)},
                                                {QStringLiteral("A"), 100, Money::fromCents(250)}});
    // TLIST is rebuilt from a select on itself, ordered by TYP then KONTO, so A/100 precedes
    // B/200. The cast appends an empty GTXT text column, and the lower-case names in order by
    // still match.
    ASSERT_TRUE(m_adbs.CreateAbsSQLResult(QStringLiteral("TLIST"),
        QStringLiteral("select T.*, cast('' as varchar(29)) as GTXT from TLIST T order by typ, konto ")));

    const RecordData data = m_adbs.readQuery(QStringLiteral("select * from TLIST"));
    EXPECT_EQ(fieldNames(data.fields), (QStringList{QStringLiteral("TYP"), QStringLiteral("KONTO"), QStringLiteral("SALDO"),
                                                    QStringLiteral("GTXT")}));
    EXPECT_EQ(column(data, QStringLiteral("KONTO")), (VarArray{qint64(100), qint64(200)}));
    EXPECT_EQ(column(data, QStringLiteral("SALDO")), (VarArray{Money::fromCents(250), Money::fromCents(-5)}));
    EXPECT_EQ(column(data, QStringLiteral("GTXT")), (VarArray{QStringLiteral(""), QStringLiteral("")}));
    // An empty select or an empty table name returns false.
    EXPECT_FALSE(m_adbs.CreateAbsSQLResult(QStringLiteral("TLIST"), QString()));
    EXPECT_FALSE(m_adbs.CreateAbsSQLResult(QString(), QStringLiteral("select * from TLIST")));
}

TEST_F(TempDb, SingleValuesAndRows)
{
    m_adbs.createTable(QStringLiteral("TEMP"), {fieldOf(QStringLiteral("ID"), Value::Type::Int),
                                                fieldOf(QStringLiteral("NAME"), Value::Type::Text, 30),
                                                fieldOf(QStringLiteral("DATUM"), Value::Type::Date)});
    m_adbs.insertRows(QStringLiteral("TEMP"), {{1, QStringLiteral("Jürgen"), QDate(2024, 1, 31)},
                                               {2, QStringLiteral("Anna"), Value()}});

    const struct {
        const char* column;
        const char* sql;
        Value expected;
    } cases[] = {
        {"NAME", "select NAME from TEMP where NAME = \"Jürgen\"", QStringLiteral("Jürgen")},
        {"DATUM", "select * from TEMP where ID = 1", QDate(2024, 1, 31)},
        {"DATUM", "select * from TEMP where ID = 2", Value()},
        {"NAME", "select * from TEMP where ID = 3", Value()},
        {"NOPE", "select * from TEMP", Value()},
        {"NAME", "", Value()},
    };
    // A NULL cell, no matching row, a column the result lacks and empty SQL all give an empty
    // Value. Only a missing table throws.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(m_adbs.GetAbsSQLResult(QString::fromUtf8(c.column), QString::fromUtf8(c.sql)), c.expected);
    }
    EXPECT_THROW(m_adbs.GetAbsSQLResult(QStringLiteral("ID"), QStringLiteral("select * from NOTHERE")), Error);

    // row starts with a stale entry to show it is replaced. The values come back in the order of
    // the name list, NAME before ID.
    VarArray row{1};
    ASSERT_TRUE(m_adbs.GetAbsSQLResults(QStringLiteral("NAME,ID"), QStringLiteral("select * from TEMP where ID = ?"), row, {2}));
    EXPECT_EQ(row, (VarArray{QStringLiteral("Anna"), qint64(2)}));
    // No matching row gives false and an emptied row, without showing a message.
    EXPECT_FALSE(m_adbs.GetAbsSQLResults(QStringLiteral("ID"), QStringLiteral("select * from TEMP where ID = 9"), row));
    EXPECT_TRUE(row.empty());
    EXPECT_TRUE(m_prompter.messages().isEmpty());
    // Blanks belong to the names here.
    EXPECT_THROW(m_adbs.GetAbsSQLResults(QStringLiteral("ID, NAME"), QStringLiteral("select * from TEMP where ID = 1"), row), Error);

    row = {1};
    // Two matching rows count as ambiguous: the result is false, the row is emptied, and exactly
    // one message is shown.
    EXPECT_FALSE(m_adbs.GetAbsSQLResults(QStringLiteral("ID"), QStringLiteral("select * from TEMP"), row));
    EXPECT_TRUE(row.empty());
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_EQ(m_prompter.lastMessage().text, QStringLiteral("Abfrage mehrdeutig!"));
}

TEST_F(TempDb, StatementsRunOneAtATimeWithBoundValues)
{
    // The one-character column gets one NULL and one "J"; the update below fills the NULL with the
    // bound "N".
    m_adbs.createTable(QStringLiteral("TEMP"), {fieldOf(QStringLiteral("KREISVORSTND"), Value::Type::Text, 1)});
    m_adbs.insertRows(QStringLiteral("TEMP"), {{Value()}, {QStringLiteral("J")}});
    // A blank statement returns false, while a single statement with a trailing semicolon is
    // accepted.
    EXPECT_FALSE(m_adbs.ExecuteAbsSQL(QStringLiteral(" ")));
    EXPECT_TRUE(m_adbs.ExecuteAbsSQL(QStringLiteral("update TEMP set KREISVORSTND=? where KREISVORSTND is NULL;"),
                                     {QStringLiteral("N")}));
    // group_concat with an empty separator joins the column over both rows, so "NJ" shows the NULL
    // became N and J stayed.
    EXPECT_EQ(m_adbs.GetAbsSQLResult(QStringLiteral("L"), QStringLiteral("select group_concat(KREISVORSTND, '') as L from TEMP")).toString(),
              QStringLiteral("NJ"));
    // Two statements separated by a semicolon throw, and neither runs: TEMP still exists.
    EXPECT_THROW(m_adbs.ExecuteAbsSQL(QStringLiteral("delete from TEMP; drop table TEMP")), Error);
    EXPECT_TRUE(m_adbs.tableExists(QStringLiteral("TEMP")));
}

TEST_F(TempDb, GridRowsAreNumberedInGridOrder)
{
    // The rows come from FixedRows sorted by ID_MG, so the grid order is 1, 2, 3 while members()
    // stores 3, 1, 2.
    RecordSet grid;
    grid.setProvider(std::make_unique<FixedRows>(members()));
    grid.setSort({{QStringLiteral("ID_MG")}});

    // The test never opens the grid, and after the copy it is closed.
    ASSERT_TRUE(m_adbs.CopyCDSToAbs(grid, QStringLiteral("TEMP_FI")));
    EXPECT_FALSE(grid.isOpen());

    // POS_int is appended after the grid's own fields and numbers the rows 1 to 3 in grid order.
    const RecordData data = m_adbs.readQuery(QStringLiteral("select * from TEMP_FI order by POS_int"));
    EXPECT_EQ(fieldNames(data.fields), (QStringList{QStringLiteral("ID_MG"), QStringLiteral("NAME"), QStringLiteral("BETRAG"),
                                                    QStringLiteral("NOTIZ"), QStringLiteral("POS_int")}));
    EXPECT_EQ(column(data, QStringLiteral("POS_int")), (VarArray{qint64(1), qint64(2), qint64(3)}));
    EXPECT_EQ(column(data, QStringLiteral("ID_MG")), (VarArray{qint64(1), qint64(2), qint64(3)}));
    // The sized NAME field loses its trailing blanks, so "Müller   " becomes "Müller".
    EXPECT_EQ(column(data, QStringLiteral("NAME")),
              (VarArray{QStringLiteral("Özdemir"), QStringLiteral("Schäfer"), QStringLiteral("Müller")}));
    EXPECT_EQ(column(data, QStringLiteral("BETRAG")),
              (VarArray{*Money::parse(QStringLiteral("-0,0001")), Value(), Money::fromCents(1050)}));
    // A memo keeps its text as written.
    EXPECT_EQ(column(data, QStringLiteral("NOTIZ")), (VarArray{Value(), QStringLiteral("x"), QStringLiteral("Memo  ")}));

    // The report module's selection step: TEMP restricted and ordered by the grid's table.
    m_adbs.createTable(QStringLiteral("TEMP"), {fieldOf(QStringLiteral("ID_MG"), Value::Type::Int),
                                                fieldOf(QStringLiteral("ORT"), Value::Type::Text, 20)});
    m_adbs.insertRows(QStringLiteral("TEMP"), {{2, QStringLiteral("Halle")}, {4, QStringLiteral("Jena")}, {3, QStringLiteral("Gera")}});
    // ID 4 is not in TEMP_FI and drops out. The rest follow TEMP_FI's POS_int, so Halle (ID 2)
    // precedes Gera (ID 3) although Gera was inserted later.
    ASSERT_TRUE(m_adbs.CreateAbsSQLResult(QStringLiteral("TEMP"),
        QStringLiteral("select T.* from TEMP T, TEMP_FI TE where (TE.ID_MG=T.ID_MG)  order by TE.Pos_int")));
    EXPECT_EQ(column(m_adbs.readQuery(QStringLiteral("select * from TEMP")), QStringLiteral("ORT")),
              (VarArray{QStringLiteral("Halle"), QStringLiteral("Gera")}));
}

TEST_F(TempDb, SelectionTablesHoldTheMarkedRowsInGridOrder)
{
    RecordSet grid;
    // No sort is set, so the grid keeps members()' order: IDs 3, 1, 2 at rows 0, 1, 2.
    grid.open(members());
    const QString table = QStringLiteral("STAB");

    // With nothing marked, both overloads return 0 and create no table.
    EXPECT_EQ(m_adbs.CreateATabFromSelections(grid, table), 0);
    EXPECT_EQ(m_adbs.CreateATabFromSelections(grid, QStringLiteral("ID_MG"), {}, table), 0);
    EXPECT_FALSE(m_adbs.tableExists(table));

    // Marked last row first: the table follows the grid's order, not the marking order.
    grid.setMarked(grid.idAt(2), true);
    grid.setMarked(grid.idAt(0), true);
    // The current row is moved before the copy to show the copy leaves it where it was.
    grid.setCurrentRow(1);
    ASSERT_EQ(m_adbs.CreateATabFromSelections(grid, table), 2);
    RecordData data = m_adbs.readQuery(QStringLiteral("select * from STAB"));
    EXPECT_EQ(fieldNames(data.fields), fieldNames(grid.fields()));
    EXPECT_EQ(column(data, QStringLiteral("ID_MG")), (VarArray{qint64(3), qint64(2)}));
    EXPECT_EQ(grid.currentRow(), 1);

    // A grid that marks by key; a key that is not in the grid is passed over.
    ASSERT_EQ(m_adbs.CreateATabFromSelections(grid, QStringLiteral("ID_MG"), {1, 3, 77}, table), 2);
    // Keys 1 and 3 exist in the grid and 77 does not, giving a count of 2. The table follows grid
    // order (3 then 1) and replaces STAB's earlier content.
    data = m_adbs.readQuery(QStringLiteral("select * from STAB"));
    EXPECT_EQ(column(data, QStringLiteral("ID_MG")), (VarArray{qint64(3), qint64(1)}));
    EXPECT_EQ(column(data, QStringLiteral("BETRAG")), (VarArray{Money::fromCents(1050), *Money::parse(QStringLiteral("-0,0001"))}));

    RecordSet closed;
    // A RecordSet that was never opened gives 0 and creates no table.
    EXPECT_EQ(m_adbs.CreateATabFromSelections(closed, QStringLiteral("STAB2")), 0);
    EXPECT_FALSE(m_adbs.tableExists(QStringLiteral("STAB2")));
}

TEST_F(TempDb, ReportTablesOpenEditAndDelete)
{
    m_adbs.createTable(QStringLiteral("TEMP"), {fieldOf(QStringLiteral("ID_RE"), Value::Type::Int),
                                                fieldOf(QStringLiteral("KA_1"), Value::Type::Money)});
    m_adbs.insertRows(QStringLiteral("TEMP"), {{10, Money()}, {11, Money()}});

    // ATAB is bound to TEMP. Editing the row with ID_RE 11 and calling applyUpdates writes the new
    // amount back to the temporary table.
    TempTable& atab = m_adbs.ATAB();
    EXPECT_EQ(atab.tableName(), QStringLiteral("TEMP"));
    atab.open();
    ASSERT_TRUE(atab.data().locate(QStringLiteral("ID_RE"), 11));
    atab.data().edit();
    atab.data().setValue(QStringLiteral("KA_1"), Money::fromCents(1234));
    atab.data().post();
    atab.data().applyUpdates();
    EXPECT_EQ(m_adbs.GetAbsSQLResult(QStringLiteral("KA_1"), QStringLiteral("select KA_1 from TEMP where ID_RE = 11")).toMoney(),
              Money::fromCents(1234));

    TempTable& atab2 = m_adbs.ATAB2();
    // ATAB2 starts without a table name. Opening it throws both while unnamed and when named after
    // a table that does not exist, and Delete_ATAB2 then returns without error.
    EXPECT_TRUE(atab2.tableName().isEmpty());
    EXPECT_THROW(atab2.open(), Error);
    atab2.setTableName(QStringLiteral("TEMPGES"));
    EXPECT_THROW(atab2.open(), Error);
    m_adbs.Delete_ATAB2();  // nothing to delete

    // Delete_ATAB closes the report table and drops TEMP. The second call, with TEMP already gone,
    // must not throw.
    m_adbs.Delete_ATAB();
    EXPECT_FALSE(atab.isOpen());
    EXPECT_FALSE(m_adbs.tableExists(QStringLiteral("TEMP")));
    m_adbs.Delete_ATAB();
}

TEST_F(TempDb, CheckDatabaseStartsEmpty)
{
    m_adbs.createTable(QStringLiteral("TEMP"), {fieldOf(QStringLiteral("ID"), Value::Type::Int)});
    // CheckDatabase succeeds and leaves the temporary database empty: the TEMP created before is
    // gone and no message was shown.
    EXPECT_TRUE(m_adbs.CheckDatabase());
    EXPECT_FALSE(m_adbs.tableExists(QStringLiteral("TEMP")));
    EXPECT_TRUE(m_prompter.messages().isEmpty());
    // Each object has a database of its own.
    TADBs other;
    // TEMP created by a second TADBs is not visible through m_adbs.
    other.createTable(QStringLiteral("TEMP"), {fieldOf(QStringLiteral("ID"), Value::Type::Int)});
    EXPECT_FALSE(m_adbs.tableExists(QStringLiteral("TEMP")));
}

} // namespace
