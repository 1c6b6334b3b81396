// A list that reads its blobs when they are used: each row shows, keeps, writes, copies, filters
// and finds its remark as if it had been read with the list, and the remarks are read a screenful
// at a time, not with the rows.

#include "TestDatabase.h"

#include "foundation/core/Error.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/sql/SqlHelpers.h"

#include <gtest/gtest.h>

using namespace qel;

namespace {

// Counts the reads of values left unread.
class CountingProvider : public SqlProvider {
public:
    using SqlProvider::SqlProvider;
    std::vector<Value> fetchUnread(const FieldDefs& fields, const QString& keyField, int field,
                                   const VarArray& keys) override
    {
        ++reads;
        keysRead += int(keys.size());
        if (failing)
            throw Error(QStringLiteral("Die Verbindung zur Datenbank ist unterbrochen."));
        return SqlProvider::fetchUnread(fields, keyField, field, keys);
    }
    int reads = 0;
    int keysRead = 0;
    bool failing = false;
};

constexpr int Rows = 300;

// Every third row has a remark; the others have none (NULL).
QString remarkOf(int id)
{
    return id % 3 == 0 ? QStringLiteral("Bemerkung Nr. %1 über die Parzelle").arg(id) : QString();
}

class UnreadValues : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ExecuteIBSQL(db(), "create table T_N (ID integer not null primary key, NAME varchar(20), "
                                       "NOTE blob sub_type text)"));
        db::Transaction t(db());
        db::Statement insert(t, "insert into T_N (ID, NAME, NOTE) values (?, ?, ?)");
        for (int id = 1; id <= Rows; ++id)
            insert.execute({id, QStringLiteral("N%1").arg(id, 3, 10, QLatin1Char('0')),
                            remarkOf(id).isEmpty() ? Value() : Value(remarkOf(id))});
        t.commit();
        auto p = std::make_unique<CountingProvider>(db(), QStringLiteral("select * from T_N"), db::Params{},
                                                    QStringLiteral("T_N"));
        p->setBlobsReadWhenUsed(QStringLiteral("ID"));
        provider = p.get();
        set.setProvider(std::move(p));
        // Shown in the reverse order of their keys: the rows below a shown one are not the next keys.
        set.setSort({RecordSortKey{QStringLiteral("NAME"), true}});
        set.open();
        note = set.fieldIndex(QStringLiteral("NOTE"));
    }
    int idAt(int row) const { return set.value(row, 0).toInt(); }
    QString noteInDatabase(int id)
    {
        return GetIBSQLResult(db(), QStringLiteral("NOTE"), QStringLiteral("select NOTE from T_N where ID = ?"), {id})
            .toString();
    }

    RecordSet set;
    CountingProvider* provider = nullptr;
    int note = -1;
};

TEST_F(UnreadValues, ARemarkIsReadWhenItsRowIsShownWithTheRowsBelowIt)
{
    ASSERT_EQ(set.rowCount(), Rows);
    EXPECT_EQ(provider->reads, 0) << "no remark is read with the list";

    // Scrolled to member 99 (row 201): its remark and those of the screen below it come in one
    // read.
    const int shown = set.find({QStringLiteral("ID")}, {Value(99)});
    ASSERT_EQ(shown, 201);
    EXPECT_EQ(set.value(shown, note).toString(), remarkOf(idAt(shown)));
    EXPECT_EQ(provider->reads, 1);
    EXPECT_LE(provider->keysRead, 64);
    for (int row = shown; row < shown + 40; ++row)
        EXPECT_EQ(set.value(row, note).toString(), remarkOf(idAt(row))) << row;
    EXPECT_EQ(provider->reads, 1) << "the screen below was read with it";
    for (int row = shown - 1; row > shown - 16; --row)
        EXPECT_EQ(set.value(row, note).toString(), remarkOf(idAt(row))) << row;
    EXPECT_EQ(provider->reads, 1) << "the lines above, shown when scrolling up, were read with it";

    // Every row, in any order, shows its own remark; a row without one shows none.
    for (int row = Rows - 1; row >= 0; --row)
        EXPECT_EQ(set.value(row, note).toString(), remarkOf(idAt(row))) << row;
    const int reads = provider->reads;
    EXPECT_EQ(set.value(shown, note).toString(), remarkOf(idAt(shown)));
    EXPECT_EQ(provider->reads, reads) << "a remark read once stays";
}

