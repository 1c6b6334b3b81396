// Writing a RecordSet's change log back to Firebird: tables with and without a primary key,
// NULL, money and blob columns, conflicts with a second seat, joins, read-only sets.

#include "TestDatabase.h"

#include "foundation/dataset/ClientDataSet.h"
#include "foundation/dataset/Resolver.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/interaction/ScriptedPrompter.h"

#include <ostream>

using namespace qel;

namespace {

// Binary value for the DATEN blob column: ten leading bytes and then 30000 copies of one byte, far
// larger than any other cell; tableRows shows only the hex of its first four bytes.
const QByteArray Picture = QByteArray::fromHex("89504e470d0a1a0a00ff") + QByteArray(30000, '\x07');

// Every row of a table as text, ordered, for comparing whole tables.
QStringList tableRows(db::Database& db, const QString& sql)
{
    QStringList result;
    // Each call opens and commits its own read-only transaction, apart from any transaction a
    // record set or the second seat holds.
    db::Transaction t(db, db::Transaction::Mode::ReadOnly);
    db::Statement s(t, sql);
    db::ResultSet rows = s.open();
    while (rows.next()) {
        QStringList cells;
        for (const Value& v : rows.row()) {
            // NULL cells become the word NULL while an empty string stays empty, so "4||NULL"
            // tells an empty NAME from a NULL BETRAG.
            if (v.isEmpty())
                cells << QStringLiteral("NULL");
            else if (v.type() == Value::Type::Bytes)
                cells << QStringLiteral("<%1>").arg(QString::fromLatin1(v.toBytes().toHex().left(8)));
            else
                cells << v.toString();
        }
        // Joining the cells with | lets a whole row be compared as one string.
        result << cells.join(QLatin1Char('|'));
    }
    t.commit();
    return result;
}

// Whether T_R gets a primary key; with WithoutKey the set has no key field, and the resolver must
// find rows some other way.
enum class Shape { WithKey, WithoutKey };

// gtest picks up this PrintTo overload, so failure output names the shape instead of printing raw
// bytes.
void PrintTo(Shape s, std::ostream* os) { *os << (s == Shape::WithKey ? "WithKey" : "WithoutKey"); }

// Fixture shared by the parameterised and the keyed suites: it builds T_R with three rows in the
// chosen shape and sends prompts to a scripted prompter, so tests can read what a user would have
// been shown.
class ResolveBase : public qel::test::DatabaseTest {
protected:
    // Called from SetUp, so an override must not depend on anything SetUp builds.
    virtual Shape shape() const = 0;

    void SetUp() override
    {
        // This clause on ID is the only difference between the two shapes.
        const QString key = shape() == Shape::WithKey ? QStringLiteral(" not null primary key") : QString();
        ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral(
            "create table T_R (ID integer%1, NAME varchar(40), BETRAG numeric(18,4), CENTS numeric(15,2), "
            "D date, NOTIZ blob sub_type text, DATEN blob sub_type binary)").arg(key)));
        // Row 1 fills every column but DATEN; row 2 has only NAME and the blob, with the rest
        // NULL; row 3 has empty text and zero money rather than NULL, and a leap day.
        const VarArray rows[] = {
            {1, QStringLiteral("Anna"), Money::fromCents(1050), Money::fromCents(1), QDate(2024, 1, 31), QStringLiteral("Notiz ä"), Value()},
            {2, QStringLiteral("Bernd"), Value(), Value(), Value(), Value(), Value::bytes(Picture)},
            {3, QString(), Money(), Money(), QDate(2000, 2, 29), QString(), Value()},
        };
        // The seven parameters bind by position to the columns in their declared order.
        for (const VarArray& row : rows)
            ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_R values (?, ?, ?, ?, ?, ?, ?)"), row));
    }

    // A second connection to the same database; rows it changes were already read by a record set
    // opened before.
    void attachSecondSeat()
    {
        db::ConnectParams params;
        params.database = m_database.path();
        m_second.attach(params);
    }

    // Ordering by ID lets tests index rows, e.g. rows()[0] is always ID 1.
    QStringList rows() { return tableRows(db(), QStringLiteral("select * from T_R order by ID")); }

    ScriptedPrompter m_prompter;
    // Declared after m_prompter, so it is built after it and destroyed before it; it keeps
    // m_prompter installed for the whole test.
    ScopedPrompter m_scope{m_prompter};
    // Stays unattached unless a test calls attachSecondSeat.
    db::Database m_second;
};

