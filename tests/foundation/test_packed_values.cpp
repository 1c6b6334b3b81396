// Rows kept compactly by the RecordSet give every value back as it was stored.

#include "foundation/core/Error.h"
#include "foundation/dataset/PackedValues.h"
#include "foundation/dataset/RecordSet.h"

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
