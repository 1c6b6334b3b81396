// Rows kept compactly by the RecordSet give every value back as it was stored.

#include "TestDatabase.h"

#include "foundation/core/Error.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/dataset/PackedValues.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/db/Transaction.h"

#include <gtest/gtest.h>

#include <limits>

using namespace qel;

namespace {

VarArray everyKind()
{
    return {
        Value(),
        Value(true),
        Value(false),
        Value(qint64(0)),
        Value(std::numeric_limits<qint64>::min()),
        Value(std::numeric_limits<qint64>::max()),
        Value(Money::fromUnits(-123456789)),
        Value(0.1),
        Value(-2.5e300),
        Value(QString()),
        Value(QStringLiteral("J")),
        Value(QStringLiteral("Größe Ä Ö Ü ß – €")),
        Value(QString(1001, QChar(u'x'))),
        Value(QDate(1921, 4, 15)),
        Value(QDate(9999, 12, 31)),
        Value(QTime(0, 0)),
        Value(QTime(23, 59, 59, 999)),
        Value(QDateTime(QDate(2024, 3, 31), QTime(2, 30))),
        Value(QDateTime(QDate(1850, 1, 1), QTime(12, 0, 0, 5))),
        Value(QDateTime(QDate(2024, 6, 1), QTime(8, 15), Qt::UTC)),
        Value::bytes(QByteArray()),
        Value::bytes(QByteArray("\x00\x01\xff abc", 7)),
    };
}

TEST(PackedValues, EveryValueComesBackEqualWithItsType)
{
    const VarArray values = everyKind();
    const PackedValues packed(values);
    ASSERT_EQ(packed.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(packed.type(i), values[i].type());
        EXPECT_EQ(packed.at(i), values[i]);
    }
    EXPECT_EQ(packed.at(11).toString(), QStringLiteral("Größe Ä Ö Ü ß – €"));
    EXPECT_TRUE(packed.equals(values));
    EXPECT_EQ(packed.unpack(), values);
}

TEST(PackedValues, ComparesAndCopies)
{
    VarArray values = everyKind();
    const PackedValues packed(values);
    PackedValues copy = packed;
    EXPECT_TRUE(copy.equals(values));
    values[10] = Value(QStringLiteral("N"));
    EXPECT_FALSE(packed.equals(values));
    values.pop_back();
    EXPECT_FALSE(packed.equals(values));
    EXPECT_EQ(PackedValues().size(), 0u);
    EXPECT_TRUE(PackedValues(VarArray{}).equals(VarArray{}));
    EXPECT_TRUE(copy.at(999).isEmpty());
}

// A RecordSet keeps its rows so: edits, the change log and cancelling see the same values.
TEST(PackedValues, RecordSetRowsKeepTheirValuesThroughEditsAndTheLog)
{
    FieldDefs fields;
    const VarArray values = everyKind();
    for (size_t i = 0; i < values.size(); ++i) {
        FieldDef f;
        f.name = QStringLiteral("F%1").arg(i);
        f.type = values[i].isEmpty() ? Value::Type::Text : values[i].type();
        fields.push_back(f);
    }
    RecordSet set;
    RecordData data{fields, {values}};
    data.packedRows.emplace_back(values);
    set.open(data);
    ASSERT_EQ(set.rowCount(), 2);
    for (int row = 0; row < 2; ++row)
        for (int f = 0; f < int(values.size()); ++f)
            EXPECT_EQ(set.value(row, f), values[size_t(f)]) << row << " " << f;
    EXPECT_EQ(set.data().rows.size(), 2u);
    EXPECT_EQ(set.data().rows[1], values);

    set.setCurrentRow(1);
    set.edit();
    set.setValue(11, Value(QStringLiteral("neu")));
    set.post();
    ASSERT_EQ(set.changeCount(), 1);
    const auto changes = set.changes();
    EXPECT_EQ(changes[0].original, values);
    EXPECT_EQ(changes[0].values[11], Value(QStringLiteral("neu")));
    // Setting the old value again leaves nothing logged.
    set.edit();
    set.setValue(11, values[11]);
    set.post();
    EXPECT_EQ(set.changeCount(), 0);
    set.edit();
    set.setValue(3, Value(qint64(7)));
    set.post();
    set.cancelUpdates();
    EXPECT_EQ(set.value(1, 3), values[3]);
    EXPECT_EQ(set.changeCount(), 0);
}

// Texts of every width side by side, numbers at the edges of their short form, and a row whose
// bytes need the long offsets.
TEST(PackedValues, TextsOfEveryWidthAndLongRowsComeBackEqual)
{
    const VarArray values = {
        Value(QStringLiteral("abc")),                 // odd Latin-1 length before a UTF-16 text
        Value(QStringLiteral("Preis 5 €")),           // UTF-16
        Value(QStringLiteral("Größe")),               // Latin-1 beyond ASCII
        Value(QStringLiteral("x€")),
        Value(qint64(2147483647)),
        Value(qint64(2147483648)),
        Value(qint64(-2147483648)),
        Value(qint64(-2147483649)),
        Value(Money::fromUnits(qint64(1) << 40)),
        Value(QString(40000, QChar(u'ä'))),            // 40,000 bytes in Latin-1
        Value(QString(20000, QChar(u'€'))),            // and 40,000 more in UTF-16: long offsets
        Value(QStringLiteral("Ende")),
        Value(QDate()),
    };
    const PackedValues packed(values);
    EXPECT_GT(packed.byteSize(), 80000u);
    for (size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(packed.type(i), values[i].type());
        EXPECT_EQ(packed.at(i), values[i]);
    }
    EXPECT_EQ(packed.text(1).toString(), QStringLiteral("Preis 5 €"));
    EXPECT_EQ(packed.text(2).toString(), QStringLiteral("Größe"));
    EXPECT_EQ(packed.text(11).toString(), QStringLiteral("Ende"));
    EXPECT_TRUE(packed.text(4).isNull());
    // A short row takes far less than a Value per cell.
    EXPECT_LE(PackedValues(VarArray(60)).byteSize(), 60u * 3 + 16);
}

// Texts handed over as UTF-8 (the database's form) come back as QString::fromUtf8 reads them,
// also broken sequences.
TEST(PackedValues, Utf8TextsAsTheDecoderReadsThem)
{
    const std::vector<QByteArray> texts = {
        QByteArray(), QByteArray("J"), QByteArray("Gartenweg 12"), QByteArray("Müller"), QByteArray("5 €"),
        QByteArray("kaputt \xff\xfe ende"), QByteArray("\xc3"),
    };
    PackedRowBuilder builder;
    builder.begin(texts.size());
    for (const QByteArray& t : texts)
        builder.addUtf8(t.constData(), size_t(t.size()));
    const PackedValues packed = builder.take();
    ASSERT_EQ(packed.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(packed.type(i), Value::Type::Text);
        EXPECT_EQ(packed.at(i).toString(), QString::fromUtf8(texts[i]));
    }
}

// A list reads its rows straight into their blocks: every value equals what the row read
// through the database layer gives, of every column kind.
TEST(PackedValues, AListReadGivesTheValuesOfARowRead)
{
    test::TestDatabase database;
    const QString sql = QStringLiteral(
        "select cast('J' as char(1)) as FLAG, cast('ab' as char(10)) as PADDED, cast('Größe €' as varchar(40)) as T, "
        "cast('' as varchar(5)) as EMPTYTEXT, cast(null as varchar(5)) as NOTHING, "
        "cast('Bemerkung über €' as blob sub_type text) as MEMO, cast('' as blob sub_type text) as EMPTYMEMO, "
        "cast(x'00FF10' as blob sub_type binary) as PICTURE, cast(x'0102' as char(2) character set octets) as RAW, "
        "cast(12.35 as numeric(15,2)) as AMOUNT, cast(2147483647 as integer) as I, cast(9000000000 as bigint) as BIG, "
        "cast(-7 as smallint) as S, cast(0.125 as double precision) as D, cast('2024-02-29' as date) as DT, "
        "cast('13:45:10.5' as time) as TM, cast('2024-03-31 02:30:00' as timestamp) as TS, true as B "
        "from RDB$DATABASE union all "
        "select null, null, 'a', null, null, null, null, null, null, null, null, null, null, null, null, null, null, "
        "false from RDB$DATABASE");
    db::Transaction transaction(database.db(), db::Transaction::Mode::ReadOnly);
    const RecordData rows = readQuery(transaction, sql, {});
    const RecordData packed = readListQuery(transaction, sql, {});
    transaction.commit();
    ASSERT_EQ(rows.rows.size(), 2u);
    ASSERT_EQ(packed.packedRows.size(), 2u);
    ASSERT_EQ(packed.fields.size(), rows.fields.size());
    for (size_t r = 0; r < 2; ++r)
        for (size_t f = 0; f < rows.fields.size(); ++f) {
            SCOPED_TRACE(rows.fields[f].name.toStdString() + " row " + std::to_string(r));
            EXPECT_EQ(packed.packedRows[r].type(f), rows.rows[r][f].type());
            EXPECT_EQ(packed.packedRows[r].at(f), rows.rows[r][f]);
        }
    EXPECT_EQ(packed.packedRows[0].at(1).toString(), QStringLiteral("ab"));
    EXPECT_EQ(packed.packedRows[0].at(5).toString(), QStringLiteral("Bemerkung über €"));
}

// Rows of a long list take their blocks from an arena: they give their values back like blocks
// of their own, a copy outlives the arena, and a value left unread stays marked so among others.
TEST(PackedValues, BlocksFromAnArenaAndValuesLeftUnread)
{
    const VarArray values = everyKind();
    PackedValues copy;
    {
        auto arena = std::make_unique<PackedArena>();
        PackedRowBuilder builder;
        builder.setArena(arena.get());
        std::vector<PackedValues> rows;
        for (int r = 0; r < 3000; ++r) {  // more than the arena's first pieces hold
            builder.begin(values.size() + 1);
            for (const Value& v : values)
                builder.add(v);
            if (r % 2 == 0)
                builder.addUnread();
            else
                builder.add(Value(r));
            rows.push_back(builder.take());
        }
        for (int r = 0; r < 3000; r += 499) {
            SCOPED_TRACE(r);
            for (size_t i = 0; i < values.size(); ++i)
                EXPECT_EQ(rows[size_t(r)].at(i), values[i]);
            EXPECT_EQ(rows[size_t(r)].isUnread(values.size()), r % 2 == 0);
            EXPECT_EQ(rows[size_t(r)].hasUnread(), r % 2 == 0);
            EXPECT_FALSE(rows[size_t(r)].isUnread(0));
            EXPECT_EQ(rows[size_t(r)].type(values.size()), r % 2 == 0 ? Value::Type::Empty : Value::Type::Int);
        }
        copy = rows[7];
        rows.clear();  // the rows go before their arena
    }
    EXPECT_EQ(copy.at(values.size()), Value(7));
    EXPECT_TRUE(copy.equals([&] {
        VarArray all = values;
        all.push_back(Value(7));
        return all;
    }()));
}

// A row of no values (a select of no columns) is packed without copying from an empty buffer.
TEST(PackedValues, ARowWithoutValuesIsPackedEmpty)
{
    PackedRowBuilder builder;
    builder.begin(0);
    const PackedValues packed = builder.take();
    EXPECT_EQ(packed.size(), 0u);
    builder.begin(1);
    builder.add(Value(7));
    const PackedValues next = builder.take();
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next.at(0), Value(7));
}

TEST(PackedValues, ARowOfTheWrongWidthIsRefused)
{
    FieldDefs fields(2);
    fields[0].name = QStringLiteral("A");
    fields[1].name = QStringLiteral("B");
    RecordData data{fields, {}};
    data.packedRows.emplace_back(VarArray{Value(1)});
    RecordSet set;
    EXPECT_THROW(set.open(data), Error);
}

} // namespace