class Resolve : public ResolveBase, public ::testing::WithParamInterface<Shape> {
protected:
    Shape shape() const override { return GetParam(); }
};

TEST_P(Resolve, ChangesDeletionsAndInsertionsReachTheTable)
{
    auto set = CreateIBClientDataSet(db(), QStringLiteral("select * from T_R order by ID"));
    // The set marks ID as a key only when the table declares a primary key.
    EXPECT_EQ(set->field(QStringLiteral("ID")).isKey, GetParam() == Shape::WithKey);

    ASSERT_TRUE(set->locate(QStringLiteral("ID"), 1));
    set->edit();
    set->setValue(QStringLiteral("NAME"), Value());                     // text to NULL
    // Eighteen digits with four after the point, the most negative value numeric(18,4) can hold.
    set->setValue(QStringLiteral("BETRAG"), *Money::parse(QStringLiteral("-99999999999999.9999")));
    set->setValue(QStringLiteral("NOTIZ"), QStringLiteral("Neue Notiz: Grüße"));
    set->post();
    ASSERT_TRUE(set->locate(QStringLiteral("ID"), 3));
    set->edit();
    set->setValue(QStringLiteral("NAME"), QStringLiteral("Cäcilie"));  // empty text to a value
    set->setValue(QStringLiteral("CENTS"), Value());                  // zero to NULL
    set->setValue(QStringLiteral("DATEN"), Value::bytes(Picture));
    set->post();
    ASSERT_TRUE(set->locate(QStringLiteral("ID"), 2));
    // Row 2 is the one holding Picture; after resolving, only row 3 has it.
    set->deleteRow();
    set->append();
    set->setValue(QStringLiteral("ID"), 4);
    // An empty QString is written as empty text, not NULL; columns never set stay NULL.
    set->setValue(QStringLiteral("NAME"), QString());
    set->setValue(QStringLiteral("CENTS"), Money::fromCents(12345));
    set->post();

    // With every change applied, ApplyCDSUpdates returns true without prompting and empties the
    // log.
    EXPECT_TRUE(ApplyCDSUpdates(set.get()));
    EXPECT_TRUE(m_prompter.messages().isEmpty());
    EXPECT_EQ(set->changeCount(), 0);
    // Row 2 is gone, row 3 keeps BETRAG 0 although CENTS became NULL, and row 4 holds only ID,
    // empty NAME and CENTS.
    EXPECT_EQ(rows(), (QStringList{
        "1|NULL|-99999999999999,9999|0,01|31.01.2024|Neue Notiz: Grüße|NULL",
        "3|Cäcilie|0|NULL|29.02.2000||<89504e47>",
        "4||NULL|123,45|NULL|NULL|NULL"}));

    // What was written reads back as the set holds it.
    set->refresh();
    // refresh reads the table again, so these checks see stored data, not the log.
    EXPECT_EQ(set->rowCount(), 3);
    ASSERT_TRUE(set->locate(QStringLiteral("ID"), 3));
    EXPECT_EQ(set->value(QStringLiteral("DATEN")).toBytes(), Picture);
}