TEST_F(UnreadValues, EditsMarksCopiesFiltersAndSearchesSeeTheRemarks)
{
    // A row whose remark was never shown is edited in another field and written: its remark
    // stays as it was, in the set and in the database.
    const int row = set.find({QStringLiteral("ID")}, {Value(150)});
    ASSERT_GE(row, 0);
    set.setMarked(set.idAt(row), true);
    set.setMarked(set.idAt(row + 1), true);
    ASSERT_TRUE(set.setCurrentRow(row));
    set.edit();
    set.setValue(QStringLiteral("NAME"), QStringLiteral("Geändert"));
    set.post();
    set.applyUpdates();
    EXPECT_EQ(set.value(QStringLiteral("NOTE")).toString(), remarkOf(150));
    EXPECT_EQ(noteInDatabase(150), remarkOf(150));
    EXPECT_EQ(set.markCount(), 2) << "marks stay";

    // A deleted row's logged values hold its remark.
    ASSERT_TRUE(set.locate(QStringLiteral("ID"), 99));
    set.deleteRow();
    const auto changes = set.changes();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].original[size_t(note)].toString(), remarkOf(99));
    set.cancelUpdates();

    // A copy holds every remark.
    const RecordData copy = set.data();
    ASSERT_EQ(copy.rows.size(), size_t(Rows));
    for (const VarArray& values : copy.rows)
        EXPECT_EQ(values[size_t(note)].toString(), remarkOf(values[0].toInt()));

    // The filter bar and a search by the remark find the rows that have it.
    RecordSet fresh;
    auto p = std::make_unique<SqlProvider>(db(), QStringLiteral("select * from T_N"), db::Params{}, QStringLiteral("T_N"));
    p->setBlobsReadWhenUsed(QStringLiteral("ID"));
    fresh.setProvider(std::move(p));
    fresh.open();
    fresh.setColumnFilter(QStringLiteral("NOTE"), QStringLiteral("nr. 27 "));
    ASSERT_EQ(fresh.rowCount(), 1);
    EXPECT_EQ(fresh.value(0, 0).toInt(), 27);
    fresh.clearFilters();
    RecordSet searched;
    auto q = std::make_unique<SqlProvider>(db(), QStringLiteral("select * from T_N"), db::Params{}, QStringLiteral("T_N"));
    q->setBlobsReadWhenUsed(QStringLiteral("ID"));
    searched.setProvider(std::move(q));
    searched.open();
    EXPECT_TRUE(searched.locate(QStringLiteral("NOTE"), remarkOf(282)));
    EXPECT_EQ(searched.value(QStringLiteral("ID")).toInt(), 282);
}

TEST_F(UnreadValues, ARemarkChangedByAnotherSeatShowsAsItIsWhenFirstShown)
{
    // Read when shown, the remark is the one the database holds then (as a list opened then
    // would show); a row the database no longer has shows none.
    ExecuteIBSQL(db(), QStringLiteral("update T_N set NOTE = 'neu' where ID = 3"));
    ExecuteIBSQL(db(), QStringLiteral("delete from T_N where ID = 6"));
    const int three = set.find({QStringLiteral("ID")}, {Value(3)});
    const int six = set.find({QStringLiteral("ID")}, {Value(6)});
    EXPECT_EQ(set.value(three, note).toString(), QStringLiteral("neu"));
    EXPECT_TRUE(set.value(six, note).isEmpty());
}

} // namespace

namespace {

TEST_F(UnreadValues, ARemarkThatCannotBeReadShowsEmptyButIsNeverWrittenEmpty)
{
    // The database fails while the list scrolls: the row shows no remark for now, and an edit
    // of the row is refused with the failure instead of writing the remark back empty.
    const int row = set.find({QStringLiteral("ID")}, {Value(42)});
    provider->failing = true;
    EXPECT_TRUE(set.value(row, note).isEmpty());
    ASSERT_TRUE(set.setCurrentRow(row));
    EXPECT_THROW(set.edit(), Error);
    EXPECT_EQ(set.state(), RecordSet::State::Browse);
    EXPECT_THROW(set.data(), Error);

    // Once the database answers again the remark shows and the edit keeps it.
    provider->failing = false;
    EXPECT_EQ(set.value(row, note).toString(), remarkOf(42));
    set.edit();
    set.setValue(QStringLiteral("NAME"), QStringLiteral("Neu"));
    set.post();
    set.applyUpdates();
    EXPECT_EQ(noteInDatabase(42), remarkOf(42));
}

} // namespace