TEST_P(Resolve, ARowChangedByAnotherSeatIsReportedAndNothingIsLost)
{
    // The set reads row 1 before the second seat changes it, so its original NAME is out of date.
    auto set = CreateIBClientDataSet(db(), QStringLiteral("select * from T_R"));
    attachSecondSeat();
    ASSERT_TRUE(ExecuteIBSQL(m_second, QStringLiteral("update T_R set NAME = 'Anna (Platz 2)' where ID = 1")));

    // An insertion logged before the conflicting edit, to check that the whole apply is undone.
    set->append();
    set->setValue(QStringLiteral("ID"), 7);
    set->post();
    set->locate(QStringLiteral("ID"), 1);
    set->edit();
    set->setValue(QStringLiteral("NAME"), QStringLiteral("Anna (Platz 1)"));
    set->post();

    try {
        // applyUpdates throws instead of prompting; ApplyCDSUpdates below is the path that shows
        // the message.
        set->applyUpdates();
        FAIL() << "conflict not reported";
    } catch (const ResolveError& e) {
        EXPECT_EQ(e.kind(), ResolveError::Kind::Stale);
        // The error names the row by the set's row id; the last locate made row 1 current.
        EXPECT_EQ(e.row(), set->currentId());
        // Saving again would meet the same conflict: the message says how to go on, in plain words.
        EXPECT_EQ(e.message(), QStringLiteral("Der Datensatz wurde inzwischen an einem anderen Arbeitsplatz geändert oder "
                                              "gelöscht.\nDie Änderungen wurden nicht gespeichert. Bitte verwerfen Sie "
                                              "sie, öffnen Sie den Datensatz neu und geben Sie Ihre Änderung dort noch "
                                              "einmal ein."));
        // Which table and row it was stays with the error for diagnosis.
        EXPECT_TRUE(e.detail().startsWith(QStringLiteral("T_R ("))) << e.detail().toStdString();
        EXPECT_TRUE(e.detail().contains(QStringLiteral("ID=1"))) << e.detail().toStdString();
    }
    // The second seat's change stays, the insertion before it was rolled back, the log is whole.
    const QStringList table = rows();
    // Three rows means the insertion of ID 7 was not kept.
    EXPECT_EQ(table.size(), 3);
    EXPECT_TRUE(table[0].startsWith(QStringLiteral("1|Anna (Platz 2)|")));
    // Both logged changes, the insertion and the edit, are still there to be discarded or retried.
    EXPECT_EQ(set->changeCount(), 2);

    // What the user is shown names neither the table nor its columns.
    EXPECT_FALSE(ApplyCDSUpdates(set.get()));
    ASSERT_EQ(m_prompter.messages().size(), 1);
    const QString shown = m_prompter.lastMessage().text;
    EXPECT_TRUE(shown.contains(QStringLiteral("inzwischen an einem anderen Arbeitsplatz geändert"))) << shown.toStdString();
    // The detail carries table and column names; the text shown must carry none of them.
    for (const char* technical : {"T_R", "ID=", "NAME"})
        EXPECT_FALSE(shown.contains(QLatin1String(technical))) << technical << ": " << shown.toStdString();
    EXPECT_EQ(set->changeCount(), 2);
}

TEST_P(Resolve, ADeletionOfARowChangedMeanwhileIsAConflict)
{
    auto set = CreateIBClientDataSet(db(), QStringLiteral("select * from T_R"));
    attachSecondSeat();
    // Only BETRAG changes, a column the deletion itself does not touch, yet the deletion must
    // still be refused.
    ASSERT_TRUE(ExecuteIBSQL(m_second, QStringLiteral("update T_R set BETRAG = 1 where ID = 2")));
    set->locate(QStringLiteral("ID"), 2);
    set->deleteRow();
    EXPECT_THROW(set->applyUpdates(), ResolveError);
    // Row 2 is still in the table.
    EXPECT_EQ(rows().size(), 3);
}

TEST_P(Resolve, ARowHeldByAnotherSeatsOpenTransactionIsAConflict)
{
    auto set = CreateIBClientDataSet(db(), QStringLiteral("select * from T_R"));
    attachSecondSeat();
    // Left open, so row 3 stays locked by the second seat until the rollback.
    db::Transaction other(m_second);
    db::Statement(other, QStringLiteral("update T_R set NAME = 'offen' where ID = 3")).execute();

    set->locate(QStringLiteral("ID"), 3);
    set->edit();
    set->setValue(QStringLiteral("NAME"), QStringLiteral("X"));
    set->post();
    try {
        set->applyUpdates();
        FAIL() << "lock not reported";
    } catch (const ResolveError& e) {
        // A locked row is Kind::Conflict, not Stale; its message asks the user to save again
        // instead of discarding.
        EXPECT_EQ(e.kind(), ResolveError::Kind::Conflict);
        EXPECT_EQ(e.message(), QStringLiteral("Der Datensatz wird gerade an einem anderen Arbeitsplatz bearbeitet.\n"
                                              "Die Änderungen wurden nicht gespeichert; bitte speichern Sie in einem "
                                              "Augenblick noch einmal."));
        EXPECT_TRUE(e.detail().startsWith(QStringLiteral("T_R ("))) << e.detail().toStdString();
    }
    // Rolling back releases the lock and restores NAME, so the set's original values match the row
    // again.
    other.rollback();
    // The refused attempt left the log intact, so the same log goes through now.
    set->applyUpdates();  // once the other seat let go, the same log goes through
    EXPECT_TRUE(rows()[2].startsWith(QStringLiteral("3|X|")));
}

TEST_P(Resolve, TwoSeatsEditingTheSameMemoOrBlobLoseNoEdit)
{
    // Each case names a column, a row, and the value each of the two sets writes there.
    const struct {
        const char* field;
        int id;
        Value first;
        Value second;
    } cases[] = {
        {"NOTIZ", 1, QStringLiteral("Bemerkung von Platz 1: Zaun repariert"), QStringLiteral("Bemerkung von Platz 2: Beitrag gestundet")},
        {"NOTIZ", 3, QStringLiteral("erste Notiz"), QStringLiteral("zweite Notiz")},  // from an empty text
        {"DATEN", 2, Value::bytes(QByteArray("erstes Bild")), Value::bytes(QByteArray("zweites Bild"))},
    };
    // Fresh sets each time, both reading the same committed state before either writes.
    for (const auto& c : cases) {
        auto first = CreateIBClientDataSet(db(), QStringLiteral("select * from T_R"));
        auto second = CreateIBClientDataSet(db(), QStringLiteral("select * from T_R"));
        for (auto* set : {first.get(), second.get()}) {
            ASSERT_TRUE(set->locate(QStringLiteral("ID"), c.id));
            set->edit();
            set->setValue(QString::fromLatin1(c.field), set == first.get() ? c.first : c.second);
            set->post();
        }
        // The first set's originals still match, so its edit is stored.
        first->applyUpdates();
        try {
            // The second set's original memo or blob no longer matches, so the resolver must
            // compare memo and blob contents too.
            second->applyUpdates();
            ADD_FAILURE() << c.field << " " << c.id << ": the second edit silently replaced the first";
        } catch (const ResolveError& e) {
            EXPECT_EQ(e.kind(), ResolveError::Kind::Stale) << c.field;
        }
        EXPECT_EQ(second->changeCount(), 1) << "the refused edit stays in the log";
        const Value stored = GetIBSQLResult(db(), QString::fromLatin1(c.field),
                                            QStringLiteral("select %1 from T_R where ID = ?").arg(QString::fromLatin1(c.field)),
                                            {c.id});
        // The stored value is the first edit; the second was never written.
        EXPECT_EQ(stored, c.first) << c.field << " " << c.id;
    }

    // A deletion of a row whose memo another seat changed meanwhile is refused too.
    auto stale = CreateIBClientDataSet(db(), QStringLiteral("select * from T_R"));
    // Changed through the test's own connection, but after the set read row 1.
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("update T_R set NOTIZ = 'noch eine Notiz' where ID = 1")));
    ASSERT_TRUE(stale->locate(QStringLiteral("ID"), 1));
    stale->deleteRow();
    EXPECT_THROW(stale->applyUpdates(), ResolveError);
    EXPECT_EQ(rows().size(), 3);
}

// Runs every Resolve test once per shape, with the shape as the instance name.
INSTANTIATE_TEST_SUITE_P(Tables, Resolve, ::testing::Values(Shape::WithKey, Shape::WithoutKey),
                         [](const auto& info) { return info.param == Shape::WithKey ? "WithKey" : "WithoutKey"; });

// Fixture for behaviour that needs the primary key.
class ResolveKeyed : public ResolveBase {
protected:
    Shape shape() const override { return Shape::WithKey; }
};

TEST_F(ResolveKeyed, ChangesOfDifferentColumnsByTwoSeatsBothStay)
{
    auto set = CreateIBClientDataSet(db(), QStringLiteral("select * from T_R"));
    attachSecondSeat();
    ASSERT_TRUE(ExecuteIBSQL(m_second, QStringLiteral("update T_R set BETRAG = 5 where ID = 1")));
    set->locate(QStringLiteral("ID"), 1);
    set->edit();
    set->setValue(QStringLiteral("NAME"), QStringLiteral("Anne"));
    set->post();
    set->applyUpdates();
    // Both NAME from the set and BETRAG 5 from the other seat remain, so the keyed update wrote
    // NAME alone and left BETRAG as the other seat stored it.
    EXPECT_TRUE(rows()[0].startsWith(QStringLiteral("1|Anne|5|")));
}

TEST_F(ResolveKeyed, InsertRefusedByTheDatabaseRollsBackEverything)
{
    auto set = CreateIBClientDataSet(db(), QStringLiteral("select * from T_R"));
    set->locate(QStringLiteral("ID"), 3);
    // The deletion is logged before the insertion that will fail.
    set->deleteRow();
    set->append();
    set->setValue(QStringLiteral("ID"), 1);  // key taken
    set->post();
    try {
        set->applyUpdates();
        FAIL() << "duplicate key not reported";
    } catch (const ResolveError& e) {
        // Kind::Failed covers errors raised by the database itself; its text follows the fixed
        // first line.
        EXPECT_EQ(e.kind(), ResolveError::Kind::Failed);
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Der Datensatz konnte nicht gespeichert werden:\n")))
            << e.message().toStdString();
        // The detail names the table and the key of the refused row.
        EXPECT_EQ(e.detail(), QStringLiteral("T_R (ID=1)"));
    }
    EXPECT_EQ(rows().size(), 3);  // the deletion of 3 was rolled back with it
}

TEST_F(ResolveKeyed, FieldsOfJoinedTablesAndExpressionsAreNotWritten)
{
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("create table T_OTHER (ID integer, TITEL varchar(20))")));
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_OTHER values (1, 'Frau')")));
    const QString join = QStringLiteral(
        "select R.ID, R.NAME, O.TITEL, R.NAME || '!' as LAUT from T_R R left join T_OTHER O on O.ID = R.ID");

    // Without a table a join is for viewing only.
    auto view = CreateIBClientDataSet(db(), join);
    // LAUT is an expression, not a table column, so the set makes it read-only.
    EXPECT_TRUE(view->field(QStringLiteral("LAUT")).readOnly);
    view->locate(QStringLiteral("ID"), 1);
    view->edit();
    view->setValue(QStringLiteral("NAME"), QStringLiteral("Anja"));
    view->post();
    // Without a table to write, the join cannot be saved; ApplyCDSUpdates refuses and shows one
    // message.
    EXPECT_FALSE(ApplyCDSUpdates(view.get()));
    EXPECT_EQ(m_prompter.messages().size(), 1);

    // The fourth argument names T_R as the table to write; only its fields are written back.
    auto set = CreateIBClientDataSet(db(), join, {}, QStringLiteral("T_R"));
    set->locate(QStringLiteral("ID"), 1);
    set->edit();
    set->setValue(QStringLiteral("NAME"), QStringLiteral("Anja"));
    // TITEL comes from T_OTHER, so this change stays in the set.
    set->setValue(QStringLiteral("TITEL"), QStringLiteral("Herr"));
    set->post();
    EXPECT_TRUE(ApplyCDSUpdates(set.get()));
    EXPECT_TRUE(rows()[0].startsWith(QStringLiteral("1|Anja|")));
    // T_OTHER still holds its single original row.
    EXPECT_EQ(tableRows(db(), QStringLiteral("select TITEL from T_OTHER")), QStringList{"Frau"});
}

TEST_F(ResolveKeyed, AReadOnlySetWithPendingChangesDiscardsThemAndSaysSo)
{
    auto set = CreateIBClientDataSet(db(), QStringLiteral("select * from T_R"));
    // Edits the first row the set read.
    set->edit();
    set->setValue(QStringLiteral("NAME"), QStringLiteral("nie gespeichert"));
    set->post();
    set->append();
    set->setValue(QStringLiteral("ID"), 9);
    // Switched with the append still unposted.
    set->setReadOnly(true);  // the pending insertion and the logged change

    // Returns false because the changes were discarded, not written: the log empties, the unposted
    // append is cancelled and the set is back in Browse with three rows.
    EXPECT_FALSE(ApplyCDSUpdates(set.get()));
    EXPECT_EQ(set->changeCount(), 0);
    EXPECT_EQ(set->state(), RecordSet::State::Browse);
    EXPECT_EQ(set->rowCount(), 3);
    EXPECT_EQ(rows().size(), 3);
    EXPECT_TRUE(rows()[0].startsWith(QStringLiteral("1|Anna|")));
    // A second call finds nothing pending and returns true.
    EXPECT_TRUE(ApplyCDSUpdates(set.get()));  // nothing pending: nothing lost
    // A null set gives false.
    EXPECT_FALSE(ApplyCDSUpdates(nullptr));
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

TEST(ResolveKeyless, OneOfTwoIdenticalRowsIsDeletedAlone)
{
    qel::test::TestDatabase database;
    ASSERT_TRUE(ExecuteIBSQL(database.db(), QStringLiteral("create table T_DUP (NAME varchar(10), N integer)")));
    // Two identical rows with NULL in N, so no column tells them apart.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(ExecuteIBSQL(database.db(), QStringLiteral("insert into T_DUP values ('x', null)")));
    auto set = CreateIBClientDataSet(database.db(), QStringLiteral("select * from T_DUP"));
    // Deletes the current row, the first one read.
    set->deleteRow();
    set->applyUpdates();
    // One copy remains, so the keyless deletion removed a single row and not every matching one.
    EXPECT_EQ(tableRows(database.db(), QStringLiteral("select * from T_DUP")), QStringList{"x|NULL"});
}

TEST(ClientDataSet, BigIntegersStaySixtyFourBit)
{
    qel::test::TestDatabase database;
    // 2^53 + 1 = 9007199254740993, the first integer a double cannot hold exactly, so any pass
    // through double would change it.
    const qint64 big = (qint64(1) << 53) + 1;
    RecordSet set;
    ASSERT_TRUE(FillClientDataSet(database.db(),
        QStringLiteral("select cast(? as bigint) as ID, \"Text\" as T from RDB$DATABASE"), set, {big}));
    EXPECT_EQ(set.field(QStringLiteral("ID")).type, Value::Type::Int);
    // A bigint column reports precision 18.
    EXPECT_EQ(set.field(QStringLiteral("ID")).precision, 18);
    EXPECT_EQ(set.value(QStringLiteral("ID")).toInt64(), big);
    EXPECT_EQ(set.value(QStringLiteral("T")).toString(), QStringLiteral("Text"));
}

} // namespace

namespace {

// A list over a join: after a form changed the key of the joined row, the list reads that one
// row again and shows the joined values of now.
class ReloadRow : public qel::test::DatabaseTest {};

TEST_F(ReloadRow, OneRowIsReadAgainWithItsJoinedValues)
{
    ASSERT_TRUE(ExecuteIBSQL(db(), "create table T_A (ID integer not null primary key, NAME varchar(20))"));
    ASSERT_TRUE(ExecuteIBSQL(db(), "create table T_B (ID integer not null primary key, ID_A integer, NAME varchar(20))"));
    ExecuteIBSQL(db(), "insert into T_A values (1, 'Erste')");
    ExecuteIBSQL(db(), "insert into T_A values (2, 'Zweite')");
    ExecuteIBSQL(db(), "insert into T_B values (10, 1, 'b10')");
    ExecuteIBSQL(db(), "insert into T_B values (11, 1, 'b11')");
    const QString list = QStringLiteral("select B.*, A.* from T_B B left join T_A A on A.ID = B.ID_A");
    // T_B is the table written back; the T_A columns come from the join only.
    auto set = CreateIBClientDataSet(db(), list, {}, QStringLiteral("T_B"));
    ASSERT_TRUE(set->locate(QStringLiteral("ID"), 10));
    set->edit();
    // Points row 10 at the other joined row, from 1 to 2.
    set->setValue(QStringLiteral("ID_A"), 2);
    set->post();
    set->applyUpdates();
    // The row id stays valid after applyUpdates and is used to find the row again.
    const RecordSet::RowId row = set->currentId();
    // Reads the one row the extra where clause selects and puts its values into that row of the
    // set.
    ASSERT_TRUE(ReloadRowFromQuery(*set, row, db(), list + QStringLiteral(" where B.ID = ?"), {10}));
    // The second NAME and ID are the joined table's: each field takes its own column.
    EXPECT_EQ(set->value(1, 2).toString(), QStringLiteral("b11")) << "other rows stay";
    // rowOf maps the row id to the row's current position.
    const int at = set->rowOf(row);
    EXPECT_EQ(set->value(at, 2).toString(), QStringLiteral("b10"));
    EXPECT_EQ(set->value(at, 3).toInt(), 2);
    EXPECT_EQ(set->value(at, 4).toString(), QStringLiteral("Zweite"));
    // Reloading logs no change.
    EXPECT_FALSE(set->hasChanges());
    // No row has ID 99, so nothing is reloaded and the call returns false.
    EXPECT_FALSE(ReloadRowFromQuery(*set, row, db(), list + QStringLiteral(" where B.ID = ?"), {99})) << "gone";
}

} // namespace
